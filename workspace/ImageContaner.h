#pragma once
// The page views: TViewImageContaner shows one page image with its crop frame (an editable
// TImageCell), shades what lies outside the frame and previews the watermark and the
// brightness/contrast inside it; TViewAssemblyImageContaner shows one result page file. The views
// read neither the page tables nor the work value: their owners set the fields and call the
// operations, and learn of frame edits through OnChangePosVertex.

#include <QImage>
#include <QString>
#include <cstdint>

#include "CustomTypes.h"
#include "VisualContainer.h"
#include "VisualObjects.h"

// The crop frame: a rectangle drawn as its outline with a handle at each corner.
class TImageCell : public TRectVisualObject {
  Q_OBJECT
 public:
  using TRectVisualObject::TRectVisualObject;
  void Draw(TLogicalCanvas& Canvas, bool ShowHandles) override;
};

class TViewImageContaner : public TVisualContainer {
  Q_OBJECT
 public:
  explicit TViewImageContaner(QWidget* owner = nullptr);
  ~TViewImageContaner() override;

  // Sets the page from the image's size in pixels and its resolution, renders the file and
  // places the crop cell on CropRect. A resolution of 0 changes nothing.
  void SetImage(int32_t Width, int32_t Height, int32_t Dpi);
  // Rebuilds the display bitmap from the source bitmap (shading, watermark, brightness and
  // contrast inside the frame) and repaints.
  void RefreshView();
  // A quarter turn counter-clockwise (left) or clockwise (right) of the image and the cell.
  void RotateLeft();
  void RotateRight();
  void SetCropMode(bool On);
  void SetShowOnlyImage(bool On) { ShowOnlyImage = On; }
  // A blank white view.
  void ClearView();
  // The crop cell at CropRect inset by the margin, at least MinSize large.
  void PlaceCropCell();
  // Turns the source bitmap by the stored rotation and sets the page from the turned size.
  void RotateView(int32_t Angle);
  // Turns the crop cell by round(Angle / 90) quarter turns counter-clockwise.
  void RotateCropFrame(int32_t Angle);

  // Fired after every release of the left button on the view (sender, SelectedIndex).
  TObjectEvent OnChangePosVertex;
  TObjectEvent OnRClickMouse;  // never fired

  QImage DisplayBitmap;
  QImage SourceBitmap;
  long double ImageWidthMM = 0;
  long double ImageHeightMM = 0;
  QString FileName;
  int32_t MarkSize = 2;
  TColor MarkColor = 0x0000FF;
  QImage WatermarkWork;
  uint8_t MarkKind = 3;
  bool WatermarkOn = true;
  int32_t Brightness = 10;
  int32_t Contrast = 15;
  uint8_t SplitMode = 2;
  int32_t Rotation = 0;  // degrees counter-clockwise: 0, 90, 180 or 270
  TRectMM CropRect;      // (X1, Y1) = (0, 0): no frame stored yet
  int32_t PageIndex = 0;
  uint8_t Transparency = 190;
  bool ShowOnlyImage = false;

 protected:
  void Paint(QPainter& Painter) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class TViewAssemblyImageContaner : public TVisualContainer {
  Q_OBJECT
 public:
  explicit TViewAssemblyImageContaner(QWidget* owner = nullptr);

  // The container's zoom, then the file drawn anew at the new page size in pixels.
  void SetZoom(long double Percent) override;
  // Takes the page size from FileName and draws page PageIndex of it; a file that cannot be
  // loaded keeps the previous page.
  void LoadAssembledFile();
  void ClearAssemblyView();

  QImage DisplayBitmap;
  QImage SourceBitmap;
  QString FileName;
  int32_t PageIndex = 0;

 protected:
  void Paint(QPainter& Painter) override;
};
