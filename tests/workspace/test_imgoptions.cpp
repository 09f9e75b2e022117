// The image settings dialog: its controls and texts, the set-up from the current page, the track
// bars and spin edits in step, the default marks and test, the frame kept across zoom changes,
// apply to all, OK and Cancel, opened through the gallery's button and double click.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <array>
#include <functional>

#include "GalleryPages.h"
#include "ImageContaner.h"
#include "ImgOptionsF.h"
#include "ProgramTest.h"
#include "SetCropForAll.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "TestWait.h"
#include "dmHead.h"
#include "frmMain.h"
#include "imagegalleryf.h"
#include "imageviewerf.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uDictionary.h"
#include "uSettingsList.h"

namespace {

constexpr int PageW = 794, PageH = 1123;  // A4 at 96 dpi

// Notes each redraw of the page on show: whether a dialog was on show at the time.
class TRedrawLog : public TProbeModule {
 public:
  void HandleCommand(TCustomCommand* cmd) override {
    if (IsCommand<TImageViewer_ShowCurImage>(cmd))
      Redraws << (QApplication::activeModalWidget() ? "with the dialog open" : "with no dialog");
  }
  QStringList Redraws;
};

class ImgOptionsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(ScreenPixelsPerInch(), 96);
    Start(
        ModuleSteps({ModuleClass<TImageGalleryAppModule>(), ModuleClass<TImageViewerAppModule>()}),
        MainWindow, {&Log});
    Gallery = AppModule<TImageGalleryAppModule>(0)->GalleryForm;
    Viewer = AppModule<TImageViewerAppModule>(1);
    Main->resize(1200, 900);
    Main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main));
    WV->SetAsDefault = 1;  // as at every start
    InstallImgOptionsDialog();
    ASSERT_TRUE(Gallery->ShowImageSettings);
    ASSERT_TRUE(Dir.isValid());
  }

  // Imports `count` pages, each a real PNG file: a grey ramp from left to right, so that a
  // change of brightness or contrast shows in the preview. The last page is current.
  void ImportPages(int count) {
    ImportTestPages(count);
    TImagesTable* t = Head->mdImages;
    const int current = t->Cur().id;
    for (int id = 1; id <= count; ++id) {
      QImage image(PageW, PageH, QImage::Format_RGB32);
      for (int x = 0; x < PageW; ++x) {
        const int v = 40 + x * 170 / PageW + id * 5;
        for (int y = 0; y < PageH; ++y) image.setPixel(x, y, qRgb(v, v, v));
      }
      const QString path = Dir.filePath(QString("page%1.png").arg(id));
      ASSERT_TRUE(image.save(path));
      ASSERT_TRUE(t->LocateId(id));
      t->Edit();
      TImageRecord& r = t->Buf();
      r.image_path = path;
      r.img_width = PageW;
      r.img_height = PageH;
      r.img_dpi = 96;
      r.pos_x = 10;
      r.pos_y = 20;
      r.pos1_x = 200;
      r.pos1_y = 280;
      t->Post();
    }
    t->LocateId(current);
  }
  // Selects the page's item alone, as a click does; its preview is still pending.
  void SelectPage(int id) { Gallery->SelectItemById(Gallery->ListView1, id); }
  TImageRecord Page(int id) const {
    for (const TImageRecord& r : Head->mdImages->Records())
      if (r.id == id) return r;
    return {};
  }
  // Runs `act` on the next image settings dialog once it is on show; a dialog that `act` left
  // open is then cancelled, so a failed expectation never leaves the test waiting.
  void Answer(std::function<void(TfrmImgOptions*)> act) {
    WhenModal<TfrmImgOptions>([this, act](TfrmImgOptions* d) {
      ++Opened;
      FoundByName = Application && Application->FindComponent("frmImgOptions") == d;
      Seen = d;
      try {
        act(d);
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      if (d->isVisible()) d->reject();
    });
  }
  // Opens the dialog through the gallery's image settings action.
  void Open(std::function<void(TfrmImgOptions*)> act) {
    Answer(std::move(act));
    Gallery->acnImageOptionExecute();
  }
  static void ChooseZoom(TfrmImgOptions* d, const char* text) {
    d->imgOptScale->setCurrentIndex(d->imgOptScale->findText(text));
  }
  static TMMPoint Corner(int i) {
    TMMPoint c;
    ImgOptionsView->CurrentObject->GetCorner(i, c);
    return c;
  }

  TTestHome Home;
  TRecordingDialogs Answers;
  TRedrawLog Log;
  QTemporaryDir Dir;
  TfrmImageGallery* Gallery = nullptr;
  TImageViewerAppModule* Viewer = nullptr;
  int Opened = 0;
  bool FoundByName = false;
  QPointer<TfrmImgOptions> Seen;
};

