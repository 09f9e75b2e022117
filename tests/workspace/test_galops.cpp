#include <gtest/gtest.h>

#include <functional>

#include <QTabBar>
#include <QTest>

#include "GalleryPages.h"
#include "ImageContaner.h"
#include "ProgramTest.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "TestWait.h"
#include "dmHead.h"
#include "footer.h"
#include "frmMain.h"
#include "imagegalleryf.h"
#include "imageviewerf.h"
#include "uCommands.h"
#include "uDictionary.h"

namespace {

// Records the turns sent to the viewer and the footer refreshes.
class TProbe : public TProbeModule {
 public:
  void HandleCommand(TCustomCommand* cmd) override {
    if (const auto* r = dynamic_cast<const TImageViewer_Rotate*>(cmd)) Turns << r->Angle;
    if (IsCommand<TFooterWindow_Refresh>(cmd)) ++Footers;
    if (IsCommand<TImageViewer_ShowCurImage>(cmd)) Shows << DataModHead->WorkValue->Guard;
    const QString guard = QString(" guard %1").arg(DataModHead->WorkValue->Guard);
    if (IsCommand<THideImageTools>(cmd)) Tabs << "THideImageTools" + guard;
    if (IsCommand<TShowImageTools>(cmd)) Tabs << "TShowImageTools" + guard;
    if (IsCommand<TImageGallery_RefreImage>(cmd)) Tabs << "TImageGallery_RefreImage" + guard;
  }
  QList<int> Turns;
  QList<int> Shows;  // the guard at each redraw
  QStringList Tabs;  // the commands of a tab change, with the guard as they arrived
  int Footers = 0;
};

class GalleryOpsTest : public ProgramTest {
 protected:
  void SetUp() override {
    Start(ModuleSteps(Modules()), MainWindow, {&Probe});
    Module = AppModule<TImageGalleryAppModule>(0);
    Form = Module->GalleryForm;
    List = Form->ListView1;
    // The Clear action answered No: nothing is cleared.
    WV->Operations.ClearWorkspace = [this] {
      ++Clears;
      return false;
    };
    Main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main));
  }
  // The classes behind the factory's indexes: the gallery alone.
  virtual std::array<TAppModuleClass, 4> Modules() const {
    return {ModuleClass<TImageGalleryAppModule>()};
  }
  QStringList Captions() const {
    QStringList out;
    for (int i = 0; i < List->count(); ++i) out << List->item(i)->text();
    return out;
  }
  QStringList Selected() const {
    QStringList out;
    for (int i = 0; i < List->count(); ++i)
      if (List->item(i)->isSelected()) out << List->item(i)->text();
    return out;
  }
  void Select(const QList<int>& rows) {
    List->clearSelection();
    for (int r : rows) List->item(r)->setSelected(true);
  }
  QList<int> RecordIds() const {
    QList<int> ids;
    for (const TImageRecord& r : Head->mdImages->Records()) ids << r.id;
    return ids;
  }
  TImageRecord& Page(int id) {
    return const_cast<TImageRecord&>(
        *std::find_if(Head->mdImages->Records().begin(), Head->mdImages->Records().end(),
                      [id](const TImageRecord& r) { return r.id == id; }));
  }
  // Lets the preview timers fire.
  void WaitForPreview() {
    EXPECT_TRUE(WaitForTimers({Form->tmrUpdatePreview, Form->tmrUpdatePreviewAssebly}));
  }
  // The centre of the item at this position, in viewport coordinates.
  QPoint ItemPoint(int row) const { return List->visualItemRect(List->item(row)).center(); }

  TTestHome Home;
  TRecordingDialogs Answers;
  TProbe Probe;
  int Clears = 0;
  TImageGalleryAppModule* Module = nullptr;
  TfrmImageGallery* Form = nullptr;
  TGalleryListView* List = nullptr;
};

