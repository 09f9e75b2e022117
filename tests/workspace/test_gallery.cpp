#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "GalleryPages.h"
#include "ProgramTest.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "TestWait.h"
#include "dmHead.h"
#include "frmMain.h"
#include "imagegalleryf.h"
#include "uCommands.h"
#include "uDictionary.h"

namespace {

// What the viewer and the footer would be told, with the current records and the guard then.
struct TSeen {
  QString Command;
  int PageId;
  int ResultId;
  int Guard;
};

class TProbe : public TProbeModule {
 public:
  void HandleCommand(TCustomCommand* cmd) override {
    QString name;
    if (IsCommand<TImageViewer_ShowCurImage>(cmd)) name = "show";
    if (IsCommand<TFooterWindow_Refresh>(cmd)) name = "footer";
    if (name.isEmpty()) return;
    const auto current = [](const auto* table) {
      return table->RecordCount() ? table->Cur().id : 0;
    };
    Seen.push_back({name, current(DataModHead->mdImages), current(DataModHead->mdAssembly),
                    DataModHead->WorkValue->Guard});
  }
  std::vector<TSeen> Seen;
};

class GalleryTest : public ProgramTest {
 protected:
  void SetUp() override {
    Start(ModuleSteps({ModuleClass<TImageGalleryAppModule>()}), MainWindow, {&Probe});
    Panel = Main->pnlLeft;
    Module = AppModule<TImageGalleryAppModule>(0);
    Form = Module->GalleryForm;
    List = Form->ListView1;
    Main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main));
  }

  QStringList Captions(const QListWidget* list) const {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  QStringList SelectedCaptions(const QListWidget* list) const {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected()) out << list->item(i)->text();
    return out;
  }
  int ImageIndex(int row) const { return List->item(row)->data(GalleryImageIndexRole).toInt(); }
  // A release of the left button at this client point of the page list.
  void ReleaseAt(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(List->viewport(), button, Qt::NoModifier, QPoint(x, y));
  }
  // Waits until the preview timers are idle and then a little longer.
  void SettlePreview() {
    EXPECT_TRUE(WaitForTimers({Form->tmrUpdatePreview, Form->tmrUpdatePreviewAssebly}));
    QTest::qWait(20);
  }
  QStringList SeenCommands() const {
    QStringList out;
    for (const TSeen& s : Probe.Seen) out << s.Command;
    return out;
  }
  // Exactly one refresh of viewer and footer, both told under the guard with this record
  // current (field: the page or the result id), and the guard low again afterwards.
  void ExpectOneRefresh(int TSeen::*field, int id) {
    ASSERT_EQ(SeenCommands(), QStringList({"show", "footer"}));
    for (const TSeen& s : Probe.Seen) {
      EXPECT_EQ(s.*field, id) << s.Command.toStdString();
      EXPECT_EQ(s.Guard, 1) << s.Command.toStdString();
    }
    EXPECT_EQ(WV->Guard, 0);
    Probe.Seen.clear();
  }
  QColor PixelAt(int x, int y) { return List->viewport()->grab().toImage().pixelColor(x, y); }

  TTestHome Home;
  TProbe Probe;
  QWidget* Panel = nullptr;
  TImageGalleryAppModule* Module = nullptr;
  TfrmImageGallery* Form = nullptr;
  TGalleryListView* List = nullptr;
};

const QColor Highlight(61, 174, 233);
const QColor Grey(0xC0, 0xC0, 0xC0);

}  // namespace

TEST_F(GalleryTest, ModuleDocksItsFormAndStartsWithEmptyListsAndStoppedTimers) {
  EXPECT_EQ(ImageGalleryAppModule, Module);
  EXPECT_EQ(Module->ModuleName(), "ImageGallery");
  EXPECT_EQ(Form->parentWidget(), Panel);
  EXPECT_EQ(Form->objectName(), "frmImageGallery");
  EXPECT_EQ(List->count(), 0);
  EXPECT_EQ(Form->ListViewAssembly->count(), 0);
  EXPECT_TRUE(List->isVisible());
  EXPECT_FALSE(Form->ListViewAssembly->isVisible());
  EXPECT_FALSE(Form->tmrUpdatePreview->isActive());
  EXPECT_FALSE(Form->tmrUpdatePreviewAssebly->isActive());
  for (const char* hidden : {"btnSaveOneImage", "btnClipBoard", "ToolButton11"})
    EXPECT_FALSE(Form->findChild<QToolButton*>(hidden)->isVisible()) << hidden;
  for (const char* shown : {"btnUP", "btnDOWN", "btnRotate", "btnRotateRight", "btnRotate180",
                            "btnOption", "btnDelete", "btnCheckAll", "btnUnCheckAll"})
    EXPECT_TRUE(Form->findChild<QToolButton*>(shown)->isVisible()) << shown;
}

