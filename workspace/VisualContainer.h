#pragma once
// The page container: a custom-drawn, scrollable, zoomable control that shows one page measured
// in millimetres and owns the visual objects lying on it, which it paints and edits with the
// mouse. It is the one owner of the page geometry: millimetres of the page to client pixels and
// back, published as ICoordConvert.
//
// pixels = (mm / 25.4) x PPI x (Zoom / 100), rounded to nearest with ties to even;
// mm = pixels / PPI x 25.4 / (Zoom / 100), not rounded; PPI = ScreenPixelsPerInch().
// Scroll positions are whole millimetres of the page.

#include <QAbstractScrollArea>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <vector>

#include "VisualObjects.h"
#include "uMMPoint.h"

class QPainter;

// Page points to client pixels and back. Not reference-counted: the control owns its lifetime.
class ICoordConvert {
 public:
  virtual QPoint LogicalToDevice(long double X, long double Y) const = 0;
  virtual TMMPoint DeviceToLogical(int32_t X, int32_t Y) const = 0;
  virtual int32_t LengthToDevice(long double Length) const = 0;
  virtual long double LengthToLogical(int32_t Length) const = 0;

 protected:
  ~ICoordConvert() = default;
};

// (sender, index)
using TObjectEvent = std::function<void(QObject* Sender, int32_t Index)>;

enum class TBorderStyle { bsNone, bsSingle };

class TVisualContainer : public QAbstractScrollArea, public ICoordConvert {
  Q_OBJECT
 public:
  explicit TVisualContainer(QWidget* owner = nullptr);
  ~TVisualContainer() override;

  // Zoom := percent, then the scroll bars and a repaint.
  virtual void SetZoom(long double Percent);
  virtual Qt::CursorShape CursorForKind(int32_t Kind) const;
  // Scroll ranges, positions and the page origin from the page size, zoom and client size.
  virtual void UpdateScrollBars();
  virtual int32_t MMToPixels(long double MM) const;
  virtual long double PixelsToMM(int32_t Pixels) const;
  // Adds a new object of the class that fills the next cell of the object grid.
  virtual void AddObject(const TVisualObjectClass& ObjectClass);

  QPoint LogicalToDevice(long double X, long double Y) const override;
  TMMPoint DeviceToLogical(int32_t X, int32_t Y) const override;
  int32_t LengthToDevice(long double Length) const override { return MMToPixels(Length); }
  long double LengthToLogical(int32_t Length) const override { return PixelsToMM(Length); }

  void SetPageWidth(long double MM);
  void SetPageHeight(long double MM);
  void SetSelectedIndex(int32_t Index);
  TBaseVisualObject* GetObject(int32_t Index) const;
  int32_t ObjectCount() const { return static_cast<int32_t>(Objects.size()); }
  // The index of the topmost object under the client point, or -1; HitCode gets its code.
  int32_t HitTestObjects(int32_t X, int32_t Y, uint32_t& HitCode) const;
  void SetHScrollPos(int32_t MM);
  void SetVScrollPos(int32_t MM);
  // The largest scroll positions SetHScrollPos and SetVScrollPos take.
  int32_t LastHScrollPos() const;
  int32_t LastVScrollPos() const;
  void ScrollToObject(int32_t Index);
  void BeginEdit(int32_t Index);
  void EndEdit();
  void BeginConstruct();
  void EndConstruct();
  // Frees every object.
  void ClearObjects();
  void SetBorderStyle(TBorderStyle Style);
  TBorderStyle BorderStyle() const { return FBorderStyle; }

  TObjectEvent OnObjectSelect;
  TObjectEvent OnBeginConstruct;
  TObjectEvent OnEndConstruct;

  int32_t CellWidth = 150;
  int32_t CellHeight = 150;
  long double CellWidthMM = 0;
  long double CellHeightMM = 0;
  int32_t Margin = 0;  // pixels
  long double Zoom = 100;
  int32_t VScrollPos = 0;
  int32_t HScrollPos = 0;
  int32_t OriginX = 0;
  int32_t OriginY = 0;
  long double PageWidth = 0;
  long double PageHeight = 0;
  std::vector<TBaseVisualObject*> Objects;  // owned
  TVisualObjectClass CreationClass;         // empty: clicks edit existing objects
  bool Creating = false;
  bool Editing = false;
  TBaseVisualObject* CurrentObject = nullptr;
  int32_t SelectedIndex = -1;
  bool ShowHandles = false;
  TMMPoint DownPoint;
  uint32_t EditHitCode = 0;
  bool ShowBorder = true;

 protected:
  // Paints the client (the viewport); the default is a white client with every object in XOR.
  virtual void Paint(QPainter& Painter);
  // A new object of the class with its change handler, appended to Objects.
  TBaseVisualObject* NewObject(const TVisualObjectClass& ObjectClass);
  // The number of grid columns that fit the control's width, at least 1.
  int32_t GridColumns() const;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int, int) override {}

 private:
  void LeftButtonDown(const QPoint& at);
  void EditStep(TMMPoint P);
  void NavigationKey(int key);
  // The bodies of the mouse and key handlers, run guarded.
  void MouseMove(QMouseEvent* event);
  void MouseDoubleClick(QMouseEvent* event);
  void KeyPress(QKeyEvent* event);
  void ScrollBarMoved(Qt::Orientation orientation, int value);
  TBorderStyle FBorderStyle = TBorderStyle::bsNone;
  bool FUpdatingBars = false;
};
