// The visual objects, the page container's geometry and mouse editing, and the page views.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <cmath>

#include "CustomTypes.h"
#include "ImageContaner.h"
#include "TestEnv.h"
#include "VisualContainer.h"
#include "VisualObjects.h"

namespace {

constexpr long double kEps = 1e-9L;

TMMPoint Corner(const TBaseVisualObject& o, int i) {
  TMMPoint c;
  o.GetCorner(i, c);
  return c;
}

// A rectangle (x0, y0)-(x1, y1) set directly.
void SetRect(TBaseVisualObject& o, long double x0, long double y0, long double x1, long double y1) {
  o.SetVertex(0, {x0, y0});
  o.SetVertex(1, {x1, y1});
}

void ExpectRect(const TBaseVisualObject& o, long double x0, long double y0, long double x1,
                long double y1, long double eps = kEps) {
  EXPECT_NEAR(double(o.GetVertex(0).X), double(x0), double(eps));
  EXPECT_NEAR(double(o.GetVertex(0).Y), double(y0), double(eps));
  EXPECT_NEAR(double(o.GetVertex(1).X), double(x1), double(eps));
  EXPECT_NEAR(double(o.GetVertex(1).Y), double(y1), double(eps));
}

// A page container on screen with a client of exactly width x height pixels and no border.
class TShownContainer {
 public:
  TShownContainer(int width, int height) {
    C.resize(width, height);
    C.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&C));
    QApplication::processEvents();
  }
  TVisualContainer C;
};

class VisualObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ScreenPixelsPerInch(), 96); }
};

}  // namespace

// ---- visual objects ---------------------------------------------------------------------------

TEST_F(VisualObjectTest, RectangleStartsWithTwoVerticesAndAnswersFourCorners) {
  TRectVisualObject r(nullptr);
  EXPECT_EQ(r.VertexCount(), 2);
  EXPECT_EQ(r.CornerCount(), 4);
  EXPECT_EQ(r.MinSize, 10);
  SetRect(r, 1, 2, 30, 40);
  EXPECT_EQ(Corner(r, 1), (TMMPoint{30, 2}));
  EXPECT_EQ(Corner(r, 3), (TMMPoint{1, 40}));
  TMMPoint untouched{7, 7};
  r.GetCorner(4, untouched);
  r.GetCorner(-1, untouched);
  EXPECT_EQ(untouched, (TMMPoint{7, 7}));
}

TEST_F(VisualObjectTest, MoveCornerKeepsTheMinimumSize) {
  struct TCase {
    int Corner;
    TMMPoint To;
    long double X0, Y0, X1, Y1;
  };
  // Start: (20, 30)-(100, 200).
  const TCase cases[] = {
      {0, {150, 250}, 90, 190, 100, 200},  // past the opposite corner: X1 - 10, Y1 - 10
      {0, {5, 6}, 5, 6, 100, 200},        {2, {30, 40}, 20, 30, 30, 40},  // exactly 10 mm: 10 x 10
      {2, {29, 39}, 20, 30, 30, 40},                                      // 9 mm gives the same
      {1, {10, 300}, 20, 190, 30, 200},  // X at least X0 + 10, Y at most Y1 - 10
      {3, {200, 0}, 90, 30, 100, 40},    // X at most X1 - 10, Y at least Y0 + 10
      {4, {0, 0}, 20, 30, 100, 200},     // no such corner
  };
  for (const TCase& c : cases) {
    TRectVisualObject r(nullptr);
    SetRect(r, 20, 30, 100, 200);
    r.MoveCorner(c.Corner, c.To);
    SCOPED_TRACE(c.Corner);
    ExpectRect(r, c.X0, c.Y0, c.X1, c.Y1);
  }
  TRectVisualObject nan(nullptr);
  SetRect(nan, 20, 30, 100, 200);
  nan.MoveCorner(0, {std::nanl(""), 5});  // an unordered comparison gives the limit
  ExpectRect(nan, 90, 5, 100, 200);
}

TEST_F(VisualObjectTest, NotificationsCountOncePerOffsetTwicePerSideCorner) {
  TRectVisualObject r(nullptr);
  SetRect(r, 20, 30, 100, 200);
  int changes = 0;
  r.OnChange = [&changes](TBaseVisualObject*) { ++changes; };
  long double dX = 5, dY = -3;
  r.SendObjectMessage(VOM_OFFSET, PtrParam(&dX), PtrParam(&dY));
  EXPECT_EQ(changes, 1);
  ExpectRect(r, 25, 27, 105, 197);
  changes = 0;
  r.MoveCorner(1, {120, 10});
  EXPECT_EQ(changes, 2);
  changes = 0;
  r.MoveCorner(2, {130, 210});
  EXPECT_EQ(changes, 1);
  changes = 0;
  r.BeginUpdate();
  r.SetVertex(0, {0, 0});
  EXPECT_EQ(changes, 0);
  r.EndUpdate();
  r.EndUpdate();  // never below 0
  EXPECT_EQ(r.UpdateCount, 0);
  EXPECT_EQ(changes, 2);
}