TEST_F(ImgOptionsTest, ControlsAndTextsOfTheForm) {
  ImportPages(1);
  TfrmImgOptions d;
  EXPECT_EQ(d.objectName(), "frmImgOptions");
  EXPECT_EQ(d.size(), QSize(756, 578));
  EXPECT_EQ(d.windowTitle(), "Image options");
  EXPECT_EQ(d.gbBright->title(), "Brightness:");
  EXPECT_EQ(d.gbContrast->title(), "Contrast:");
  EXPECT_EQ(d.btnDefault->text(), "Restore Defaults");
  EXPECT_EQ(d.btnCancel->text(), " Cancel");
  EXPECT_EQ(d.btnOK->text(), "OK");
  EXPECT_EQ(d.pnlScale->text(), "Scale: ");
  EXPECT_EQ(d.btnSetForAll->text(), "Apply to all");
  EXPECT_EQ(d.cbSetAsDefault->text(), "Set as default");
  EXPECT_EQ(d.btnNewSource->toolTip(), "Edited Image");
  EXPECT_EQ(d.btnSource->toolTip(), "Source Image");
  EXPECT_EQ(d.btnSource12->toolTip(), "Source Image/Edited Image");
  EXPECT_EQ(d.btnSource21->toolTip(), "Edited Image/Source Image");
  EXPECT_EQ(d.tbShowOnlyImage->toolTip(), "Show image only");
  EXPECT_TRUE(d.tbShowOnlyImage->isCheckable());
  EXPECT_EQ(d.pnlImgOptRight->width(), 220);
  EXPECT_EQ(d.pnlScale->width(), 79);
  EXPECT_TRUE(d.pnlScale->alignment() & Qt::AlignRight);
  EXPECT_EQ(d.imgOptScale->width(), 120);
  QStringList zooms;
  for (int i = 0; i < d.imgOptScale->count(); ++i) zooms << d.imgOptScale->itemText(i);
  EXPECT_EQ(zooms, QStringList({"10%", "25%", "50%", "75%", "100%", "200%", "400%"}));
  for (TTrackBar* bar : {d.tbBrightness, d.tbContrast}) {
    EXPECT_EQ(bar->minimum(), -100);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->tickInterval(), 100);
  }
  for (const char* name : {"ToolBar1",     "btnSource",      "btnSource21",
                           "btnSource12",  "btnNewSource",   "tbShowOnlyImage",
                           "pnlScale",     "imgOptScale",    "pnlImgOptRight",
                           "gbBright",     "tbBrightness",   "seB",
                           "gbContrast",   "tbContrast",     "seC",
                           "btnSetForAll", "cbSetAsDefault", "btnDefault",
                           "btnOK",        "btnCancel",      "pnl"})
    EXPECT_NE(d.findChild<QWidget*>(name), nullptr) << name;
  // The page view lies in pnl and goes with the dialog.
  ASSERT_NE(ImgOptionsView, nullptr);
  EXPECT_EQ(ImgOptionsView->parentWidget(), d.pnl);
}

// A translated hint that looks like markup shows in a preview button's tool tip as it was
// written, in the dialog as in the viewer (one helper makes both tool bars' buttons).
TEST_F(ImgOptionsTest, PreviewButtonsShowMarkupInTheirToolTipsAsTypedText) {
  ImportPages(1);
  const QString markup = "<b>Source</b> & more";
  UiDictionary->SetValue("btnSource", markup);
  TfrmImgOptions d;
  const QString tip = d.btnSource->toolTip();
  ASSERT_TRUE(Qt::mightBeRichText(tip));  // a tip Qt renders as rich text
  QTextDocument shown;
  shown.setHtml(tip);
  EXPECT_EQ(shown.toPlainText(), markup);
}