// Pages appended later keep their ids and thumbnails, whether or not an earlier item has gone
// (the way the page delete removes a record and its item but leaves the thumbnail slot).
TEST_F(GalleryTest, NewPageAfterAnImportGetsTheNextIdAndIsTheOnlySelectedItem) {
  for (bool deleteSecond : {false, true}) {
    SCOPED_TRACE(deleteSecond ? "second page deleted" : "nothing deleted");
    Broadcast<TImageen_ClearImageGalery>();
    Head->mdImages->Close();
    EXPECT_EQ(ImportTestPages(3), 3);
    EXPECT_EQ(Captions(List), QStringList({"1", "2", "3"}));
    EXPECT_EQ(SelectedCaptions(List), QStringList({"3"}));
    if (deleteSecond) {
      ASSERT_TRUE(Head->mdImages->LocateId(2));
      Head->mdImages->Delete();
      delete List->takeItem(1);
    }
    List->item(0)->setSelected(true);  // a multi-selection before the import
    ImportTestPages(1);
    const QStringList expected =
        deleteSecond ? QStringList({"1", "3", "4"}) : QStringList({"1", "2", "3", "4"});
    EXPECT_EQ(Captions(List), expected);
    const int last = List->count() - 1;
    EXPECT_EQ(ImageIndex(last), 3);
    EXPECT_TRUE(List->Checked(last));
    EXPECT_EQ(SelectedCaptions(List), QStringList({"4"}));
    EXPECT_EQ(List->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(Head->imgLST->Count(), 4);
    for (int i = 0; i < List->count(); ++i)
      EXPECT_EQ(ImageIndex(i), List->item(i)->text().toInt() - 1);
  }
}

TEST_F(GalleryTest, ClearingRestartsIdsAndEmptiesThumbnails) {
  ImportTestPages(3);
  AddTestResultPages(2);
  Broadcast<TImageen_ClearImageGalery>();
  Broadcast<TImageen_ClearImageAssembly>();
  EXPECT_EQ(List->count(), 0);
  EXPECT_EQ(Form->ListViewAssembly->count(), 0);
  EXPECT_EQ(Head->imgLST->Count(), 0);
  EXPECT_EQ(Head->imgAssembly->Count(), 0);
  EXPECT_EQ(WV->ImageCounter, 0);
  EXPECT_EQ(WV->AssemblyCounter, 0);
  Head->mdImages->Close();
  ImportTestPages(1);
  EXPECT_EQ(Captions(List), QStringList({"1"}));
  EXPECT_EQ(ImageIndex(0), 0);
  // Commands that find an empty list do nothing.
  Broadcast<TImageen_ClearImageGalery>();
  WV->ImageCounter = 7;
  Broadcast<TSelectItemGlobalCounter>();
  Broadcast<TImageGalleryCountSelectImage>();
  EXPECT_TRUE(WV->SelectedIds.isEmpty());
}

TEST_F(GalleryTest, ItemsLieOneARowWithTheTickBoxPitch) {
  ImportTestPages(8);
  for (int scroll : {0, 333}) {
    List->verticalScrollBar()->setValue(scroll);
    ASSERT_EQ(List->ScrollPos(), scroll);
    for (int i = 0; i < List->count(); ++i) {
      const QRect r = List->visualItemRect(List->item(i));
      EXPECT_EQ(r.top() + scroll, i * TGalleryListView::RowPitch) << "item " << i;
      EXPECT_EQ(r.height(), TGalleryListView::RowPitch);
      EXPECT_EQ(r.left(), 0);
    }
  }
}

TEST_F(GalleryTest, AReleaseInsideATickBoxTogglesItAndOneOnItsBordersDoesNot) {
  ImportTestPages(4);
  ASSERT_TRUE(List->Checked(2));
  struct TCase {
    int X, Y;
    bool Toggles;
    Qt::MouseButton Button = Qt::LeftButton;
  };
  // Row 2 covers client rows 420 to 629 at scroll position 0.
  const TCase cases[] = {
      {12, 432, true},
      {1, 421, true},
      {24, 444, true},                   // inside
      {12, 432, true, Qt::RightButton},  // whatever the button
      {0, 432, false},
      {25, 432, false},  // left and right border
      {12, 420, false},
      {12, 445, false},
      {12, 500, false},  // top line, 25 and more below
  };
  for (const TCase& c : cases) {
    const bool before = List->Checked(2);
    ReleaseAt(c.X, c.Y, c.Button);
    EXPECT_EQ(List->Checked(2) != before, c.Toggles) << "release at " << c.X << "," << c.Y;
    if (c.Toggles) {
      EXPECT_EQ(Form->LastToggledIndex, 2);
    }
  }
  EXPECT_TRUE(List->Checked(0) && List->Checked(1) && List->Checked(3));

  // The same box of a scrolled list: content row 432 lies at client row 432 - P.
  List->verticalScrollBar()->setValue(100);
  ASSERT_EQ(List->ScrollPos(), 100);
  const bool before = List->Checked(2);
  ReleaseAt(12, 332);
  EXPECT_NE(List->Checked(2), before);
  ReleaseAt(12, 320);  // the top line of row 2
  EXPECT_NE(List->Checked(2), before);
}

TEST_F(GalleryTest, TickBoxesAreDrawnWithTheirGeometryAndColours) {
  ImportTestPages(3);
  Form->btnUnCheckAll->click();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(List->Checked(i));
  QApplication::processEvents();
  // Before any toggle the first box carries the highlight pen although it is not ticked.
  EXPECT_EQ(PixelAt(5, 5), Highlight);
  EXPECT_EQ(PixelAt(24, 24), Highlight);
  EXPECT_EQ(PixelAt(15, 15), QColor(Qt::white));
  EXPECT_EQ(PixelAt(5, 215), Grey);
  EXPECT_EQ(PixelAt(24, 234), Grey);
  EXPECT_EQ(PixelAt(15, 225), QColor(Qt::white));

  ReleaseAt(12, 432);  // ticks row 2
  QApplication::processEvents();
  const QImage shot = List->viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(5, 425), Highlight);          // frame
  EXPECT_EQ(shot.pixelColor(24, 444), Highlight);         // frame, far corner
  EXPECT_EQ(shot.pixelColor(7, 427), QColor(Qt::white));  // gap between frame and mark
  EXPECT_EQ(shot.pixelColor(8, 428), Highlight);          // mark
  EXPECT_EQ(shot.pixelColor(21, 441), Highlight);         // mark, far corner
  EXPECT_EQ(shot.pixelColor(22, 442), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(5, 5), Grey);  // row 0 is no longer the last toggled one
  EXPECT_EQ(shot.pixelColor(4, 425), shot.pixelColor(4, 300));  // nothing outside the box

  Form->btnCheckAll->click();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(List->Checked(i));
  QApplication::processEvents();
  EXPECT_EQ(PixelAt(15, 225), Highlight);
}