TEST_F(VisualObjectTest, CursorKindsByHitCode) {
  TRectVisualObject r(nullptr);
  const std::pair<uint64_t, int> cases[] = {
      {0, 0},
      {HT_INSIDE, 1},
      {0x20000000, 2},
      {0x20000002, 2},
      {0x20000001, 3},
      {0x20000003, 3},
      {0x40000000, 4},
      {0x40000001, 5},
      {0x40000002, 6},
      {0x40000003, 7},
      {0x60000000, 0},
      {0x20000004, 0},
      {0xFFFFFFFF80000000ull, 0},
  };
  for (const auto& [code, kind] : cases)
    EXPECT_EQ(r.SendObjectMessage(VOM_CURSOR_KIND, 0, code), kind) << std::hex << code;
}

TEST_F(VisualObjectTest, DragStepsFollowTheHitCode) {
  TRectVisualObject r(nullptr);
  SetRect(r, 20, 30, 100, 200);
  TMMPoint p{10, 40};
  // Not dragging: nothing.
  r.SendObjectMessage(VOM_DRAG_TO, 0, PtrParam(&p));
  ExpectRect(r, 20, 30, 100, 200);
  // The left edge dragged past the right edge stops 10 mm left of it; Y stays.
  r.SendObjectMessage(VOM_BEGIN_DRAG, HT_EDGE + 0, PtrParam(&p));
  p = {150, 90};
  r.SendObjectMessage(VOM_DRAG_TO, 0, PtrParam(&p));
  ExpectRect(r, 90, 30, 100, 200);
  r.SendObjectMessage(VOM_END_DRAG, 0, 0);
  EXPECT_FALSE(r.Dragging);
  // Inside: moves by the step, LastPoint follows.
  p = {50, 50};
  r.SendObjectMessage(VOM_BEGIN_DRAG, HT_INSIDE, PtrParam(&p));
  p = {55, 45};
  r.SendObjectMessage(VOM_DRAG_TO, 0, PtrParam(&p));
  p = {56, 45};
  r.SendObjectMessage(VOM_DRAG_TO, 0, PtrParam(&p));
  ExpectRect(r, 96, 25, 106, 195);
  // Corner 2 goes to the point itself; an unknown family does nothing.
  r.SendObjectMessage(VOM_BEGIN_DRAG, HT_CORNER + 2, PtrParam(&p));
  p = {150, 250};
  r.SendObjectMessage(VOM_DRAG_TO, 0, PtrParam(&p));
  ExpectRect(r, 96, 25, 150, 250);
  r.SendObjectMessage(VOM_BEGIN_DRAG, 0x60000000, PtrParam(&p));
  p = {0, 0};
  r.SendObjectMessage(VOM_DRAG_TO, 0, PtrParam(&p));
  ExpectRect(r, 96, 25, 150, 250);
  // Edges outside 0..3 and a null point change nothing.
  r.SendObjectMessage(VOM_MOVE_EDGE, 4, PtrParam(&p));
  r.SendObjectMessage(VOM_MOVE_EDGE, 1, 0);
  ExpectRect(r, 96, 25, 150, 250);
  r.SendObjectMessage(VOM_MOVE_EDGE, 3, PtrParam(&p));  // bottom to Y 0: held at Y0 + 10
  ExpectRect(r, 96, 25, 150, 35);
}

TEST_F(VisualObjectTest, CreationByTwoClicks) {
  TShownContainer shown(400, 400);
  TRectVisualObject r(nullptr);
  TMMPoint p{10, 20};
  EXPECT_EQ(r.SendObjectMessage(VOM_CREATE_CLICK, 0, PtrParam(&p)), 1);
  EXPECT_TRUE(r.Creating);
  ExpectRect(r, 10, 20, 10, 20);
  // Both vertices coincide: the click point hits corner 0.
  const QPoint at = shown.C.LogicalToDevice(10, 20);
  THitTestRequest request{at.x(), at.y(), 3};
  const ICoordConvert* converter = &shown.C;
  EXPECT_EQ(uint32_t(r.SendObjectMessage(VOM_HIT_TEST, PtrParam(converter), PtrParam(&request))),
            HT_CORNER + 0);
  p = {60, 80};
  r.SendObjectMessage(VOM_CREATE_MOVE, 0, PtrParam(&p));
  ExpectRect(r, 10, 20, 60, 80);
  p = {70, 90};
  EXPECT_EQ(r.SendObjectMessage(VOM_CREATE_CLICK, 0, PtrParam(&p)), 0);
  EXPECT_FALSE(r.Creating);
  ExpectRect(r, 10, 20, 70, 90);
  p = {0, 0};
  r.SendObjectMessage(VOM_CREATE_MOVE, 0, PtrParam(&p));  // not creating: nothing
  ExpectRect(r, 10, 20, 70, 90);
}