// The gallery with the real viewer and footer beside it, on pages with real image files: a
// landscape PNG (600 x 400 pixels, 158.75 x 105.83 mm at the screen's 96 dpi), a portrait BMP
// (300 x 500 pixels, 79.375 x 132.29 mm) and a third PNG.
class GalleryWithViewerTest : public GalleryOpsTest {
 protected:
  std::array<TAppModuleClass, 4> Modules() const override {
    return {ModuleClass<TImageGalleryAppModule>(), ModuleClass<TImageViewerAppModule>(),
            ModuleClass<Tfooterappmodule>()};
  }
  void SetUp() override {
    GalleryOpsTest::SetUp();
    Viewer = AppModule<TImageViewerAppModule>(1);
    Footer = AppModule<Tfooterappmodule>(2);
    View = Viewer->PageView;
    const struct {
      const char* Name;
      int W, H;
      QColor Colour;
      double X0, Y0, X1, Y1;
    } pages[] = {{"picture.png", 600, 400, QColor(200, 80, 40), 10, 20, 100, 90},
                 {"letter.bmp", 300, 500, QColor(40, 120, 200), 5, 10, 60, 120},
                 {"third.png", 400, 400, QColor(90, 160, 90), 1, 2, 30, 40}};
    ImportTestPages(3);
    for (int id = 1; id <= 3; ++id) {
      const auto& p = pages[id - 1];
      QImage image(p.W, p.H, QImage::Format_RGB32);
      image.fill(p.Colour);
      const QString path = Home.Temp() + p.Name;
      ASSERT_TRUE(image.save(path));
      TImageRecord& r = Page(id);
      r.name_img = p.Name;
      r.image_path = path;
      r.img_width = p.W;
      r.img_height = p.H;
      r.img_dpi = 96;
      r.pos_x = p.X0;
      r.pos_y = p.Y0;
      r.pos1_x = p.X1;
      r.pos1_y = p.Y1;
    }
  }
  // A real click on the item at this position; the preview then has time to fire.
  void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(List->viewport(), Qt::LeftButton, modifiers, ItemPoint(row));
    WaitForPreview();
  }
  QString FooterText(int panel) const { return Footer->Form()->StBar->PanelText(panel); }
  // The page's stored frame.
  QList<double> Frame(int id) {
    const TImageRecord& r = Page(id);
    return {r.pos_x, r.pos_y, r.pos1_x, r.pos1_y};
  }

  TImageViewerAppModule* Viewer = nullptr;
  Tfooterappmodule* Footer = nullptr;
  TViewImageContaner* View = nullptr;
};

TEST_F(GalleryOpsTest, UpAndDownMoveTheSelectedBlock) {
  struct TCase {
    QList<int> Rows;
    int Step;
    QStringList Order;
    QStringList Chosen;
  };
  const TCase cases[] = {
      {{1, 2}, +1, {"1", "4", "2", "3", "5"}, {"2", "3"}},
      {{1, 2}, -1, {"2", "3", "1", "4", "5"}, {"2", "3"}},
      {{0, 2}, -1, {"1", "3", "2", "4", "5"}, {"1", "3"}},
      {{3, 4}, +1, {"1", "2", "3", "4", "5"}, {"4", "5"}},
      {{0}, -1, {"1", "2", "3", "4", "5"}, {"1"}},
      {{}, +1, {"1", "2", "3", "4", "5"}, {}},
  };
  ImportTestPages(5);
  for (const TCase& c : cases) {
    List->clear();
    for (int id = 1; id <= 5; ++id) List->AppendItem(id);
    Select(c.Rows);
    if (c.Step < 0)
      Form->acnImageUP->trigger();
    else
      Form->acnImageDown->trigger();
    EXPECT_EQ(Captions(), c.Order) << c.Order.join(" ").toStdString();
    EXPECT_EQ(Selected(), c.Chosen) << c.Order.join(" ").toStdString();
    EXPECT_FALSE(Form->MoveInProgress);
  }
  // The down move of 2 and 3 scrolls to the block's last position.
  List->clear();
  for (int id = 1; id <= 5; ++id) List->AppendItem(id);
  Select({1, 2});
  Form->acnImageDown->trigger();
  EXPECT_EQ(Form->DropIndex, 3);
  // The page table's order is left alone.
  EXPECT_EQ(RecordIds(), QList<int>({1, 2, 3, 4, 5}));
}