TEST_F(GalleryTest, TickedItemsOfAReorderedListGiveTheirIdsInListOrder) {
  ImportTestPages(3);
  // Order 3, 1, 2 as the move operations would leave it.
  QListWidgetItem* three = List->takeItem(2);
  List->insertItem(0, three);
  ASSERT_EQ(Captions(List), QStringList({"3", "1", "2"}));
  ReleaseAt(12, 210 + 12);  // unticks item 1, now at position 1
  Broadcast<TImageGalleryCountSelectImage>();
  EXPECT_EQ(WV->SelectedIds, QStringList({"3", "2"}));
  Form->btnUnCheckAll->click();
  Broadcast<TImageGalleryCountSelectImage>();
  EXPECT_TRUE(WV->SelectedIds.isEmpty());
}

TEST_F(GalleryTest, ABurstOfSelectionsGivesOneRefreshOfTheLastSelectedPage) {
  ImportTestPages(5);
  SettlePreview();
  Probe.Seen.clear();
  EXPECT_EQ(Form->tmrUpdatePreview->interval(), 75);
  EXPECT_TRUE(Form->tmrUpdatePreview->isSingleShot());

  WV->ImageCounter = 1;  // select page 1, then walk down with the arrow key
  Broadcast<TSelectItemGlobalCounter>();
  WV->ImageCounter = 5;
  for (int i = 0; i < 3; ++i) Broadcast<TImageen_VK_DOWN>();
  EXPECT_TRUE(Probe.Seen.empty());  // nothing before the timer fires
  EXPECT_TRUE(Form->tmrUpdatePreview->isActive());
  SettlePreview();
  ExpectOneRefresh(&TSeen::PageId, 4);

  // Two selected items: the page on show stays.
  List->item(1)->setSelected(true);
  ASSERT_EQ(List->SelectedCount(), 2);
  SettlePreview();
  QTest::qWait(100);
  EXPECT_TRUE(Probe.Seen.empty());
  EXPECT_EQ(Head->mdImages->Cur().id, 4);

  // One of them selected alone is shown.
  TfrmImageGallery::SelectItemAlone(List, 1);
  SettlePreview();
  ExpectOneRefresh(&TSeen::PageId, 2);

  // While items are being moved the preview leaves the page, and the guard ends low.
  Form->MoveInProgress = true;
  TfrmImageGallery::SelectItemAlone(List, 0);
  SettlePreview();
  EXPECT_TRUE(Probe.Seen.empty());
  EXPECT_EQ(Head->mdImages->Cur().id, 2);
  EXPECT_EQ(WV->Guard, 0);
  Form->MoveInProgress = false;

  // The main window's tab switch restarts the page list's timer.
  Broadcast<TImageGallery_RefreImage>();
  SettlePreview();
  ExpectOneRefresh(&TSeen::PageId, 1);
}