TEST_F(ImgOptionsTest, SetUpTakesTheCurrentPage) {
  ImportPages(2);
  TImagesTable* t = Head->mdImages;
  t->LocateId(1);
  t->Edit();
  t->Buf().Rotate = 90;
  t->Buf().MultiIndex = 3;
  t->Buf().brightness = 25;
  t->Buf().contrast = -40;
  t->Post();
  WV->WmUse = true;  // the main viewer's watermark preview stays out of the dialog
  WV->Zoom = 60;     // no item of the list
  TfrmImgOptions d;
  TViewImageContaner* v = ImgOptionsView;
  EXPECT_EQ(d.imgOptScale->currentIndex(), -1);
  EXPECT_EQ(d.tbBrightness->value(), 25);
  EXPECT_EQ(d.seB->value(), 25);
  EXPECT_EQ(d.tbContrast->value(), -40);
  EXPECT_EQ(d.seC->value(), -40);
  EXPECT_EQ(v->Brightness, 25);
  EXPECT_EQ(v->Contrast, -40);
  EXPECT_EQ(v->FileName, Page(1).image_path);
  EXPECT_EQ(v->PageIndex, 3);
  EXPECT_EQ(v->Rotation, 90);
  EXPECT_FALSE(v->WatermarkOn);
  EXPECT_EQ(v->Margin, 0);
  EXPECT_TRUE(v->ShowBorder);
  EXPECT_EQ(v->Zoom, 60);
  // Turned by 90 degrees, the page lies on its side; the stored frame is placed as it is.
  EXPECT_NEAR(double(v->PageWidth), PageH / 96.0 * 25.4, 1e-9);
  ASSERT_NE(v->CurrentObject, nullptr);
  EXPECT_NEAR(double(Corner(0).X), 10, 1e-9);
  EXPECT_NEAR(double(Corner(2).Y), 280, 1e-9);
  EXPECT_NEAR(double(ImgOptionsFrame.BottomRight.X), 200, 1e-9);
}

TEST_F(ImgOptionsTest, DefaultMarksAndTheDefaultTest) {
  ImportPages(1);
  struct TCase {
    int Default, Start, End;
  };
  for (const TCase& c : {TCase{-30, -30, 0}, TCase{0, -2, 2}, TCase{40, 0, 40}}) {
    WV->DefaultBrightness = c.Default;
    WV->DefaultContrast = c.Default;
    TfrmImgOptions d;
    for (TTrackBar* bar : {d.tbBrightness, d.tbContrast}) {
      EXPECT_EQ(bar->SelStart(), c.Start) << c.Default;
      EXPECT_EQ(bar->SelEnd(), c.End) << c.Default;
    }
  }
  // Defaults -30 / 0 on a page at 0 / 0.
  WV->DefaultBrightness = -30;
  WV->DefaultContrast = 0;
  WV->SetAsDefault = 0;
  TfrmImgOptions d;
  EXPECT_FALSE(d.cbSetAsDefault->isChecked());
  d.tbBrightness->setValue(-30);
  EXPECT_TRUE(d.cbSetAsDefault->isChecked());
  d.tbContrast->setValue(4);
  EXPECT_FALSE(d.cbSetAsDefault->isChecked());
  d.tbContrast->setValue(0);
  EXPECT_TRUE(d.cbSetAsDefault->isChecked());
  d.tbBrightness->setValue(-29);
  EXPECT_FALSE(d.cbSetAsDefault->isChecked());
  // Restore Defaults puts both pairs on the defaults and ticks the box.
  WV->DefaultContrast = 12;
  d.btnDefault->click();
  EXPECT_EQ(d.tbBrightness->value(), -30);
  EXPECT_EQ(d.seB->value(), -30);
  EXPECT_EQ(d.tbContrast->value(), 12);
  EXPECT_EQ(d.seC->value(), 12);
  EXPECT_TRUE(d.cbSetAsDefault->isChecked());
}

