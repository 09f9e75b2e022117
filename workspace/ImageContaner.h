#pragma once
// The page views: TViewImageContaner shows one page image with its crop frame (an editable
// TImageCell), shades what lies outside the frame and previews the watermark and the
// brightness/contrast inside it; TViewAssemblyImageContaner shows one result page file. The views
// read neither the page tables nor the work value: their owners set the fields and call the
// operations, and learn of frame edits through OnChangePosVertex.

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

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

// The page a view shows: a picture of the page at the zoom it was drawn for (the display,
// Width x Height pixels, turned by quarter turns), of which only the parts asked for are made.
// The page is held at most at its own pixel size. A page that the display enlarges is kept as
// it is and enlarged part by part, each display pixel showing the image pixel under its centre
// (display pixel x shows image pixel floor((x + 1/2) x image width / display width), the lower
// one on a tie; rows alike). A page that the display shows smaller is kept area-averaged to the
// display's size. The decoded page is kept for the next Load of the same unchanged file and
// page, in the format it is drawn from (8-bit grey, 24 or 32 bits).
class TPagePicture {
 public:
  // A white display of Width x Height pixels.
  void SetWhite(int32_t Width, int32_t Height);
  // Page PageIndex of the file for a display of Width x Height pixels; a file that cannot be
  // decoded gives a white display. Decoded, when given, is that page decoded already; its
  // pixels are taken over when the picture needs them.
  void Load(const QString& FileName, int32_t PageIndex, int32_t Width, int32_t Height,
            TDecodedPage* Decoded = nullptr);
  // Turns the display counter-clockwise by Angle (a multiple of 90 degrees).
  void Turn(int32_t Angle);
  // The display's size as turned.
  QSize Size() const;
  // The pixels of Rect of the display (within it), 24-bit.
  QImage Part(const QRect& Rect) const;
  // The channel sums of the display's pixels over Rect (within the display).
  TChannelSums Sums(const QRect& Rect) const;
  // One pixel of the display (within it): blue, green, red.
  std::array<uchar, 3> Pixel(int32_t X, int32_t Y) const;
  // Changes with every change of the display's pixels.
  uint64_t Generation() const { return FGeneration; }

 private:
  // Rect (or a point) of the turned display in the unturned display's pixels.
  QRect Unturned(const QRect& Rect) const;
  bool LoadSource(const QString& FileName, int32_t PageIndex, TDecodedPage* Decoded);

  QImage Picture;                // what is drawn from, unturned; null: white
  std::vector<int32_t> Columns;  // unturned display column -> Picture column
  std::vector<int32_t> Rows;     // unturned display row -> Picture row
  int32_t Width = 0;             // the unturned display
  int32_t Height = 0;
  int32_t Turns = 0;  // quarter turns counter-clockwise, 0..3
  uint64_t FGeneration = 0;
  // The decoded page at its own size and the file and page it came from.
  QImage Source;
  QString SourceFile;
  int32_t SourcePage = -1;
  QDateTime SourceModified;
  qint64 SourceBytes = -1;
};

class TViewImageContaner : public TVisualContainer {
  Q_OBJECT
 public:
  explicit TViewImageContaner(QWidget* owner = nullptr);
  ~TViewImageContaner() override;

  // Sets the page from the image's size in pixels and its resolution, renders the file and
  // places the crop cell on CropRect. A resolution of 0 changes nothing.
  void SetImage(int32_t Width, int32_t Height, int32_t Dpi);
  // Fixes how the display shows the page from now on (shading, watermark, brightness and
  // contrast inside the frame, as the frame, the fields and the zoom are now) and repaints; the
  // paint makes the pixels of the part in view.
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

  // The display's size, and the pixels of Rect (within it) as painted (DisplayPart) and as the
  // page is (SourcePart), 24-bit.
  QSize DisplaySize() const { return Page.Size(); }
  QImage DisplayPart(const QRect& Rect) const;
  QImage SourcePart(const QRect& Rect) const { return Page.Part(Rect); }

  TPagePicture Page;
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

 private:
  // What the last RefreshView fixed; Adjusted false: the page as it is (or white).
  struct TLook {
    bool Adjusted = false;
    bool Blank = false;  // the display is white (ClearView)
    int32_t X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
    bool White = false;
    bool Watermark = false;
    uint8_t Transparency = 0;
    int32_t Contrast = 0, Brightness = 0;
    uint8_t Mode = 1;
    QImage Tile;
    TChannelSums Sums{};
  };
  // What the frame's channel sums depend on besides the brightness and contrast.
  struct TSumsKey {
    uint64_t Generation = 0;
    int32_t X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
    bool White = false, Watermark = false;
    int32_t MarkSize = 0;
    TColor MarkColor = 0;
    uint8_t MarkKind = 0, Transparency = 0;
    long double Zoom = 0;
    bool operator==(const TSumsKey&) const = default;
  };
  // Rect of the display shaded and watermarked as the look says (no brightness or contrast).
  QImage MarkedPart(const QRect& Rect) const;
  // The channel sums of the shaded and watermarked display over the look's frame.
  TChannelSums FrameSums() const;
  TLook Look;
  TSumsKey SumsKey;
  bool SumsKnown = false;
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

  TPagePicture Page;
  QString FileName;
  int32_t PageIndex = 0;

 protected:
  void Paint(QPainter& Painter) override;
};