TEST_F(GalleryTest, TheResultListShowsItsSelectedPageUnderTheGuard) {
  ImportTestPages(2);
  AddTestResultPages(3);
  SendMainMessage(UM_SHOW_GALLERY_PAGE, 1);  // as the assembly does at its end
  EXPECT_TRUE(Form->ListViewAssembly->isVisible());
  EXPECT_FALSE(List->isVisible());
  EXPECT_FALSE(Form->tbImageGallery->isEnabled());
  EXPECT_FALSE(Form->tbImageGalleryShowMode->isEnabled());
  EXPECT_EQ(SelectedCaptions(Form->ListViewAssembly), QStringList({"3"}));
  SettlePreview();
  Probe.Seen.clear();

  TfrmImageGallery::SelectItemAlone(Form->ListViewAssembly, 0);
  EXPECT_TRUE(Form->tmrUpdatePreviewAssebly->isActive());
  EXPECT_FALSE(Form->tmrUpdatePreview->isActive());
  SettlePreview();
  ExpectOneRefresh(&TSeen::ResultId, 1);

  SendMainMessage(UM_SHOW_GALLERY_PAGE, 0);
  EXPECT_FALSE(Form->ListViewAssembly->isVisible());
  EXPECT_TRUE(List->isVisible());
  EXPECT_TRUE(Form->tbImageGallery->isEnabled());
  EXPECT_TRUE(Form->tbImageGalleryShowMode->isEnabled());
}

