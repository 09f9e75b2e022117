/*
 * Shows a page measured in millimetres inside a scroll area, with visual objects the user selects,
 * creates and edits. Millimetres become viewport pixels through the screen's pixels per inch, the
 * zoom percentage and an origin. UpdateScrollBars derives the origin from the whole-millimetre
 * scroll positions, or centres a page smaller than the client. The container owns the objects in
 * Objects, draws them in order and reaches them only through SendObjectMessage. A press starts a
 * drag or a construction, moves send steps clamped to the page, and release ends a drag. Keys move
 * through the objects as a grid.
 */
#include "VisualContainer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "CustomTypes.h"
#include "uApplication.h"

namespace {

constexpr long double kMillimetresPerInch = 25.4L;
// Passed in each hit test request together with the device point.
constexpr int32_t kHitTolerance = 3;

// nearbyintl rounds in the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t Round(long double v) {
  return int32_t(std::nearbyintl(v));
}
int32_t Trunc(long double v) {
  return int32_t(std::truncl(v));
}

// The container's conversion, with points of the page that lie past LastX or LastY (but not
// past the page's end) placed on that column or row.
class TReachConvert final : public ICoordConvert {
 public:
  // Holds only a reference to the container's converter, so it must not outlive it; HitTestObjects
  // builds it as a local.
  TReachConvert(const ICoordConvert& AConvert, int32_t ALastX, int32_t ALastY, QPoint APageEnd)
      : Convert(AConvert), LastX(ALastX), LastY(ALastY), PageEnd(APageEnd) {}
  QPoint LogicalToDevice(long double X, long double Y) const override {
    QPoint p = Convert.LogicalToDevice(X, Y);
    // Example: with LastX 499 and the page ending at 503, a corner drawn at 502 is tested at 499,
    // inside the client. Points before LastX or past the page end are unchanged, and a LastX of
    // INT32_MAX turns the clamp off.
    if (p.x() > LastX && p.x() <= PageEnd.x()) p.setX(LastX);
    if (p.y() > LastY && p.y() <= PageEnd.y()) p.setY(LastY);
    return p;
  }
  TMMPoint DeviceToLogical(int32_t X, int32_t Y) const override {
    return Convert.DeviceToLogical(X, Y);
  }
  int32_t LengthToDevice(long double Length) const override {
    return Convert.LengthToDevice(Length);
  }
  long double LengthToLogical(int32_t Length) const override {
    return Convert.LengthToLogical(Length);
  }

 private:
  const ICoordConvert& Convert;
  const int32_t LastX, LastY;
  const QPoint PageEnd;
};

}  // namespace

TVisualContainer::TVisualContainer(QWidget* owner) : QAbstractScrollArea(owner) {
  resize(200, 200);
  SetBorderStyle(TBorderStyle::bsNone);
  setFocusPolicy(Qt::ClickFocus);  // no tab stop
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The cell size in millimetres is taken here from 150 by 150 pixels, at the zoom and origin in
  // effect at this point.
  const TMMPoint cell = DeviceToLogical(150, 150);
  CellWidthMM = cell.X;
  CellHeightMM = cell.Y;
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
          Guarded([this](int v) { ScrollBarMoved(Qt::Horizontal, v); }));
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          Guarded([this](int v) { ScrollBarMoved(Qt::Vertical, v); }));
}

TVisualContainer::~TVisualContainer() {
  ClearObjects();
}

void TVisualContainer::ClearObjects() {
  // The list is emptied and CurrentObject cleared before any object is deleted, so nothing reached
  // during a delete finds the objects being freed.
  std::vector<TBaseVisualObject*> objects;
  objects.swap(Objects);
  CurrentObject = nullptr;
  for (TBaseVisualObject* o : objects) delete o;
}

void TVisualContainer::SetBorderStyle(TBorderStyle Style) {
  FBorderStyle = Style;
  if (Style == TBorderStyle::bsSingle)
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
  else
    setFrameStyle(QFrame::NoFrame);
}