TEST_F(ImgOptionsTest, TrackBarsAndSpinEditsKeepInStepAndRefreshThePreview) {
  ImportPages(1);
  TfrmImgOptions d;
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  TViewImageContaner* v = ImgOptionsView;
  ASSERT_EQ(v->SplitMode, 2);  // adjusted right half of the frame next to the unchanged left
  const QImage before = v->DisplayPart(QRect(QPoint(0, 0), v->DisplaySize()));
  auto shown = [v](int x, int y) { return v->DisplayPart(QRect(x, y, 1, 1)).pixel(0, 0); };
  const int y = v->MMToPixels(150);
  const int left = v->MMToPixels(40), right = v->MMToPixels(170);
  d.tbBrightness->setValue(60);
  EXPECT_EQ(d.seB->value(), 60);
  EXPECT_EQ(v->Brightness, 60);
  EXPECT_EQ(shown(left, y), before.pixel(left, y));
  EXPECT_EQ(qRed(shown(right, y)), qRed(before.pixel(right, y)) + 60);
  // A typed value goes to the track bar, which keeps it within -100..100.
  d.seB->selectAll();
  QTest::keyClicks(d.seB, "150");
  EXPECT_EQ(d.tbBrightness->value(), 100);
  EXPECT_EQ(d.seB->value(), 100);
  EXPECT_EQ(v->Brightness, 100);
  d.seC->setValue(-250);
  EXPECT_EQ(d.tbContrast->value(), -100);
  EXPECT_EQ(d.seC->value(), -100);
  EXPECT_EQ(v->Contrast, -100);
  // The split buttons and the show-only-image switch.
  struct TSplit {
    QToolButton* Button;
    int Mode;
  };
  for (const TSplit& s : {TSplit{d.btnSource, 1}, TSplit{d.btnSource21, 2},
                          TSplit{d.btnSource12, 3}, TSplit{d.btnNewSource, 4}}) {
    s.Button->click();
    EXPECT_EQ(v->SplitMode, s.Mode);
  }
  d.btnSource->click();
  EXPECT_EQ(shown(right, y), before.pixel(right, y));
  d.tbShowOnlyImage->click();
  EXPECT_TRUE(v->ShowOnlyImage);
  EXPECT_EQ(shown(2, 2), qRgb(255, 255, 255));
}

TEST_F(ImgOptionsTest, TheFrameIsKeptAcrossZoomChanges) {
  ImportPages(2);
  WV->Zoom = 25;
  TMMPoint dragged;
  Open([&](TfrmImgOptions* d) {
    TViewImageContaner* v = ImgOptionsView;
    // Before the frame is touched: the page's stored frame at the new zoom.
    ChooseZoom(d, "50%");
    EXPECT_EQ(v->Zoom, 50);
    EXPECT_NEAR(double(Corner(0).X), 10, 1e-9);
    EXPECT_NEAR(double(Corner(2).X), 200, 1e-9);
    EXPECT_NEAR(double(Corner(2).Y), 280, 1e-9);
    ChooseZoom(d, "25%");
    QApplication::processEvents();
    // Drag corner 2 up and to the left.
    QWidget* w = v->viewport();
    const QPoint from = v->LogicalToDevice(Corner(2).X, Corner(2).Y);
    const QPoint to = v->LogicalToDevice(150, 200);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
    dragged = Corner(2);
    EXPECT_NEAR(double(dragged.X), 150, 1.2);
    EXPECT_NEAR(double(dragged.Y), 200, 1.2);
    EXPECT_NEAR(double(ImgOptionsFrame.BottomRight.X), double(dragged.X), 1e-9);
    ChooseZoom(d, "100%");
    EXPECT_EQ(v->Zoom, 100);
    EXPECT_NEAR(double(Corner(2).X), double(dragged.X), 1e-9);
    EXPECT_NEAR(double(Corner(2).Y), double(dragged.Y), 1e-9);
    EXPECT_NEAR(double(Corner(0).X), 10, 1e-9);
    d->btnOK->click();
  });
  EXPECT_EQ(Opened, 1);
  const TImageRecord r = Page(2);
  EXPECT_NEAR(r.pos_x, 10, 1e-9);
  EXPECT_NEAR(r.pos_y, 20, 1e-9);
  EXPECT_NEAR(r.pos1_x, double(dragged.X), 1e-9);
  EXPECT_NEAR(r.pos1_y, double(dragged.Y), 1e-9);
  EXPECT_FALSE(r.no_otstup);
  EXPECT_FALSE(r.BorderChange);
  EXPECT_NEAR(Page(1).pos1_x, 200, 1e-9);
  EXPECT_EQ(WV->Zoom, 100);
}