TEST_F(GalleryOpsTest, DropMovesThePressedBlockOntoTheItemUnderThePoint) {
  struct TCase {
    QList<int> Rows;  // selected before the press; empty = the pressed item alone
    int Pressed;
    int Target;
    QStringList Order;
    QStringList Chosen;
  };
  const TCase cases[] = {
      {{}, 1, 3, {"1", "3", "4", "2", "5"}, {"2"}},
      {{}, 3, 1, {"1", "4", "2", "3", "5"}, {"4"}},
      {{1, 3}, 1, 2, {"1", "3", "2", "4", "5"}, {"3", "2"}},
  };
  ImportTestPages(5);
  for (const TCase& c : cases) {
    List->clear();
    for (int id = 1; id <= 5; ++id) List->AppendItem(id);
    List->clearSelection();
    Select(c.Rows);
    Form->ListView1MouseDown(Qt::LeftButton, ItemPoint(c.Pressed));
    List->scrollToTop();
    Form->ListView1DragDrop(ItemPoint(c.Target));
    EXPECT_EQ(Captions(), c.Order) << c.Order.join(" ").toStdString();
    QStringList chosen = Selected();
    QStringList expected = c.Chosen;
    chosen.sort();
    expected.sort();
    EXPECT_EQ(chosen, expected) << c.Order.join(" ").toStdString();
  }
  // A drag begun with the right button, or over empty space, moves nothing on its drop.
  List->clear();
  for (int id = 1; id <= 5; ++id) List->AppendItem(id);
  Form->ListView1MouseDown(Qt::LeftButton, ItemPoint(0));
  Form->ListView1MouseDown(Qt::RightButton, ItemPoint(0));
  Form->ListView1DragDrop(ItemPoint(3));
  EXPECT_EQ(Captions(), QStringList({"1", "2", "3", "4", "5"}));
  Form->ListView1MouseDown(Qt::LeftButton, QPoint(5, List->viewport()->height() - 2 + 5000));
  Form->ListView1DragDrop(ItemPoint(3));
  EXPECT_EQ(Captions(), QStringList({"1", "2", "3", "4", "5"}));
  // Only drags out of the page list itself are accepted.
  EXPECT_TRUE(Form->ListView1DragOver(List));
  EXPECT_FALSE(Form->ListView1DragOver(Form->ListViewAssembly));
  EXPECT_FALSE(Form->ListView1DragOver(nullptr));
}

TEST_F(GalleryOpsTest, DeleteAsksThenRemovesSelectedPagesAndKeepsThumbnailSlots) {
  ImportTestPages(5);
  Select({1, 3});
  Answers.Answer = mrNo;
  Form->acnImageDelete->trigger();
  EXPECT_EQ(Answers.Questions, QStringList({UiText("msgDeleteFromImageGallerey")}));
  EXPECT_EQ(Answers.Questions.first(), "Delete from image gallery?");
  EXPECT_EQ(Captions().size(), 5);
  EXPECT_EQ(Selected(), QStringList({"5"}));  // the page current at the start

  Select({1, 3});
  Answers.Answer = mrYes;
  Form->acnImageDelete->trigger();
  EXPECT_EQ(Captions(), QStringList({"1", "3", "5"}));
  EXPECT_EQ(RecordIds(), QList<int>({1, 3, 5}));
  EXPECT_EQ(Selected(), QStringList({"1"}));
  EXPECT_EQ(Probe.Footers, 2);
  EXPECT_EQ(Head->imgLST->Count(), 5);
  EXPECT_EQ(WV->ImageCounter, 5);
  EXPECT_EQ(WV->Guard, 0);
  EXPECT_FALSE(Head->mdImages->ControlsDisabled());
  EXPECT_TRUE(Form->tmrUpdatePreview->isActive());

  Select({0});
  Form->acnImageDelete->trigger();
  EXPECT_EQ(Selected(), QStringList({"3"}));
  EXPECT_EQ(Clears, 0);

  // Deleting the rest leads to the Clear action; its own answer No leaves an empty gallery.
  Select({0, 1});
  Form->acnImageDelete->trigger();
  EXPECT_EQ(List->count(), 0);
  EXPECT_EQ(Clears, 1);
  EXPECT_EQ(Head->mdImages->RecordCount(), 0);
  // With no records nothing is asked.
  Answers.Questions.clear();
  Form->acnImageDelete->trigger();
  EXPECT_TRUE(Answers.Questions.isEmpty());
  EXPECT_EQ(Clears, 1);
}