// ---- geometry -------------------------------------------------------------------------------

int32_t TVisualContainer::MMToPixels(long double MM) const {
  const long double ppi = ScreenPixelsPerInch();
  // Example: at 96 ppi and zoom 100, 25.4 mm is 96 px; at zoom 50 it is 48 px.
  return Round(MM / kMillimetresPerInch * ppi * (Zoom / 100));
}

long double TVisualContainer::PixelsToMM(int32_t Pixels) const {
  // The inverse of MMToPixels, without rounding: 96 px at 96 ppi and zoom 200 is 12.7 mm.
  const double inches = double(Pixels) / double(ScreenPixelsPerInch());
  return (long double)inches * kMillimetresPerInch / (Zoom / 100);
}

QPoint TVisualContainer::LogicalToDevice(long double X, long double Y) const {
  // The origin is negative when the page is scrolled and positive when a small page is centred.
  return {MMToPixels(X) + OriginX, MMToPixels(Y) + OriginY};
}

TMMPoint TVisualContainer::DeviceToLogical(int32_t X, int32_t Y) const {
  return {PixelsToMM(X - OriginX), PixelsToMM(Y - OriginY)};
}

void TVisualContainer::SetZoom(long double Percent) {
  Zoom = Percent;
  UpdateScrollBars();
  viewport()->update();
}

void TVisualContainer::SetPageWidth(long double MM) {
  PageWidth = MM;
  UpdateScrollBars();
  viewport()->update();
}

void TVisualContainer::SetPageHeight(long double MM) {
  PageHeight = MM;
  UpdateScrollBars();
  viewport()->update();
}

void TVisualContainer::UpdateScrollBars() {
  // Set while the bars are adjusted here, so that ScrollBarMoved ignores the value changes this
  // causes instead of setting the positions again.
  FUpdatingBars = true;
  auto axis = [this](QScrollBar* bar, long double page, int32_t client, int32_t& pos,
                     int32_t& origin) {
    // The scroll bar's own signals stay on (they show and hide it); ScrollBarMoved ignores the
    // value changes made here.
    const int32_t c = Round(PixelsToMM(client));
    // Only a page larger than the client, in whole millimetres, scrolls. For example, a 297 mm
    // page in a 200 mm client gives a page step of 200 and a range of 0..98.
    if (page > c) {
      // The range 0..trunc(page) with a page of c: the last position is trunc(page) - c + 1.
      if (pos <= 0) pos = 0;
      origin = -MMToPixels(pos);
      bar->setPageStep(c);
      bar->setRange(0, std::max(0, Trunc(page) - c + 1));
      bar->setValue(pos);
    } else {
      pos = 0;
      // Example: a 600 px page in an 800 px client starts at 100 px, centred.
      origin = (client - MMToPixels(page)) / 2;
      bar->setPageStep(0);
      bar->setRange(0, 0);
      bar->setValue(0);
    }
  };
  axis(verticalScrollBar(), PageHeight, viewport()->height(), VScrollPos, OriginY);
  axis(horizontalScrollBar(), PageWidth, viewport()->width(), HScrollPos, OriginX);
  FUpdatingBars = false;
}

int32_t TVisualContainer::LastHScrollPos() const {
  // Example: a 210 mm page in a client of 150.6 mm, truncated to 150, gives 60.
  return Trunc(PageWidth - Trunc(PixelsToMM(viewport()->width())));
}

int32_t TVisualContainer::LastVScrollPos() const {
  // The vertical limit also counts the margin above and below the page.
  return Trunc(PageHeight + Trunc(PixelsToMM(2 * Margin)) -
               Trunc(PixelsToMM(viewport()->height())));
}

void TVisualContainer::SetHScrollPos(int32_t MM) {
  // min is applied before max, so a negative last position, from a page shorter than the client,
  // gives 0.
  HScrollPos = std::max(std::min(MM, LastHScrollPos()), 0);
  UpdateScrollBars();
  viewport()->update();
}