TEST_F(ImgOptionsTest, OkStoresTheValuesAndTheDefaultsByTheBox) {
  ImportPages(2);
  WV->DefaultBrightness = 10;
  WV->DefaultContrast = 0;
  // Unticked: the defaults stay and the box starts unticked next time.
  Open([](TfrmImgOptions* d) {
    EXPECT_TRUE(d->cbSetAsDefault->isChecked());
    d->tbBrightness->setValue(20);
    EXPECT_FALSE(d->cbSetAsDefault->isChecked());
    d->btnOK->click();
  });
  EXPECT_TRUE(Seen.isNull());  // freed
  EXPECT_TRUE(FoundByName);
  EXPECT_EQ(Page(2).brightness, 20);
  EXPECT_EQ(Page(2).contrast, 0);
  EXPECT_EQ(Page(2).imgOption, "1");
  EXPECT_EQ(WV->DefaultBrightness, 10);
  EXPECT_EQ(WV->SetAsDefault, 0);
  SelectPage(1);  // a page at 0 / 0: no change event decides the box
  Open([](TfrmImgOptions* d) {
    EXPECT_FALSE(d->cbSetAsDefault->isChecked());
    d->cbSetAsDefault->setChecked(true);
    d->seC->setValue(-7);
    d->cbSetAsDefault->setChecked(true);
    d->btnOK->click();
  });
  EXPECT_EQ(WV->SetAsDefault, 1);
  EXPECT_EQ(WV->DefaultBrightness, 0);
  EXPECT_EQ(WV->DefaultContrast, -7);
  EXPECT_EQ(Page(1).contrast, -7);
  EXPECT_EQ(Page(2).contrast, 0);
  // Typing 150 stores 100.
  Open([](TfrmImgOptions* d) {
    d->seB->selectAll();
    QTest::keyClicks(d->seB, "150");
    d->btnOK->click();
  });
  EXPECT_EQ(Page(1).brightness, 100);
  EXPECT_EQ(Page(2).brightness, 20);
  EXPECT_EQ(WV->Guard, 0);
  EXPECT_EQ(Head->dsImages->DataSet, Head->mdImages);
}

TEST_F(ImgOptionsTest, CancelStoresNothing) {
  ImportPages(1);
  WV->DefaultBrightness = 5;
  const TImageRecord before = Page(1);
  Open([](TfrmImgOptions* d) {
    d->tbBrightness->setValue(44);
    d->tbContrast->setValue(-44);
    d->cbSetAsDefault->setChecked(true);
    ChooseZoom(d, "400%");
    d->btnCancel->click();
  });
  EXPECT_EQ(Opened, 1);
  const TImageRecord after = Page(1);
  EXPECT_EQ(after.brightness, before.brightness);
  EXPECT_EQ(after.contrast, before.contrast);
  EXPECT_EQ(after.imgOption, before.imgOption);
  EXPECT_EQ(after.pos1_x, before.pos1_x);
  EXPECT_EQ(WV->DefaultBrightness, 5);
  EXPECT_EQ(WV->SetAsDefault, 1);
  EXPECT_EQ(WV->Zoom, 50);
}

TEST_F(ImgOptionsTest, ApplyToAllWritesEveryPageAndKeepsTheDialogOpen) {
  ImportPages(3);
  SelectPage(2);
  Open([this](TfrmImgOptions* d) {
    d->btnSetForAll->click();
    EXPECT_TRUE(d->isVisible());
    for (const TImageRecord& r : Head->mdImages->Records()) {
      EXPECT_EQ(r.imgOption, "0") << r.id;
      EXPECT_EQ(r.brightness, 0) << r.id;
    }
    EXPECT_EQ(Head->mdImages->Cur().id, 2);
    EXPECT_EQ(WV->Guard, 0);
    EXPECT_EQ(Head->dsImages->DataSet, Head->mdImages);
    d->tbContrast->setValue(5);
    d->btnSetForAll->click();
    for (const TImageRecord& r : Head->mdImages->Records()) {
      EXPECT_EQ(r.imgOption, "1") << r.id;
      EXPECT_EQ(r.contrast, 5) << r.id;
    }
    d->btnCancel->click();
  });
  // Cancel keeps what apply to all has written.
  EXPECT_EQ(Page(1).contrast, 5);
  EXPECT_EQ(Page(3).imgOption, "1");
  EXPECT_EQ(Head->mdImages->Cur().id, 2);
}