TEST_F(GalleryTest, ArrowCommandsMoveTheSelectionOfTheShownList) {
  ImportTestPages(6);
  AddTestResultPages(2);
  List->clearSelection();
  Form->SelectByArrowKey(Qt::Key_Up);  // no selection: Up has no item above to go to
  EXPECT_TRUE(SelectedCaptions(List).isEmpty());
  Form->SelectByArrowKey(Qt::Key_Down);  // no selection: Down starts at the first item
  EXPECT_EQ(SelectedCaptions(List), QStringList({"1"}));
  Broadcast<TImageen_VK_UP>();  // at the first item: nothing
  EXPECT_EQ(SelectedCaptions(List), QStringList({"1"}));
  for (int i = 0; i < 5; ++i) Broadcast<TImageen_VK_DOWN>();
  EXPECT_EQ(SelectedCaptions(List), QStringList({"6"}));
  // The newly selected item is scrolled fully into view.
  EXPECT_TRUE(List->viewport()->rect().contains(List->visualItemRect(List->item(5))));
  Broadcast<TImageen_VK_DOWN>();  // at the last item: nothing
  EXPECT_EQ(SelectedCaptions(List), QStringList({"6"}));
  Broadcast<TImageen_VK_UP>();
  EXPECT_EQ(SelectedCaptions(List), QStringList({"5"}));

  // From a multi-selection the step starts at the current item and leaves it alone.
  List->setCurrentRow(2, QItemSelectionModel::Select);
  ASSERT_EQ(List->SelectedCount(), 2);
  Broadcast<TImageen_VK_UP>();
  EXPECT_EQ(SelectedCaptions(List), QStringList({"2"}));

  // With the result pages shown the keys work on the result list.
  Head->dsImages->DataSet = Head->mdAssembly;
  Broadcast<TImageen_VK_UP>();
  EXPECT_EQ(SelectedCaptions(Form->ListViewAssembly), QStringList({"1"}));
  EXPECT_EQ(SelectedCaptions(List), QStringList({"2"}));
  // With no table shown (a bulk edit running) they do nothing.
  Head->dsImages->DataSet = nullptr;
  Broadcast<TImageen_VK_DOWN>();
  EXPECT_EQ(SelectedCaptions(Form->ListViewAssembly), QStringList({"1"}));

  // A key press in the list moves the selection once: the list leaves the arrow keys to the
  // main window's key hook.
  Head->dsImages->DataSet = Head->mdImages;
  QTest::keyClick(List, Qt::Key_Down);
  EXPECT_EQ(SelectedCaptions(List), QStringList({"3"}));
}

TEST_F(GalleryTest, LanguageChangeSetsTheHintsFromTheDictionary) {
  UiDictionary->SetValue("imgToUp", "Nach oben");
  UiDictionary->SetValue("btnTurnToLeft", "Links drehen");
  UiDictionary->SetValue("btnCheckAll", "Alle");
  Broadcast<TChangeLanguage>();
  EXPECT_EQ(Form->btnUP->toolTip(), "Nach oben");
  EXPECT_EQ(Form->btnRotate->toolTip(), "Links drehen");
  EXPECT_EQ(Form->btnRotate->text(), "Links drehen");
  EXPECT_EQ(Form->btnCheckAll->toolTip(), "Alle");
}

// Thirty pages, all ticked, scroll pixel by pixel. With SKALO_GALLERY_SHOT set, the main window
// is saved there as a PNG (under a real X server, as the screen shows it).
TEST_F(GalleryTest, ThirtyPagesShowTickedThumbnailsAndScrollByPixels) {
  ImportTestPages(30);
  QStringList order;
  for (int id = 1; id <= 30; ++id) order << QString::number(id);
  EXPECT_EQ(Captions(List), order);  // import order, not sorted as text
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(List->Checked(i));
  EXPECT_EQ(SelectedCaptions(List), QStringList({"30"}));
  QScrollBar* bar = List->verticalScrollBar();
  EXPECT_EQ(bar->maximum(), 30 * TGalleryListView::RowPitch - List->viewport()->height());
  // One wheel notch moves the list by less than a row.
  QWheelEvent wheel(QPointF(100, 100), List->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(List->viewport(), &wheel);
  EXPECT_GT(bar->value(), 0);
  EXPECT_LT(bar->value(), TGalleryListView::RowPitch);
  bar->setValue(bar->maximum());  // the selected last page
  if (const QByteArray path = qgetenv("SKALO_GALLERY_SHOT"); !path.isEmpty()) {
    QApplication::processEvents();
    QPixmap shot = Main->grab();
    if (QGuiApplication::platformName() == "xcb") {
      QTest::qWait(200);
      shot = Main->screen()->grabWindow(Main->winId());
    }
    EXPECT_TRUE(shot.save(QString::fromLocal8Bit(path)));
  }
}