// Deleting every page and then clearing: the clear has the views redrawn, the gallery adds no
// second redraw (with No to the clear it redraws them itself, as above).
TEST_F(GalleryOpsTest, DeletingEveryPageAndClearingRedrawsTheViewsOnce) {
  ImportTestPages(2);
  WV->Operations.ClearWorkspace = [this] {
    ++Clears;
    Broadcast<TImageViewer_ShowCurImage>();
    return true;
  };
  Select({0, 1});
  Answers.Answer = mrYes;
  Probe.Shows.clear();
  Form->acnImageDelete->trigger();
  EXPECT_EQ(Clears, 1);
  EXPECT_EQ(Probe.Shows.size(), 1);
}

TEST_F(GalleryOpsTest, TurnsOfPagesInTheirRecordsAndOfThePageOnShow) {
  ImportTestPages(3);
  for (int id = 1; id <= 3; ++id) {
    TImageRecord& r = Page(id);
    r.img_width = 2100;
    r.img_height = 2970;
    r.img_dpi = 254;
    r.pos_x = 10;
    r.pos_y = 20;
    r.pos1_x = 100;
    r.pos1_y = 200;
  }
  Page(3).img_dpi = 0;
  // The item at `row` is turned in its record beside the page on show, whose id is `shown`;
  // the list reports the item at `reported` as its selected one.
  auto turnAlongside = [this](int row, int reported, int shown, void (TfrmImageGallery::*turn)()) {
    List->clearSelection();
    List->item(row)->setSelected(true);
    List->setCurrentRow(reported, QItemSelectionModel::Select);
    Head->mdImages->LocateId(shown);
    // Not (Form->*turn)(): GCC 12 with -fsanitize=undefined warns of it as maybe uninitialized.
    std::invoke(turn, Form);
  };
  Probe.Turns.clear();
  const QImage before = Head->imgLST->Image(0);
  turnAlongside(0, 2, 3, &TfrmImageGallery::acnImageRotateLEFTExecute);
  EXPECT_EQ(Page(1).Rotate, 90);
  EXPECT_NEAR(Page(1).pos_x, 20, 1e-9);
  EXPECT_NEAR(Page(1).pos_y, 110, 1e-9);
  EXPECT_NEAR(Page(1).pos1_x, 200, 1e-9);
  EXPECT_NEAR(Page(1).pos1_y, 200, 1e-9);
  EXPECT_EQ(Page(3).Rotate, 90);  // on show: turned by the viewer
  EXPECT_EQ(Probe.Turns, QList<int>({90}));
  EXPECT_EQ(Head->imgLST->Image(0).convertToFormat(QImage::Format_ARGB32),
            before.convertToFormat(QImage::Format_ARGB32).transformed(QTransform().rotate(-90)));
  EXPECT_EQ(WV->Guard, 0);
  EXPECT_FALSE(Head->mdImages->ControlsDisabled());
  EXPECT_EQ(Head->mdImages->Cur().id, 3);  // the current record is back

  // The other turns of the same frame (10, 20)-(100, 200) on a 210 x 297 mm page.
  const struct {
    void (TfrmImageGallery::*Turn)();
    int Rotate;
    double X0, Y0, X1, Y1;
  } turns[] = {
      {&TfrmImageGallery::acnImageRotateRIGHTExecute, 270, 97, 10, 277, 100},
      {&TfrmImageGallery::acnImageRotate180Execute, 180, 110, 97, 200, 277},
  };
  for (const auto& t : turns) {
    Page(1).Rotate = 0;
    Page(1).pos_x = 10;
    Page(1).pos_y = 20;
    Page(1).pos1_x = 100;
    Page(1).pos1_y = 200;
    turnAlongside(0, 1, 3, t.Turn);  // the page on show is not selected: nothing to the viewer
    EXPECT_EQ(Page(1).Rotate, t.Rotate);
    EXPECT_NEAR(Page(1).pos_x, t.X0, 1e-9) << t.Rotate;
    EXPECT_NEAR(Page(1).pos_y, t.Y0, 1e-9) << t.Rotate;
    EXPECT_NEAR(Page(1).pos1_x, t.X1, 1e-9) << t.Rotate;
    EXPECT_NEAR(Page(1).pos1_y, t.Y1, 1e-9) << t.Rotate;
  }

  // Four left turns step 90, 180, 270, 0; a page without resolution keeps its frame. The list
  // reports the page on show; the page turned in its record is the one it does not report.
  Probe.Turns.clear();
  QList<int> angles;
  for (int i = 0; i < 4; ++i) {
    turnAlongside(2, 0, 1, &TfrmImageGallery::acnImageRotateLEFTExecute);
    angles << Page(3).Rotate;
  }
  EXPECT_EQ(angles, QList<int>({180, 270, 0, 90}));
  EXPECT_EQ(Probe.Turns, QList<int>({90, 90, 90, 90}));  // page 1, on show
  EXPECT_EQ(Page(3).pos_x, 10);
  EXPECT_EQ(Page(3).pos1_y, 200);
}