void TVisualContainer::SetVScrollPos(int32_t MM) {
  VScrollPos = std::max(std::min(MM, LastVScrollPos()), 0);
  UpdateScrollBars();
  viewport()->update();
}

void TVisualContainer::ScrollBarMoved(Qt::Orientation orientation, int value) {
  if (FUpdatingBars) return;
  if (orientation == Qt::Horizontal)
    SetHScrollPos(value);
  else
    SetVScrollPos(value);
}

void TVisualContainer::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new client size changes both the scroll ranges and the centring origin.
  RunGuarded([this] { UpdateScrollBars(); });
}

void TVisualContainer::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  RunGuarded([this] { UpdateScrollBars(); });
}

void TVisualContainer::wheelEvent(QWheelEvent* event) {
  // The wheel delta is taken as pixels at the current zoom: 120 at 96 ppi and zoom 100 is 31.75
  // mm, rounded to 32. A positive delta, from turning the wheel away from the user, scrolls up.
  RunGuarded([&] { SetVScrollPos(VScrollPos - Round(PixelsToMM(event->angleDelta().y()))); });
  event->accept();
}

// ---- objects ----------------------------------------------------------------------------------

TBaseVisualObject* TVisualContainer::NewObject(const TVisualObjectClass& ObjectClass) {
  TBaseVisualObject* o = ObjectClass(this);
  // Any change to the object repaints the viewport. The container deletes the object in
  // ClearObjects or on the Delete key.
  o->OnChange = [this](TBaseVisualObject*) { viewport()->update(); };
  Objects.push_back(o);
  return o;
}

TBaseVisualObject* TVisualContainer::GetObject(int32_t Index) const {
  // Out-of-range indices, including -1, give null.
  if (Index < 0 || Index >= ObjectCount()) return nullptr;
  return Objects[size_t(Index)];
}

int32_t TVisualContainer::GridColumns() const {
  // Uses the widget's width, not the viewport's, and gives at least one column even when CellWidth
  // is 0 or wider than the widget. For example, 470 px with 150 px cells gives 3.
  return std::max(1, width() / std::max(1, CellWidth));
}

void TVisualContainer::AddObject(const TVisualObjectClass& ObjectClass) {
  TBaseVisualObject* o = NewObject(ObjectClass);
  CurrentObject = o;
  const int32_t n = ObjectCount();
  const int32_t columns = GridColumns();
  // The new object, at index n - 1, fills the next grid cell: with 3 columns the fifth object
  // lands in column 1, row 1.
  const int32_t cellX = ((n - 1) % columns) * CellWidth;
  const int32_t cellY = ((n - 1) / columns) * CellHeight;
  auto* rect = qobject_cast<TRectVisualObject*>(o);
  const long double m = PixelsToMM(Margin);
  TMMPoint p{m + (long double)cellX / CellWidth * CellWidthMM,
             (long double)cellY / CellHeight * CellHeightMM + m};
  // The object is built from two create clicks, at its cell's top-left and then one cell further
  // down and right. A rectangle's ClickCount is set to 0 before the first click and to 1 before
  // the second.
  if (rect) rect->ClickCount = 0;
  o->SendObjectMessage(VOM_CREATE_CLICK, 0, PtrParam(&p));
  if (rect) rect->ClickCount = 1;
  p = {p.X + CellWidthMM, p.Y + CellHeightMM};
  o->SendObjectMessage(VOM_CREATE_CLICK, 0, PtrParam(&p));
}

void TVisualContainer::SetSelectedIndex(int32_t Index) {
  // Selecting the same index again neither calls OnObjectSelect nor repaints.
  if (Index == SelectedIndex) return;
  SelectedIndex = Index;
  if (OnObjectSelect) OnObjectSelect(this, Index);
  viewport()->update();
}