TEST_F(VisualObjectTest, HitTestTolerancesAndOrder) {
  TShownContainer shown(400, 400);
  TRectVisualObject r(nullptr);
  const ICoordConvert* converter = &shown.C;
  auto hit = [&](int x, int y) {
    THitTestRequest request{x, y, 3};
    return uint32_t(r.SendObjectMessage(VOM_HIT_TEST, PtrParam(converter), PtrParam(&request)));
  };
  SetRect(r, 10, 10, 60, 60);
  const QPoint a = shown.C.LogicalToDevice(10, 10), b = shown.C.LogicalToDevice(60, 60);
  const int midY = (a.y() + b.y()) / 2, midX = (a.x() + b.x()) / 2;
  EXPECT_EQ(hit(a.x() - 2, midY), HT_EDGE + 0);
  EXPECT_EQ(hit(a.x() + 2, midY), HT_EDGE + 0);
  EXPECT_EQ(hit(a.x() + 4, midY), HT_INSIDE);
  EXPECT_EQ(hit(a.x() - 4, midY), 0u);
  EXPECT_EQ(hit(midX, a.y() + 1), HT_EDGE + 1);
  EXPECT_EQ(hit(b.x() + 3, midY), HT_EDGE + 2);
  EXPECT_EQ(hit(midX, b.y() - 3), HT_EDGE + 3);
  EXPECT_EQ(hit(b.x() + 1, b.y() - 1), HT_CORNER + 2);
  EXPECT_EQ(hit(a.x() - 3, b.y() + 3), HT_CORNER + 3);
  // A rectangle under 7 pixels wide: within the tolerance of two corners, the lower one wins.
  SetRect(r, 10, 10, 10.5L, 10.5L);
  const QPoint c = shown.C.LogicalToDevice(10.5L, 10);
  EXPECT_EQ(hit(c.x(), c.y()), HT_CORNER + 0);
}

// ---- page container ---------------------------------------------------------------------------

TEST_F(VisualObjectTest, MillimetresAndPixels) {
  TVisualContainer c;
  EXPECT_EQ(c.MMToPixels(210), 794);
  EXPECT_EQ(c.MMToPixels(297), 1123);
  EXPECT_EQ(c.PixelsToMM(96), 25.4L);
  EXPECT_NEAR(double(c.CellWidthMM), 150.0 / 96 * 25.4, 1e-12);
  // Halfway products round to the even pixel: 1.5 gives 2, 4.5 gives 4.
  EXPECT_EQ(c.MMToPixels(25.4L / 64), 2);
  c.SetZoom(75);
  EXPECT_EQ(c.MMToPixels(25.4L / 16), 4);
  c.SetZoom(50);
  EXPECT_EQ(c.MMToPixels(210), 397);
  EXPECT_EQ(c.MMToPixels(297), 561);
  EXPECT_EQ(c.PixelsToMM(96), 50.8L);
  c.OriginX = 7;
  c.OriginY = -5;
  EXPECT_EQ(c.LogicalToDevice(0, 0), QPoint(7, -5));
  const TMMPoint back = c.DeviceToLogical(7 + 397, -5 + 561);
  EXPECT_NEAR(double(back.X), 210, 0.27);  // half a pixel of 0.53 mm
  EXPECT_NEAR(double(back.Y), 297, 0.27);
}