TEST_F(ImgOptionsTest, AFailedTableOperationLowersTheGuardAndAttachesTheTable) {
  ImportPages(3);
  SelectPage(2);
  Open([this](TfrmImgOptions* d) {
    // A record left in edit mode makes every move of the cursor fail.
    Head->mdImages->Edit();
    d->tbBrightness->setValue(30);
    d->btnSetForAll->click();
    ASSERT_EQ(Answers.Errors.size(), 1);
    EXPECT_EQ(WV->Guard, 0);
    EXPECT_EQ(Head->dsImages->DataSet, Head->mdImages);
    EXPECT_EQ(Head->mdImages->State(), TDataSet::dsBrowse);
    EXPECT_EQ(Head->mdImages->Cur().id, 2);
    EXPECT_TRUE(d->isVisible());
    Head->mdImages->Edit();
    d->btnOK->click();
    EXPECT_EQ(Answers.Errors.size(), 2);
    EXPECT_EQ(WV->Guard, 0);
    EXPECT_EQ(Head->dsImages->DataSet, Head->mdImages);
    EXPECT_TRUE(d->isVisible());  // not closed as if it had been stored
    Head->mdImages->Cancel();
    d->btnOK->click();
    EXPECT_FALSE(d->isVisible());
  });
  EXPECT_EQ(Page(2).brightness, 30);
  EXPECT_EQ(Page(1).brightness, 0);
}

TEST_F(ImgOptionsTest, EnterInASpinEditLeavesTheDialogOpen) {
  ImportPages(1);
  Open([](TfrmImgOptions* d) {
    for (QSpinBox* edit : {d->seB, d->seC}) {
      for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        edit->selectAll();
        QTest::keyClicks(edit, "12");
        QTest::keyClick(edit, key);
        EXPECT_TRUE(d->isVisible()) << edit->objectName().toStdString() << " " << key;
        EXPECT_EQ(edit->value(), 12);
      }
    }
    EXPECT_EQ(d->tbBrightness->value(), 12);
    EXPECT_EQ(d->tbContrast->value(), 12);
  });
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(Page(1).brightness, 0);  // the dialog was cancelled, nothing stored
}