TEST_F(GalleryWithViewerTest, TurnOfSeveralPagesTurnsEachPagesOwnFrame) {
  Click(0);  // the PNG is on show
  ASSERT_EQ(Head->mdImages->Cur().id, 1);
  ASSERT_EQ(View->ObjectCount(), 1);
  Click(1, Qt::ControlModifier);  // the BMP joins the selection; the list now reports it
  ASSERT_EQ(Selected(), QStringList({"1", "2"}));
  ASSERT_EQ(List->ItemIndex(), 1);
  ASSERT_EQ(Head->mdImages->Cur().id, 1);  // the viewer still shows the PNG

  Probe.Turns.clear();
  Form->btnRotate->click();
  // A left turn maps (x0, y0, x1, y1) to (y0, W - x1, y1, W - x0), W the page's own width.
  const double pngWidth = 600 / 96.0 * 25.4, bmpWidth = 300 / 96.0 * 25.4;
  const QList<double> expected[] = {
      {20, pngWidth - 100, 90, pngWidth - 10},  // turned by the viewer
      {10, bmpWidth - 60, 120, bmpWidth - 5},   // turned in its record
      {1, 2, 30, 40},                           // not selected
  };
  for (int id = 1; id <= 3; ++id) {
    const QList<double> frame = Frame(id);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(frame[i], expected[id - 1][i], 1e-6) << id << " " << i;
  }
  EXPECT_EQ(Page(1).Rotate, 90);
  EXPECT_EQ(Page(2).Rotate, 90);
  EXPECT_EQ(Page(3).Rotate, 0);
  EXPECT_EQ(Probe.Turns, QList<int>({90}));  // only the page on show goes to the viewer
  EXPECT_NEAR(double(View->PageWidth), 400 / 96.0 * 25.4, 1e-6);  // the PNG, turned
  EXPECT_EQ(Head->mdImages->Cur().id, 1);
  EXPECT_EQ(WV->Guard, 0);
  EXPECT_FALSE(Head->mdImages->ControlsDisabled());

  // Turned back with the page on show alone, the PNG's frame is where it was.
  Click(0);
  Form->btnRotateRight->click();
  const QList<double> back = Frame(1);
  const QList<double> start = {10, 20, 100, 90};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], start[i], 1e-6) << i;
  EXPECT_EQ(Page(1).Rotate, 0);
}