TEST_F(VisualObjectTest, PageThatFitsIsCentredAndOneThatOverflowsScrolls) {
  TShownContainer shown(2000, 600);
  TVisualContainer& c = shown.C;
  c.SetPageWidth(210);
  c.SetPageHeight(297);
  c.SetZoom(50);
  QApplication::processEvents();
  ASSERT_EQ(c.viewport()->height(), 600);
  EXPECT_EQ(c.OriginY, 19);
  EXPECT_EQ(c.OriginX, (c.viewport()->width() - 397) / 2);
  EXPECT_EQ(c.verticalScrollBar()->maximum(), 0);

  c.SetZoom(200);
  QApplication::processEvents();
  ASSERT_EQ(c.viewport()->height(), 600);
  QScrollBar* v = c.verticalScrollBar();
  EXPECT_EQ(v->pageStep(), 79);
  EXPECT_EQ(v->maximum() + v->pageStep() - 1, 297);  // the range 0..297 with a page of 79
  EXPECT_TRUE(v->isVisible());
  c.SetVScrollPos(100);
  EXPECT_EQ(c.VScrollPos, 100);
  EXPECT_EQ(c.OriginY, -c.MMToPixels(100));
  EXPECT_EQ(v->value(), 100);
  c.SetVScrollPos(1000);  // clamped: 297 - trunc(79.375)
  EXPECT_EQ(c.VScrollPos, 218);
  c.SetVScrollPos(-5);
  EXPECT_EQ(c.VScrollPos, 0);

  // One wheel notch up at zoom 100: 31.75 mm, rounded to 32.
  c.SetZoom(100);
  c.SetVScrollPos(100);
  QWheelEvent wheel(QPointF(10, 10), c.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(c.viewport(), &wheel);
  EXPECT_EQ(c.VScrollPos, 68);
  // The user moves the scroll bar: a whole millimetre position.
  v->setValue(40);
  EXPECT_EQ(c.VScrollPos, 40);

  // Zooming out until the page fits resets the position.
  c.SetZoom(50);
  EXPECT_EQ(c.VScrollPos, 0);
  EXPECT_EQ(c.OriginY, 19);
}

namespace {

// A shown container with one rectangle (X0, Y0)-(X1, Y1) on an A4 page, and mouse helpers.
class ContainerMouseTest : public VisualObjectTest {
 protected:
  void SetUp() override {
    VisualObjectTest::SetUp();
    Shown = std::make_unique<TShownContainer>(1000, 1300);
    C().SetPageWidth(210);
    C().SetPageHeight(297);
    C().AddObject(VisualObjectClass<TRectVisualObject>());
    Cell = C().GetObject(0);
    SetRect(*Cell, 50, 50, 150, 150);
  }
  TVisualContainer& C() { return Shown->C; }
  QPoint At(long double x, long double y) { return C().LogicalToDevice(x, y); }
  // Presses at from, moves to to (in steps) and releases there.
  void Drag(QPoint from, QPoint to) {
    QWidget* w = C().viewport();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
  }
  std::unique_ptr<TShownContainer> Shown;
  TBaseVisualObject* Cell = nullptr;
};

}  // namespace

TEST_F(ContainerMouseTest, AddObjectFillsTheFirstGridCell) {
  TVisualContainer c;
  c.resize(400, 400);
  c.Margin = 4;
  c.AddObject(VisualObjectClass<TRectVisualObject>());
  const long double m = c.PixelsToMM(4);
  ExpectRect(*c.GetObject(0), m, m, m + c.CellWidthMM, m + c.CellHeightMM);
  EXPECT_EQ(c.CurrentObject, c.GetObject(0));
  EXPECT_EQ(c.SelectedIndex, -1);
  c.AddObject(VisualObjectClass<TRectVisualObject>());  // second column of the grid
  EXPECT_NEAR(double(c.GetObject(1)->GetVertex(0).X), double(m + c.CellWidthMM), 1e-12);
}

TEST_F(ContainerMouseTest, DraggingTheBodyStopsFlushWithThePageEdge) {
  Drag(At(100, 100), At(400, 100));
  EXPECT_NEAR(double(Corner(*Cell, 2).X), 210, 1e-9);
  EXPECT_NEAR(double(Corner(*Cell, 0).X), 110, 1e-9);
  EXPECT_FALSE(C().Editing);
  EXPECT_EQ(C().SelectedIndex, 0);
  Drag(At(150, 100), At(-30, 100));
  EXPECT_NEAR(double(Corner(*Cell, 0).X), 0, 1e-9);
  EXPECT_NEAR(double(Corner(*Cell, 2).X), 100, 1e-9);
}

TEST_F(ContainerMouseTest, EdgesAndCornersAreHeldOnThePage) {
  Drag(At(50, 100), At(-20, 100));  // left edge to x < 0
  ExpectRect(*Cell, 0, 50, 150, 150);
  Drag(At(0, 50), At(-40, -40));  // corner 0 above and left of the page
  ExpectRect(*Cell, 0, 0, 150, 150);
  Drag(At(0, 0), At(190, 190));  // corner 0 past the opposite corner
  ExpectRect(*Cell, 140, 140, 150, 150, 0.2L);
  Drag(At(150, 150), At(300, 400));  // corner 2 beyond the page's bottom-right
  ExpectRect(*Cell, 140, 140, 210, 297, 0.2L);
}

TEST_F(ContainerMouseTest, TopmostObjectWinsAndAClickBesideDeselects) {
  C().AddObject(VisualObjectClass<TRectVisualObject>());
  SetRect(*C().GetObject(1), 100, 100, 180, 180);
  uint32_t code = 0;
  const QPoint p = At(120, 120);
  EXPECT_EQ(C().HitTestObjects(p.x(), p.y(), code), 1);
  EXPECT_EQ(code, HT_INSIDE);
  int selected = -2;
  C().OnObjectSelect = [&selected](QObject*, int32_t i) { selected = i; };
  QTest::mouseClick(C().viewport(), Qt::LeftButton, Qt::NoModifier, p);
  EXPECT_EQ(selected, 1);
  QTest::mouseClick(C().viewport(), Qt::LeftButton, Qt::NoModifier, At(200, 20));
  EXPECT_EQ(selected, -1);
}

TEST_F(ContainerMouseTest, MouseMoveGivesFocusAndCursorAndDeleteRemovesTheSelection) {
  QWidget other(&C());
  other.setFocusPolicy(Qt::StrongFocus);
  C().activateWindow();
  other.setFocus();
  QTest::mouseMove(C().viewport(), At(50, 100));
  EXPECT_TRUE(C().hasFocus());
  EXPECT_EQ(C().viewport()->cursor().shape(), Qt::SizeHorCursor);
  QTest::mouseMove(C().viewport(), At(150, 150));
  EXPECT_EQ(C().viewport()->cursor().shape(), Qt::SizeFDiagCursor);
  QTest::mouseMove(C().viewport(), At(200, 280));
  EXPECT_EQ(C().viewport()->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseClick(C().viewport(), Qt::LeftButton, Qt::NoModifier, At(100, 100));
  QTest::keyClick(&C(), Qt::Key_Delete);
  EXPECT_EQ(C().ObjectCount(), 0);
  EXPECT_EQ(C().SelectedIndex, -1);
  EXPECT_EQ(C().CurrentObject, nullptr);
}

TEST_F(ContainerMouseTest, ObjectsCreatedByClicksWithACreationClass) {
  C().ClearObjects();
  C().CreationClass = VisualObjectClass<TRectVisualObject>();
  std::vector<std::pair<char, int>> events;
  C().OnBeginConstruct = [&events](QObject*, int32_t i) { events.push_back({'b', i}); };
  C().OnEndConstruct = [&events](QObject*, int32_t i) { events.push_back({'e', i}); };
  QTest::mouseClick(C().viewport(), Qt::LeftButton, Qt::NoModifier, At(20, 30));
  EXPECT_TRUE(C().Creating);
  QTest::mouseMove(C().viewport(), At(60, 70));
  QTest::mouseClick(C().viewport(), Qt::LeftButton, Qt::NoModifier, At(80, 90));
  EXPECT_FALSE(C().Creating);
  ASSERT_EQ(C().ObjectCount(), 1);
  ExpectRect(*C().GetObject(0), 20, 30, 80, 90, 0.2L);
  EXPECT_EQ(events, (std::vector<std::pair<char, int>>{{'b', 0}, {'e', 0}}));
}

// ---- page views -------------------------------------------------------------------------------

namespace {

// A page image: a grey-blue picture with a dark block in its top-left quarter.
QString MakePage(const QString& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(120, 160, 200));
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width / 2; ++x) image.setPixelColor(x, y, QColor(40, 60, 80));
  EXPECT_TRUE(image.save(path, "PNG"));
  return path;
}

class PageViewTest : public VisualObjectTest {
 protected:
  void SetUp() override {
    VisualObjectTest::SetUp();
    ASSERT_TRUE(Dir.isValid());
    Page = MakePage(Dir.filePath("page.png"), 248, 351);
    View.resize(900, 1200);
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
  }
  // The page of the record: 2480 x 3508 pixels at 300 dpi.
  void Show(const TRectMM& frame, long double zoom = 100, int32_t margin = 0) {
    View.SetCropMode(true);
    View.SetZoom(zoom);
    View.Margin = margin;
    View.CropRect = frame;
    View.FileName = Page;
    View.WatermarkOn = false;
    View.SetImage(2480, 3508, 300);
  }
  QRgb Display(long double x, long double y) {
    return DisplayPixel(View.MMToPixels(x), View.MMToPixels(y));
  }
  // One pixel of the view's display as painted, and of the page as it is.
  QRgb DisplayPixel(int x, int y) { return View.DisplayPart(QRect(x, y, 1, 1)).pixel(0, 0); }
  QRgb SourcePixel(int x, int y) { return View.SourcePart(QRect(x, y, 1, 1)).pixel(0, 0); }
  QImage WholeDisplay() { return View.DisplayPart(QRect(QPoint(0, 0), View.DisplaySize())); }
  QTemporaryDir Dir;
  QString Page;
  TViewImageContaner View;
};

}  // namespace