int32_t TVisualContainer::HitTestObjects(int32_t X, int32_t Y, uint32_t& HitCode) const {
  THitTestRequest request{X, Y, kHitTolerance};
  // Scroll positions are whole millimetres, so at the end of a range up to a millimetre of the
  // page can stay past the client's right or bottom edge, and with it a corner and its whole
  // handle. There, a point of the page past the edge is tested on the client's last column or
  // row, so that the corner can still be grabbed.
  const QPoint pageEnd = LogicalToDevice(PageWidth, PageHeight);
  const TReachConvert converter(
      *this,
      HScrollPos >= LastHScrollPos() ? std::min(viewport()->width() - 1, pageEnd.x()) : INT32_MAX,
      VScrollPos >= LastVScrollPos() ? std::min(viewport()->height() - 1, pageEnd.y()) : INT32_MAX,
      pageEnd);
  // Objects are scanned from last to first: Paint draws in index order, so the last object hit is
  // the one on top.
  for (int32_t i = ObjectCount() - 1; i >= 0; --i) {
    const ICoordConvert* reach = &converter;
    const int32_t code =
        Objects[size_t(i)]->SendObjectMessage(VOM_HIT_TEST, PtrParam(reach), PtrParam(&request));
    if (code != 0) {
      HitCode = uint32_t(code);
      return i;
    }
  }
  HitCode = 0;
  return -1;
}

void TVisualContainer::BeginEdit(int32_t Index) {
  Editing = true;
  CurrentObject = GetObject(Index);
  // Grabbing the mouse keeps moves and the release coming to the viewport even when the pointer
  // leaves it.
  viewport()->grabMouse();
}

void TVisualContainer::EndEdit() {
  Editing = false;
  viewport()->releaseMouse();
}

void TVisualContainer::BeginConstruct() {
  Creating = true;
  CurrentObject = NewObject(CreationClass);
  // The new object was appended, so it is selected at the last index before OnBeginConstruct sees
  // it.
  SetSelectedIndex(ObjectCount() - 1);
  if (OnBeginConstruct) OnBeginConstruct(this, SelectedIndex);
  viewport()->grabMouse();
}

void TVisualContainer::EndConstruct() {
  Creating = false;
  const auto it = std::find(Objects.begin(), Objects.end(), CurrentObject);
  // Reports -1 when the object under construction is no longer in the list.
  if (OnEndConstruct)
    OnEndConstruct(this, it == Objects.end() ? -1 : int32_t(it - Objects.begin()));
  viewport()->releaseMouse();
}

void TVisualContainer::ScrollToObject(int32_t Index) {
  TBaseVisualObject* o = GetObject(Index);
  if (!o) return;
  TMMPoint c0, c2;
  o->GetCorner(0, c0);
  o->GetCorner(2, c2);
  const int32_t m = Trunc(PixelsToMM(Margin));
  // The object's top is brought into view with the margin above it, or else its bottom with the
  // margin below it. For example, with the top at 40 mm, a 5 mm margin and the page scrolled to 60
  // mm, 60 > 45, so the position becomes 35.
  if (VScrollPos > c0.Y + m)
    VScrollPos = Trunc(c0.Y) - m;
  else if (Trunc(PixelsToMM(height())) + VScrollPos < c2.Y + m)
    VScrollPos = Trunc(c2.Y) + Trunc(PixelsToMM(2 * Margin)) - Trunc(PixelsToMM(height()));
  UpdateScrollBars();
  viewport()->update();
}

// ---- mouse --------------------------------------------------------------------------------------

Qt::CursorShape TVisualContainer::CursorForKind(int32_t Kind) const {
  // The kind comes from the object's answer to VOM_CURSOR_KIND; any other kind shows the arrow.
  switch (Kind) {
    case 1:
      return Qt::SizeAllCursor;
    case 2:
      return Qt::SizeHorCursor;
    case 3:
      return Qt::SizeVerCursor;
    case 4:
    case 6:
      return Qt::SizeFDiagCursor;  // top-left and bottom-right: "\"
    case 5:
    case 7:
      return Qt::SizeBDiagCursor;  // top-right and bottom-left: "/"
    default:
      return Qt::ArrowCursor;
  }
}