TEST_F(GalleryWithViewerTest, APlainClickInsideAMultiSelectionShowsThatPage) {
  Click(0);
  ASSERT_EQ(Head->mdImages->Cur().id, 1);
  EXPECT_EQ(FooterText(0), "picture.png");
  Click(1, Qt::ControlModifier);
  EXPECT_EQ(Selected(), QStringList({"1", "2"}));
  EXPECT_EQ(Head->mdImages->Cur().id, 1);  // two selected: the page on show stays

  // The BMP was selected already: the click leaves it alone, and it is shown.
  Click(1);
  EXPECT_EQ(Selected(), QStringList({"2"}));
  EXPECT_EQ(Head->mdImages->Cur().id, 2);
  EXPECT_EQ(FooterText(0), "letter.bmp");
  EXPECT_NEAR(double(View->PageWidth), 300 / 96.0 * 25.4, 1e-6);
  // A crop edit now goes to the BMP.
  QTest::mouseClick(View->viewport(), Qt::LeftButton, Qt::NoModifier,
                    View->LogicalToDevice(70, 125));
  EXPECT_TRUE(Page(2).BorderChange);
  EXPECT_FALSE(Page(1).BorderChange);
}

TEST_F(GalleryWithViewerTest, DeletingEveryPageClearsTheViewsAndTheFooter) {
  Click(0);
  ASSERT_EQ(View->ObjectCount(), 1);
  ASSERT_EQ(FooterText(0), "picture.png");
  ASSERT_FALSE(FooterText(1).isEmpty());
  Select({0, 1, 2});
  Answers.Answer = mrYes;
  Form->acnImageDelete->trigger();  // then the Clear question, answered No here
  EXPECT_EQ(Clears, 1);
  EXPECT_EQ(Head->mdImages->RecordCount(), 0);
  EXPECT_EQ(View->ObjectCount(), 0);  // no frame left to drag
  EXPECT_FALSE(View->ShowBorder);
  const QImage shown = View->DisplayPart(QRect(QPoint(0, 0), View->DisplaySize()));
  QImage white(shown.size(), shown.format());
  white.fill(Qt::white);
  EXPECT_EQ(shown, white);
  for (int panel = 0; panel < 4; ++panel) EXPECT_EQ(FooterText(panel), "") << panel;
  WaitForPreview();  // the preview timer finds nothing to show
  EXPECT_EQ(View->ObjectCount(), 0);
}

TEST_F(GalleryOpsTest, AClickOnATabSwitchesTableToolsAndList) {
  ImportTestPages(2);
  AddTestResultPages(2);
  QTabBar* tabs = Main->tcPanel;
  ASSERT_EQ(tabs->currentIndex(), 0);
  WaitForPreview();  // the import's preview is over
  Probe.Tabs.clear();
  Probe.Shows.clear();

  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(Head->dsImages->DataSet, Head->mdAssembly);
  EXPECT_EQ(Probe.Tabs,
            QStringList({"THideImageTools guard 1", "TImageGallery_RefreImage guard 1"}));
  EXPECT_EQ(WV->Guard, 0);
  EXPECT_FALSE(Form->tbImageGallery->isEnabled());
  EXPECT_FALSE(Form->tbImageGalleryShowMode->isEnabled());
  EXPECT_TRUE(Form->ListViewAssembly->isVisible());
  EXPECT_FALSE(List->isVisible());
  EXPECT_TRUE(Form->tmrUpdatePreview->isActive());  // the refresh restarts the page preview
  WaitForPreview();
  EXPECT_EQ(Probe.Shows, QList<int>({1}));  // one redraw, under the guard
  EXPECT_EQ(WV->Guard, 0);

  Probe.Tabs.clear();
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
  EXPECT_EQ(Head->dsImages->DataSet, Head->mdImages);
  EXPECT_EQ(Probe.Tabs,
            QStringList({"TShowImageTools guard 1", "TImageGallery_RefreImage guard 1"}));
  EXPECT_EQ(WV->Guard, 0);
  EXPECT_TRUE(Form->tbImageGallery->isEnabled());
  EXPECT_TRUE(List->isVisible());
  EXPECT_FALSE(Form->ListViewAssembly->isVisible());
}