TEST_F(PageViewTest, NewViewHasItsCropCellAndDefaults) {
  TViewImageContaner v;
  EXPECT_EQ(v.ObjectCount(), 1);
  EXPECT_NE(qobject_cast<TImageCell*>(v.CurrentObject), nullptr);
  EXPECT_EQ(v.DisplaySize(), QSize(794, 1123));
  EXPECT_EQ(v.SplitMode, 2);
  EXPECT_EQ(v.Brightness, 10);
  EXPECT_EQ(v.Contrast, 15);
  EXPECT_EQ(v.Transparency, 190);
  EXPECT_TRUE(v.ShowHandles);
  EXPECT_EQ(v.BorderStyle(), TBorderStyle::bsSingle);
  v.SetCropMode(false);
  EXPECT_EQ(v.ObjectCount(), 0);
  EXPECT_EQ(v.CurrentObject, nullptr);
  v.SetCropMode(true);
  v.SetCropMode(true);
  EXPECT_EQ(v.ObjectCount(), 1);
}

TEST_F(PageViewTest, SetImageSizesThePageAndFramesTheWholeImageWithoutAStoredFrame) {
  Show({0, 0, 0, 0});
  EXPECT_NEAR(double(View.PageWidth), 209.97, 0.005);
  EXPECT_NEAR(double(View.PageHeight), 297.01, 0.005);
  EXPECT_EQ(View.DisplaySize(), QSize(794, 1123));
  EXPECT_EQ(View.DisplaySize(), QSize(794, 1123));
  ExpectRect(*View.CurrentObject, 0, 0, View.PixelsToMM(794), View.PixelsToMM(1123));
  // The file is drawn stretched: the dark quarter and the light rest.
  EXPECT_EQ(QColor(SourcePixel(100, 100)), QColor(40, 60, 80));
  EXPECT_EQ(QColor(SourcePixel(700, 1000)), QColor(120, 160, 200));
}