void TVisualContainer::LeftButtonDown(const QPoint& at) {
  setFocus(Qt::MouseFocusReason);
  TMMPoint p = DeviceToLogical(at.x(), at.y());
  // Without a class to create, a press selects the object under it (or nothing on a miss) and
  // starts dragging the part its hit code names.
  if (!CreationClass) {
    uint32_t code = 0;
    const int32_t i = HitTestObjects(at.x(), at.y(), code);
    SetSelectedIndex(i);
    if (i >= 0) {
      BeginEdit(i);
      DownPoint = p;
      EditHitCode = code;
      CurrentObject->SendObjectMessage(VOM_BEGIN_DRAG, code, PtrParam(&p));
    }
    return;
  }
  // With a class set, the first press starts construction. Every press is a create click, and an
  // answer of 0 from the object ends the construction.
  if (!Creating) BeginConstruct();
  if (CurrentObject->SendObjectMessage(VOM_CREATE_CLICK, 0, PtrParam(&p)) == 0) EndConstruct();
}

void TVisualContainer::mousePressEvent(QMouseEvent* event) {
  QAbstractScrollArea::mousePressEvent(event);
  if (event->button() == Qt::LeftButton)
    RunGuarded([&] { LeftButtonDown(event->position().toPoint()); });
  event->accept();
}

void TVisualContainer::mouseDoubleClickEvent(QMouseEvent* event) {
  RunGuarded([&] { MouseDoubleClick(event); });
}

void TVisualContainer::MouseDoubleClick(QMouseEvent* event) {
  // A double click is also the second press of the button.
  if (event->button() == Qt::LeftButton) LeftButtonDown(event->position().toPoint());
  const QPoint at = event->position().toPoint();
  TMMPoint p = DeviceToLogical(at.x(), at.y());
  if (!CreationClass) {
    uint32_t code = 0;
    const int32_t i = HitTestObjects(at.x(), at.y(), code);
    // The double click goes, with its hit code, to the topmost object hit at that point.
    if (i >= 0) GetObject(i)->SendObjectMessage(VOM_DOUBLE_CLICK, code, PtrParam(&p));
  }
  viewport()->update();
  event->accept();
}

void TVisualContainer::mouseMoveEvent(QMouseEvent* event) {
  RunGuarded([&] { MouseMove(event); });
}

void TVisualContainer::MouseMove(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  // Mouse tracking is on, so this also runs with no button held, and the cursor follows whatever
  // lies under the pointer.
  Qt::CursorShape cursor = Qt::ArrowCursor;
  if (!CreationClass) {
    uint32_t code = 0;
    const int32_t i = HitTestObjects(at.x(), at.y(), code);
    if (i >= 0) cursor = CursorForKind(GetObject(i)->SendObjectMessage(VOM_CURSOR_KIND, 0, code));
  }
  viewport()->setCursor(cursor);
  TMMPoint p = DeviceToLogical(at.x(), at.y());
  if (Creating && CurrentObject) {
    CurrentObject->SendObjectMessage(VOM_CREATE_MOVE, 0, PtrParam(&p));
    viewport()->update();
  }
  if (Editing && CurrentObject) EditStep(p);
  event->accept();
}