// Up and Down typed in a page dialog belong to the dialog: the gallery behind it keeps the page
// that the dialog was opened on, and OK writes that page only.
TEST_F(ImgOptionsTest, ArrowKeysInAPageDialogLeaveTheGalleryOnTheOpenedPage) {
  InstallSetCropForAllDialog();
  struct TReset {
    ~TReset() { CreateSetCropForAllDialog = nullptr; }
  } reset;
  ImportPages(3);
  enum TDialog { ImageSettings, CropForAll };
  struct Case {
    const char* name;
    TDialog dialog;
    const char* control;  // the control the key is typed in
    Qt::Key key;
    // Each page's brightness, contrast and left frame edge after OK.
    std::array<int, 3> brightness, contrast;
    std::array<double, 3> frameLeft;
  };
  const Case cases[] = {
      {"brightness spin edit",
       ImageSettings,
       "seB",
       Qt::Key_Down,
       {-1, 0, 0},
       {0, 0, 0},
       {10, 30, 50}},
      {"brightness track bar",
       ImageSettings,
       "tbBrightness",
       Qt::Key_Down,
       {-1, 0, 0},
       {0, 0, 0},
       {10, 30, 50}},
      {"contrast spin edit",
       ImageSettings,
       "seC",
       Qt::Key_Down,
       {0, 0, 0},
       {-1, 0, 0},
       {10, 30, 50}},
      // The opened page's frame is the template for every page.
      {"crop-for-all radio buttons",
       CropForAll,
       "rbSetCropForAll",
       Qt::Key_Down,
       {0, 0, 0},
       {0, 0, 0},
       {10, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int id = 1; id <= 3; ++id) {
      ASSERT_TRUE(Head->mdImages->LocateId(id));
      Head->mdImages->Edit();
      TImageRecord& r = Head->mdImages->Buf();
      r.brightness = r.contrast = 0;
      r.imgOption.clear();
      r.pos_x = 10 + 20 * (id - 1);
      r.BorderChange = false;
      Head->mdImages->Post();
    }
    SelectPage(1);
    ASSERT_TRUE(WaitForTimers({Gallery->tmrUpdatePreview}));
    ASSERT_EQ(Head->mdImages->Cur().id, 1);
    bool answered = false;
    WhenModal<QDialog>([&](QDialog* d) {
      answered = true;
      auto* control = d->findChild<QWidget*>(c.control);
      ASSERT_NE(control, nullptr);
      d->activateWindow();
      control->setFocus();
      QTest::keyClick(control, c.key);
      // Time for the gallery's preview, had it moved to another page.
      EXPECT_TRUE(WaitForTimers({Gallery->tmrUpdatePreview}));
      EXPECT_EQ(Head->mdImages->Cur().id, 1);
      const char* ok = c.dialog == ImageSettings ? "btnOK" : "btnfrmSetCropForAllOK";
      d->findChild<QPushButton*>(ok)->click();
    });
    if (c.dialog == ImageSettings)
      Gallery->acnImageOptionExecute();
    else
      Viewer->Form()->btnSetCropForAll->click();
    EXPECT_TRUE(answered);
    ASSERT_TRUE(WaitForTimers({Gallery->tmrUpdatePreview}));
    EXPECT_EQ(Head->mdImages->Cur().id, 1);
    for (int id = 1; id <= 3; ++id) {
      EXPECT_EQ(Page(id).brightness, c.brightness[id - 1]) << "page " << id;
      EXPECT_EQ(Page(id).contrast, c.contrast[id - 1]) << "page " << id;
      EXPECT_NEAR(Page(id).pos_x, c.frameLeft[id - 1], 1e-9) << "page " << id;
    }
  }
}

TEST_F(ImgOptionsTest, OkAfterAZoomChoiceSetsTheViewersZoomAndTheMenuCheck) {
  ImportPages(1);
  Open([this](TfrmImgOptions* d) {
    Log.Redraws.clear();
    EXPECT_EQ(d->imgOptScale->currentText(), "50%");
    ChooseZoom(d, "200%");
    d->btnOK->click();
  });
  EXPECT_EQ(WV->Zoom, 200);
  EXPECT_EQ(Viewer->PageView->Zoom, 200);
  QList<int> checked;
  for (int i = 0; i < Head->popSize->actions().size(); ++i)
    if (Head->popSize->actions().at(i)->isChecked()) checked << i;
  EXPECT_EQ(checked, QList<int>({5}));
  // From the dialog's opening on, the main viewer is redrawn once, after the dialog has closed.
  EXPECT_EQ(Log.Redraws, QStringList({"with no dialog"}));
  // A zoom that is not in the list selects no item, and OK leaves the zoom as it is.
  WV->Zoom = 60;
  Open([](TfrmImgOptions* d) {
    EXPECT_EQ(d->imgOptScale->currentIndex(), -1);
    d->btnOK->click();
  });
  EXPECT_EQ(WV->Zoom, 60);
  EXPECT_EQ(Viewer->PageView->Zoom, 60);
}

TEST_F(ImgOptionsTest, ADoubleClickOpensTheDialogOnTheClickedPage) {
  ImportPages(3);
  // The import's own selection has been previewed.
  ASSERT_TRUE(WaitForTimers({Gallery->tmrUpdatePreview, Gallery->tmrUpdatePreviewAssebly}));
  ASSERT_EQ(Head->mdImages->Cur().id, 3);
  TGalleryListView* list = Gallery->ListView1;
  list->scrollToTop();
  const QPoint first = list->visualItemRect(list->item(0)).center();
  QString shownFile;
  Answer([&](TfrmImgOptions* d) {
    shownFile = ImgOptionsView->FileName;
    d->tbBrightness->setValue(30);
    d->btnOK->click();
  });
  // The double click follows its first press well within the preview's 75 ms.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first);
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(shownFile, Page(1).image_path);
  EXPECT_EQ(Page(1).brightness, 30);
  EXPECT_EQ(Page(1).imgOption, "1");
  for (int id : {2, 3}) {
    EXPECT_EQ(Page(id).brightness, 0) << id;
    EXPECT_EQ(Page(id).imgOption, "") << id;
  }
  // The main viewer shows the page with its new value.
  EXPECT_EQ(Viewer->PageView->FileName, Page(1).image_path);
  EXPECT_EQ(Viewer->PageView->Brightness, 30);
  // The gallery's button opens it too.
  Answer([](TfrmImgOptions* d) { d->btnCancel->click(); });
  Gallery->btnOption->click();
  EXPECT_EQ(Opened, 2);
}

}  // namespace