TEST_F(PageViewTest, MarginInsetsTheCellByItsPixelsAtTheZoom) {
  Show({20, 30, 120, 230}, 100, 5);
  ExpectRect(*View.CurrentObject, 21.3229, 31.3229, 118.6771, 228.6771, 1e-4L);
  Show({20, 30, 120, 230}, 200, 5);
  ExpectRect(*View.CurrentObject, 20.6615, 30.6615, 119.3385, 229.3385, 1e-4L);
  // A frame wholly below the previous one is placed exactly.
  Show({30, 250, 90, 290});
  ExpectRect(*View.CurrentObject, 30, 250, 90, 290);
}

TEST_F(PageViewTest, ResolutionZeroKeepsTheViewAndABadFileGivesAWhitePage) {
  Show({10, 10, 100, 100});
  const long double width = View.PageWidth;
  View.CropRect = {50, 50, 60, 60};
  View.SetImage(1000, 1000, 0);
  EXPECT_EQ(View.PageWidth, width);
  ExpectRect(*View.CurrentObject, 10, 10, 100, 100);

  const QString bad = Dir.filePath("bad.png");
  WriteFile(bad, "not an image");
  View.FileName = bad;
  View.CropRect = {10, 10, 100, 100};
  View.SetImage(960, 960, 96);
  EXPECT_EQ(View.DisplaySize(), QSize(960, 960));
  EXPECT_EQ(QColor(SourcePixel(500, 500)), QColor(Qt::white));
  ExpectRect(*View.CurrentObject, 10, 10, 100, 100);
}

TEST_F(PageViewTest, SplitModesAdjustOnlyInsideTheFrame) {
  const TRectMM frame{20, 20, 180, 260};
  View.Brightness = 40;
  View.Contrast = 30;
  View.SplitMode = 1;
  Show(frame);
  const QImage unchanged = WholeDisplay();
  // Mode 1: the frame shows the source unchanged; outside it is shaded.
  EXPECT_EQ(QColor(Display(100, 200)),
            QColor(SourcePixel(View.MMToPixels(100), View.MMToPixels(200))));
  EXPECT_NE(QColor(Display(5, 5)), QColor(SourcePixel(View.MMToPixels(5), 5)));
  View.SplitMode = 4;
  View.RefreshView();
  EXPECT_NE(QColor(Display(100, 200)),
            QColor(unchanged.pixel(View.MMToPixels(100), View.MMToPixels(200))));
  EXPECT_NE(QColor(Display(30, 30)),
            QColor(unchanged.pixel(View.MMToPixels(30), View.MMToPixels(30))));
  // Outside the frame: never adjusted.
  for (const auto& [x, y] : {std::pair{5.0L, 5.0L}, {200.0L, 100.0L}, {100.0L, 280.0L}})
    EXPECT_EQ(QColor(Display(x, y)),
              QColor(unchanged.pixel(View.MMToPixels(x), View.MMToPixels(y))));
  // Show only the image: white outside after the next refresh.
  View.SetShowOnlyImage(true);
  EXPECT_NE(QColor(Display(5, 5)), QColor(Qt::white));
  View.RefreshView();
  EXPECT_EQ(QColor(Display(5, 5)), QColor(Qt::white));
  EXPECT_EQ(QColor(Display(200, 290)), QColor(Qt::white));
}