TEST_F(GalleryOpsTest, ImageSettingsStoreTheDialogsValuesOnlyWhenConfirmed) {
  // With no pages nothing happens, and no record is added.
  int shown = 0;
  Form->ShowImageSettings = [&] {
    ++shown;
    WV->CurBrightness = 0;
    return int(mrOk);
  };
  Form->acnImageOptionExecute();
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(Head->mdImages->RecordCount(), 0);

  ImportTestPages(2);
  Form->tmrUpdatePreviewTimer();  // the import's selection is on show
  struct TCase {
    int Result;
    int Brightness, Contrast;
    QString Option;
  };
  const TCase cases[] = {{mrOk, 0, 0, "0"}, {mrOk, 0, 5, "1"}, {mrCancel, 7, 7, "1"}};
  for (const TCase& c : cases) {
    Form->ShowImageSettings = [&] {
      // The dialog changes the work value's values, as the settings dialog does.
      WV->SetBrightness(c.Brightness);
      WV->SetContrast(c.Contrast);
      return c.Result;
    };
    Probe.Shows.clear();
    Form->acnImageOptionExecute();
    EXPECT_EQ(Head->mdImages->Cur().imgOption, c.Option);
    EXPECT_EQ(Probe.Shows, QList<int>({1}));
  }
  // Unset, the hook shows nothing and the page is still redrawn.
  Form->ShowImageSettings = nullptr;
  Probe.Shows.clear();
  Form->acnImageOptionExecute();
  EXPECT_EQ(Probe.Shows.size(), 1);
  // A double click opens it while the page table is shown.
  Form->ShowImageSettings = [&] {
    ++shown;
    return int(mrCancel);
  };
  Form->ListView1DblClick();
  EXPECT_EQ(shown, 1);
  Head->dsImages->DataSet = Head->mdAssembly;
  Form->ListView1DblClick();
  EXPECT_EQ(shown, 1);
}

TEST_F(GalleryOpsTest, PressAndDoubleClickOnTheListReachTheirHandlers) {
  ImportTestPages(3);
  List->scrollToTop();
  // A press on an unselected item collects it alone, after the list has selected it.
  QTest::mousePress(List->viewport(), Qt::LeftButton, Qt::NoModifier, ItemPoint(1));
  QTest::mouseRelease(List->viewport(), Qt::LeftButton, Qt::NoModifier, ItemPoint(1));
  EXPECT_EQ(Form->MovedItems, QStringList({"1"}));
  EXPECT_EQ(Form->DropIndex, 1);
  // A press on one of several selected items collects the whole selection.
  Select({0, 2});
  QTest::mousePress(List->viewport(), Qt::LeftButton, Qt::NoModifier, ItemPoint(2));
  EXPECT_EQ(Form->MovedItems, QStringList({"0", "2"}));
  QTest::mouseRelease(List->viewport(), Qt::LeftButton, Qt::NoModifier, ItemPoint(2));
  int shown = 0;
  Form->ShowImageSettings = [&] {
    ++shown;
    return int(mrCancel);
  };
  QTest::mouseDClick(List->viewport(), Qt::LeftButton, Qt::NoModifier, ItemPoint(0));
  EXPECT_EQ(shown, 1);
}

}  // namespace