void TVisualContainer::EditStep(TMMPoint P) {
  // The step is measured from the last point handled, which is stored at the end after any
  // clamping.
  const long double dX = P.X - DownPoint.X, dY = P.Y - DownPoint.Y;
  const long double W = PageWidth, H = PageHeight;
  auto corner = [this](int i) {
    TMMPoint c;
    CurrentObject->GetCorner(i, c);
    return c;
  };
  const uint32_t family = EditHitCode & HT_FAMILY_MASK;
  const int index = int(EditHitCode & HT_INDEX_MASK);
  // The X of a corner or edge moved by dX stays within 0..W, its Y within 0..H.
  auto clampX = [&](long double x) {
    if (x + dX < 0) P.X = 0;
    if (x + dX > W) P.X = W;
  };
  auto clampY = [&](long double y) {
    if (y + dY < 0) P.Y = 0;
    if (y + dY > H) P.Y = H;
  };
  // Edge 0 is the left side (X of corner 0), 1 the top (Y of corner 0), 2 the right (X of corner
  // 1) and 3 the bottom (Y of corner 2). A side that would leave the page puts the point on the
  // page edge, at 0, W or H.
  if (family == HT_EDGE && index <= 3) {
    if (index == 0) clampX(corner(0).X);
    if (index == 1) clampY(corner(0).Y);
    if (index == 2) clampX(corner(1).X);
    if (index == 3) clampY(corner(2).Y);
    CurrentObject->SendObjectMessage(VOM_MOVE_EDGE, uint64_t(index), PtrParam(&P));
  } else if (family == HT_CORNER && index <= 3) {
    // Each corner is held by the sides it lies on.
    const TMMPoint c0 = corner(0), c1 = corner(1), c2 = corner(2), c3 = corner(3);
    switch (index) {
      case 0:
        if (c0.X + dX < 0) P.X = 0;
        if (c0.Y + dY < 0) P.Y = 0;
        break;
      case 1:
        if (c1.X + dX > W) P.X = W;
        if (c0.Y + dY < 0) P.Y = 0;
        break;
      case 2:
        if (c2.X + dX > W) P.X = W;
        if (c2.Y + dY > H) P.Y = H;
        break;
      default:
        if (c0.X + dX < 0) P.X = 0;
        if (c3.Y + dY > H) P.Y = H;
        break;
    }
    CurrentObject->SendObjectMessage(VOM_MOVE_CORNER, uint64_t(index), PtrParam(&P));
  } else if (EditHitCode == HT_INSIDE) {
    // The whole object stops flush with the page edge.
    const TMMPoint c0 = corner(0), c1 = corner(1), c2 = corner(2);
    // P is moved so that the step becomes exactly the one that brings the object to the edge. For
    // example, with corner 0 at X 3, the last point at 50 and the pointer at 45, dX of -5 would
    // pass 0, so P.X becomes 47 and the step is -3.
    if (c0.X + dX < 0) P.X = DownPoint.X - c0.X;
    if (c1.X + dX > W) P.X = W - c1.X + DownPoint.X;
    if (c0.Y + dY < 0) P.Y = DownPoint.Y - c0.Y;
    if (c2.Y + dY > H) P.Y = H - c2.Y + DownPoint.Y;
    CurrentObject->SendObjectMessage(VOM_DRAG_TO, 0, PtrParam(&P));
  }
  // Stored after clamping, so the next step starts from the clamped point.
  DownPoint = P;
  viewport()->update();
}

void TVisualContainer::mouseReleaseEvent(QMouseEvent* event) {
  QAbstractScrollArea::mouseReleaseEvent(event);
  // Release ends only editing, not construction: VOM_END_DRAG is sent before the grab is released.
  if (event->button() == Qt::LeftButton && Editing) {
    RunGuarded([this] {
      if (CurrentObject) CurrentObject->SendObjectMessage(VOM_END_DRAG, 0, 0);
      EndEdit();
    });
  }
  event->accept();
}

// ---- keyboard ---------------------------------------------------------------------------------

void TVisualContainer::keyPressEvent(QKeyEvent* event) {
  RunGuarded([&] { KeyPress(event); });
}