TEST_F(PageViewTest, ShadingThenWatermarkInsideTheFrameThenBrightness) {
  // A grey 210 x 297 mm page at 96 dpi, shown at full size: bitmap pixels are image pixels.
  QImage grey(794, 1123, QImage::Format_RGB32);
  grey.fill(qRgb(100, 100, 100));
  ASSERT_TRUE(grey.save(Dir.filePath("grey.png")));
  View.SetCropMode(true);
  View.SetZoom(100);
  View.Margin = 0;
  View.CropRect = {20, 20, 180, 260};
  View.FileName = Dir.filePath("grey.png");
  View.WatermarkOn = true;
  View.MarkColor = 0x0000FF;  // red lines
  View.MarkKind = 3;
  View.MarkSize = 2;
  View.Transparency = 0;  // the lines replace the page
  View.Brightness = 50;
  View.Contrast = 0;
  View.SplitMode = 4;
  View.SetImage(794, 1123, 96);
  const int x0 = View.MMToPixels(20), x1 = View.MMToPixels(180);
  const int y0 = View.MMToPixels(20), y1 = View.MMToPixels(260);
  const QImage shown = WholeDisplay().convertToFormat(QImage::Format_RGB32);
  int lines = 0, wrong = 0, outside = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb p = shown.pixel(x, y);
      if (x < x0 || x >= x1 || y < y0 || y >= y1) {
        outside += p != qRgb(80, 80, 80);  // shaded (100 - 20), neither marked nor brightened
      } else if (x > x0 + 3 && x < x1 - 4 && y > y0 + 3 && y < y1 - 4) {
        // Inside: the page and the marks, both brightened after the marks were drawn.
        if (p == qRgb(255, 50, 50))
          ++lines;
        else
          wrong += p != qRgb(150, 150, 150);
      }
    }
  EXPECT_GT(lines, 1000);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(outside, 0);
}

TEST_F(PageViewTest, QuarterTurnsTurnImageAndFrame) {
  // A 210 x 297 mm page: 794 x 1123 pixels at 96 dpi.
  View.SetCropMode(true);
  View.SetZoom(100);
  View.FileName = Page;
  View.CropRect = {10, 20, 110, 220};
  View.SetImage(794, 1123, 96);
  const long double w = View.PageWidth, h = View.PageHeight;
  View.RotateLeft();
  EXPECT_EQ(View.PageWidth, h);
  EXPECT_EQ(View.PageHeight, w);
  ExpectRect(*View.CurrentObject, 20, w - 110, 220, w - 10);
  EXPECT_EQ(View.DisplaySize(), QSize(1123, 794));
  // The dark quarter (top-left) is now at the bottom-left.
  EXPECT_EQ(QColor(SourcePixel(100, 700)), QColor(40, 60, 80));
  for (int i = 0; i < 3; ++i) View.RotateLeft();
  ExpectRect(*View.CurrentObject, 10, 20, 110, 220, 1e-9L);
  View.RotateRight();
  ExpectRect(*View.CurrentObject, h - 220, 10, h - 20, 110, 1e-9L);
  EXPECT_EQ(View.Rotation, 0);  // the owner stores the angle
}

TEST_F(PageViewTest, TurningMovesAFrameBeyondItsOldCornerWhole) {
  View.SetCropMode(true);
  View.SetZoom(100);
  View.FileName = Page;
  View.CropRect = {10, 200, 60, 290};  // bottom-left: turned left it lies right of its old self
  View.SetImage(794, 1123, 96);
  const long double w = View.PageWidth;
  View.RotateLeft();
  ExpectRect(*View.CurrentObject, 200, w - 60, 290, w - 10);
}

TEST_F(PageViewTest, StoredRotationIsAppliedBySetImage) {
  View.Rotation = 90;
  Show({20, 30, 120, 230});
  EXPECT_NEAR(double(View.PageWidth), 297.01, 0.005);
  EXPECT_NEAR(double(View.PageHeight), 209.97, 0.005);
  EXPECT_EQ(View.DisplaySize(), QSize(1123, 794));
  ExpectRect(*View.CurrentObject, 20, 30, 120, 230);  // a stored frame is already turned
}

TEST_F(PageViewTest, ReleaseReportsTheSelectionAndKeysChangeNothing) {
  Show({20, 20, 180, 260});
  std::vector<int> reports;
  View.OnChangePosVertex = [&reports](QObject*, int32_t i) { reports.push_back(i); };
  QWidget* w = View.viewport();
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, View.LogicalToDevice(200, 280));
  EXPECT_EQ(reports, std::vector<int>{-1});
  const QPoint corner = View.LogicalToDevice(180, 260);
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, corner);
  QTest::mouseMove(w, View.LogicalToDevice(150, 200));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, View.LogicalToDevice(150, 200));
  EXPECT_EQ(reports, (std::vector<int>{-1, 0}));
  ExpectRect(*View.CurrentObject, 20, 20, 150, 200, 0.2L);
  // Re-shaded at the release: inside the old frame but outside the new one is now grey.
  EXPECT_NE(QColor(Display(170, 250)),
            QColor(SourcePixel(View.MMToPixels(170), View.MMToPixels(250))));
  QTest::keyClick(&View, Qt::Key_Delete);
  QTest::keyClick(&View, Qt::Key_Right);
  QTest::keyClick(&View, Qt::Key_PageDown);
  EXPECT_EQ(View.ObjectCount(), 1);
  EXPECT_EQ(View.SelectedIndex, 0);
  EXPECT_EQ(View.VScrollPos, 0);
}

TEST_F(PageViewTest, PaintShowsTheImageAtTheOriginWithTheFrameInXor) {
  Show({20, 20, 180, 260}, 50);
  QApplication::processEvents();
  const QImage shot = View.viewport()->grab().toImage();
  const QPoint origin = View.LogicalToDevice(0, 0);
  const QPoint inside = View.LogicalToDevice(100, 200);
  EXPECT_EQ(QColor(shot.pixel(inside)),
            QColor(DisplayPixel(inside.x() - origin.x(), inside.y() - origin.y())));
  const QPoint onFrame = View.LogicalToDevice(100, 20);
  EXPECT_NE(QColor(shot.pixel(onFrame)),
            QColor(DisplayPixel(onFrame.x() - origin.x(), onFrame.y() - origin.y())));
  View.SetCropMode(false);
  View.ShowBorder = false;
  View.ClearView();
  QApplication::processEvents();
  const QImage blank = View.viewport()->grab().toImage();
  EXPECT_EQ(QColor(blank.pixel(inside)), QColor(Qt::white));
}

TEST_F(PageViewTest, ResultViewTakesThePageFromItsFile) {
  TViewAssemblyImageContaner a;
  EXPECT_EQ(a.Margin, 2);
  EXPECT_EQ(a.CellWidthMM, 208);
  EXPECT_EQ(a.ObjectCount(), 0);
  EXPECT_EQ(a.Page.Size(), QSize(794, 1123));
  a.FileName = Page;  // a PNG takes the screen's 96 dpi: 248 x 351 pixels
  a.SetZoom(100);
  a.LoadAssembledFile();
  EXPECT_NEAR(double(a.PageWidth), 248 / 96.0 * 25.4, 1e-9);
  EXPECT_NEAR(double(a.PageHeight), 351 / 96.0 * 25.4, 1e-9);
  EXPECT_EQ(a.Page.Size(), QSize(248, 351));
  EXPECT_EQ(QColor(a.Page.Part(QRect(10, 10, 1, 1)).pixel(0, 0)), QColor(40, 60, 80));
  a.FileName = Dir.filePath("missing.png");
  a.LoadAssembledFile();
  EXPECT_EQ(a.Page.Size(), QSize(248, 351));
  // A result file cut short inside its pixels keeps the page before, not a white page of its
  // own size.
  QImage noise(300, 200, QImage::Format_RGB32);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
  a.FileName = Dir.filePath("cut.png");
  ASSERT_TRUE(noise.save(a.FileName));
  QFile cut(a.FileName);
  ASSERT_TRUE(cut.resize(cut.size() / 2));
  a.LoadAssembledFile();
  EXPECT_EQ(a.Page.Size(), QSize(248, 351));
  EXPECT_NEAR(double(a.PageWidth), 248 / 96.0 * 25.4, 1e-9);
  EXPECT_EQ(QColor(a.Page.Part(QRect(10, 10, 1, 1)).pixel(0, 0)), QColor(40, 60, 80));
  a.ClearAssemblyView();
  EXPECT_EQ(QColor(a.Page.Part(QRect(10, 10, 1, 1)).pixel(0, 0)), QColor(Qt::white));
}

TEST_F(PageViewTest, BottomCornersPastTheClientAtTheEndOfTheScrollRangeCanBeGrabbed) {
  // Scroll positions are whole millimetres: at 400 % the last position can leave the page's
  // bottom (and the frame's bottom corners with their handles) up to 15 pixels below the client.
  View.SetCropMode(true);
  View.SetZoom(400);
  View.Margin = 0;
  View.CropRect = {0, 0, 0, 0};
  View.FileName = Page;
  View.SetImage(2480, 3507, 300);
  int past = 0;
  for (int height = 600; height < 700 && past < 4; ++height) {
    View.resize(700, height);
    QApplication::processEvents();
    View.SetVScrollPos(100000);
    past = View.LogicalToDevice(0, View.PageHeight).y() - (View.viewport()->height() - 1);
  }
  ASSERT_GE(past, 4);  // beyond the tolerance of 3 pixels
  const int lastRow = View.viewport()->height() - 1, lastColumn = View.viewport()->width() - 1;
  uint32_t code = 0;
  View.SetHScrollPos(0);
  EXPECT_EQ(View.HitTestObjects(View.LogicalToDevice(0, 0).x(), lastRow, code), 0);
  EXPECT_EQ(code, HT_CORNER + 3);
  View.SetHScrollPos(100000);
  const QPoint end = View.LogicalToDevice(View.PageWidth, View.PageHeight);
  EXPECT_EQ(View.HitTestObjects(std::min(end.x(), lastColumn), lastRow, code), 0);
  EXPECT_EQ(code, HT_CORNER + 2);
  // While the page can still be scrolled, nothing below the client is reached for.
  View.SetHScrollPos(0);
  View.SetVScrollPos(View.VScrollPos - 20);
  View.HitTestObjects(View.LogicalToDevice(0, 0).x(), lastRow, code);
  EXPECT_EQ(code, HT_EDGE + 0);
}