void TVisualContainer::KeyPress(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Delete) {
    if (SelectedIndex >= 0) {
      // The selection is cleared first, which calls OnObjectSelect if it is set. The current
      // object is then taken out of the list before it is deleted.
      SetSelectedIndex(-1);
      const auto it = std::find(Objects.begin(), Objects.end(), CurrentObject);
      if (it != Objects.end()) {
        Objects.erase(it);
        delete CurrentObject;
      }
      CurrentObject = nullptr;
      Editing = false;
      viewport()->update();
    }
    event->accept();
    return;
  }
  switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
      NavigationKey(key);
      event->accept();
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

void TVisualContainer::NavigationKey(int key) {
  const auto it = std::find(Objects.begin(), Objects.end(), CurrentObject);
  // With no current object i is -1, so Right picks index 0.
  const int32_t i = it == Objects.end() ? -1 : int32_t(it - Objects.begin());
  const int32_t count = ObjectCount();
  const int32_t columns = GridColumns();
  int32_t target = -1;
  const int32_t rowMM = Round(PixelsToMM(CellHeight));
  auto rowAtScroll = [&] { return (MMToPixels(VScrollPos) / std::max(1, CellHeight)) * columns; };
  switch (key) {
    case Qt::Key_Right:
      target = i + 1;
      break;
    case Qt::Key_Left:
      target = i - 1;
      break;
    case Qt::Key_Down:
      // Without an object directly below, Down goes to the first index of the next row if that row
      // exists. With 8 objects in 3 columns, index 5 goes to 6, while index 6 finds no target and
      // stays.
      if (i + columns < count)
        target = i + columns;
      else if (i != count - 1)
        target = (i / columns + 1) * columns;
      break;
    case Qt::Key_Up:
      target = i - columns;
      break;
    case Qt::Key_PageDown: {
      // At the last object PageDown does nothing, not even scroll.
      if (i == count - 1) return;
      // Scrolls by as many whole cell rows as fit in the client.
      const int32_t rows = rowMM > 0 ? Round(PixelsToMM(viewport()->height())) / rowMM : 0;
      SetVScrollPos(VScrollPos + rows * rowMM);
      // The target is the first index of the row at the new scroll position: 300 px down with 150
      // px cells and 3 columns gives 6. If that is the current object or past the end, the last
      // object is taken.
      target = rowAtScroll();
      if (target == i || target >= count) target = count - 1;
      break;
    }
    case Qt::Key_PageUp: {
      const int32_t rows = rowMM > 0 ? Round(PixelsToMM(viewport()->height())) / rowMM : 0;
      SetVScrollPos(VScrollPos - rows * rowMM);
      target = rowAtScroll();
      break;
    }
    default:
      return;
  }
  // Targets out of range change nothing, but the selected object, if any, is still brought into
  // view.
  if (target >= 0 && target < count) {
    SetSelectedIndex(target);
    CurrentObject = GetObject(target);
  }
  if (SelectedIndex >= 0) ScrollToObject(SelectedIndex);
  setFocus(Qt::OtherFocusReason);
}

// ---- paint --------------------------------------------------------------------------------------

void TVisualContainer::paintEvent(QPaintEvent*) {
  // QAbstractScrollArea paints on its viewport, so the painter has to be opened there.
  QPainter painter(viewport());
  RunGuarded([&] { Paint(painter); });
}

void TVisualContainer::Paint(QPainter& Painter) {
  Painter.fillRect(viewport()->rect(), Qt::white);
  TLogicalCanvas canvas(&Painter, this);
  Painter.setBrush(Qt::NoBrush);
  // Under XOR each line combines with the white page, and a line drawn twice over the same pixels
  // cancels out.
  Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  for (int32_t i = 0; i < ObjectCount(); ++i) {
    // The selected object uses the highlight colour, and the others a light grey.
    Painter.setPen(i == SelectedIndex ? palette().color(QPalette::Highlight)
                                      : ColorFromTColor(0xE2E2E2));
    Objects[size_t(i)]->Draw(canvas, ShowHandles);
  }
}
