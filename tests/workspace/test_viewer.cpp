// The viewer module: what each redraw shows, the crop frame written back, turns, crop for all.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "GalleryPages.h"
#include "ImageContaner.h"
#include "ProgramTest.h"
#include "TestEnv.h"
#include "dmHead.h"
#include "imageviewerf.h"
#include "uCommands.h"
#include "uDictionary.h"

namespace {

class ViewerTest : public ProgramTest {
 protected:
  void SetUp() override {
    // The expected sizes in these tests depend on 96 dpi; for example, a 210 x 297 mm page is 794
    // x 1123 pixels only at that density.
    ASSERT_EQ(ScreenPixelsPerInch(), 96);
    // The head data module must be started before the viewer module is added, because the module
    // docks its form into the head's centre panel.
    Start(ModuleSteps(), HeadDataModule);
    WV->ConfigDir.clear();
    WV->Zoom = 50;
    Centre = new QWidget;
    Centre->resize(700, 900);
    // The panel is set before AddModule; the first test checks that the docked form's parent is
    // exactly this widget.
    Head->PanelCentre = Centre;
    Module = AddModule<TImageViewerAppModule>(1);
    Form = Module->ViewerForm;
    View = Module->PageView;
    Centre->show();
    // The mouse tests and the grab below need a shown, exposed viewport.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Centre));
    ASSERT_TRUE(Dir.isValid());
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 190));
    // Every page record points at this single uniformly coloured file; its colour is compared
    // against the grabbed, shaded area in the last test.
    ASSERT_TRUE(image.save(Dir.filePath("page.png")));
  }
  void TearDown() override {
    // The base teardown runs while the panel that holds the form still exists; the panel is
    // deleted afterwards.
    ProgramTest::TearDown();
    delete Centre;
  }
  // A 210 x 297 mm page (794 x 1123 pixels at 96 dpi) with this frame.
  void AddPage(int id, double x0, double y0, double x1, double y1, bool borderChange = false) {
    AddA4Page(Dir.filePath("page.png"), id, x0, y0, x1, y1, borderChange);
  }
  // The tests read the stored crop frame (pos_x, pos1_y and the flags) from the current image
  // record.
  const TImageRecord& Cur() { return Head->mdImages->Cur(); }
  void ShowPage() { Broadcast<TImageViewer_ShowCurImage>(); }

  QTemporaryDir Dir;
  QWidget* Centre = nullptr;
  TImageViewerAppModule* Module = nullptr;
  TfrmImageViewer* Form = nullptr;
  TViewImageContaner* View = nullptr;
};

}  // namespace

TEST_F(ViewerTest, ModuleDocksItsFormWithBothViewsAndStartsWithoutCropCell) {
  EXPECT_EQ(ImageViewerAppModule, Module);
  EXPECT_EQ(Module->ModuleName(), "ImageViewer");
  EXPECT_EQ(Form->parentWidget(), Centre);
  EXPECT_EQ(Form->objectName(), "frmImageViewer");
  EXPECT_EQ(View->parentWidget(), Form->pnlCentrImgViewer);
  EXPECT_EQ(Module->AssemblyView->parentWidget(), Form->pnlCentrImgAssembly);
  EXPECT_EQ(View->ObjectCount(), 0);
  EXPECT_FALSE(View->WatermarkOn);
  EXPECT_EQ(Form->pcIMG->currentWidget(), Form->tsOCRViewer);
  EXPECT_EQ(Form->btnSource12->toolTip(), "Source Image/Edited Image");
  EXPECT_EQ(Form->btnSetCropForAll->toolTip(), "Apply this crop template to all");
}

TEST_F(ViewerTest, EmptyTableClearsTheViews) {
  Head->mdImages->Open();
  ShowPage();
  EXPECT_EQ(Form->pcIMG->currentWidget(), Form->tsIMGViewer);
  EXPECT_EQ(View->ObjectCount(), 0);
  EXPECT_FALSE(View->ShowBorder);
  EXPECT_FALSE(Module->AssemblyView->ShowBorder);
  // Crop for all with an empty table opens no dialog.
  int made = 0;
  // The factory hook counts dialog requests; it is reset after the click so it cannot leak into
  // other tests.
  CreateSetCropForAllDialog = [&made]() -> QDialog* {
    ++made;
    return nullptr;
  };
  Form->btnSetCropForAll->click();
  CreateSetCropForAllDialog = nullptr;
  EXPECT_EQ(made, 0);
}

// With FieldCrop and Margin both 5, the first show insets the frame by 5 pixels. At zoom 50 that
// is m = 5 / 96 * 25.4 * 2, about 2.646 mm, so vertex 0 lands at X 22.646.
TEST_F(ViewerTest, ShowsThePageWithItsFrameAndStoresTheDraggedFrame) {
  WV->FieldCrop = 5;
  View->Margin = 5;
  AddPage(1, 20, 30, 150, 250);
  ShowPage();
  EXPECT_EQ(Form->pcIMG->currentWidget(), Form->tsIMGViewer);
  ASSERT_EQ(View->ObjectCount(), 1);
  EXPECT_EQ(View->Zoom, 50);
  const long double m = View->PixelsToMM(5);
  EXPECT_NEAR(double(View->CurrentObject->GetVertex(0).X), double(20 + m), 1e-9);
  EXPECT_EQ(View->Margin, 5);  // restored
  QApplication::processEvents();
  QWidget* w = View->viewport();
  // The drag starts on the inset bottom-right corner. The 0.6 mm tolerance allows for one pixel at
  // zoom 50, which is about 0.53 mm.
  const QPoint from = View->LogicalToDevice(150 - m, 250 - m);
  const QPoint to = View->LogicalToDevice(120, 200);
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(w, to);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_NEAR(Cur().pos1_x, 120, 0.6);
  EXPECT_NEAR(Cur().pos1_y, 200, 0.6);
  // The stored left edge is the inset value. no_otstup is set, so the next show draws the stored
  // frame without a margin.
  EXPECT_NEAR(Cur().pos_x, double(20 + m), 1e-9);
  EXPECT_TRUE(Cur().no_otstup);
  EXPECT_TRUE(Cur().BorderChange);
  EXPECT_EQ(WV->Guard, 0);
  EXPECT_EQ(Head->dsImages->DataSet, Head->mdImages);
  // Shown again: without margin.
  ShowPage();
  EXPECT_NEAR(double(View->CurrentObject->GetVertex(0).X), Cur().pos_x, 1e-9);
}

// A click outside the frame still writes it back, unchanged from 20, 30 to 150, 250, and marks it
// as set.
TEST_F(ViewerTest, APlainClickStoresTheFrameToo) {
  AddPage(1, 20, 30, 150, 250);
  ShowPage();
  QTest::mouseClick(View->viewport(), Qt::LeftButton, Qt::NoModifier,
                    View->LogicalToDevice(200, 280));
  EXPECT_DOUBLE_EQ(Cur().pos_x, 20);
  EXPECT_DOUBLE_EQ(Cur().pos1_y, 250);
  EXPECT_TRUE(Cur().no_otstup);
  EXPECT_TRUE(Cur().BorderChange);
}

TEST_F(ViewerTest, RotateCommandTurnsThePageAndStoresTheTurnedFrame) {
  AddPage(1, 10, 20, 110, 220);
  ShowPage();
  // The width is read before the turn, because turning swaps the page's width and height.
  const long double w = View->PageWidth;
  // A 90-degree turn maps (x, y) to (y, w - x). The frame (10, 20)-(110, 220) therefore becomes
  // (20, w - 110)-(220, w - 10), and a 270-degree turn brings it back.
  Broadcast<TImageViewer_Rotate>(90);
  EXPECT_NEAR(Cur().pos_x, 20, 1e-9);
  EXPECT_NEAR(Cur().pos_y, double(w - 110), 1e-9);
  EXPECT_NEAR(Cur().pos1_x, 220, 1e-9);
  EXPECT_NEAR(Cur().pos1_y, double(w - 10), 1e-9);
  EXPECT_EQ(Cur().Rotate, 0);  // the gallery steps it afterwards
  EXPECT_TRUE(Cur().BorderChange);
  Broadcast<TImageViewer_Rotate>(270);
  EXPECT_NEAR(Cur().pos_x, 10, 1e-9);
  EXPECT_NEAR(Cur().pos1_y, 220, 1e-9);
}

TEST_F(ViewerTest, SplitButtonsActOnlyOnThePageTab) {
  AddPage(1, 20, 30, 150, 250);
  ShowPage();
  Form->btnNewSource->click();
  EXPECT_EQ(View->SplitMode, 4);
  Form->btnSource->click();
  EXPECT_EQ(View->SplitMode, 1);
  Form->tbShowOnlyImage->click();
  EXPECT_TRUE(View->ShowOnlyImage);
  // On the assembly tab the split buttons leave SplitMode as it was.
  Form->pcIMG->setCurrentWidget(Form->tsIMGAssembly);
  Form->btnSource21->click();
  EXPECT_EQ(View->SplitMode, 1);
}

TEST_F(ViewerTest, CropForAllCopiesTheTemplate) {
  // Only page 1 has BorderChange, so it serves as the template that the other pages receive.
  AddPage(1, 11, 12, 111, 112, true);  // A: set by the user
  AddPage(2, 0, 0, 50, 50);            // B, C: never set
  AddPage(3, 0, 0, 60, 60);
  Head->mdImages->LocateId(1);
  int made = 0;
  CreateSetCropForAllDialog = [&made]() -> QDialog* {
    ++made;
    auto* d = new QDialog;
    d->setObjectName("frmSetCropForAll");
    // The zero timer accepts the dialog once its event loop starts, so the click returns without
    // user input.
    QTimer::singleShot(0, d, &QDialog::accept);
    return d;
  };
  Form->btnSetCropForAll->click();
  CreateSetCropForAllDialog = nullptr;
  EXPECT_EQ(made, 1);
  for (const TImageRecord& r : Head->mdImages->Records()) {
    EXPECT_DOUBLE_EQ(r.pos_x, 11) << r.id;
    EXPECT_DOUBLE_EQ(r.pos1_y, 112) << r.id;
    EXPECT_TRUE(r.BorderChange);
  }
  // After the copy, the record that was current before it is current again.
  EXPECT_EQ(Cur().id, 1);
  EXPECT_EQ(WV->Guard, 0);
  // Mode 1 leaves pages whose frame was set; mode 2 overwrites all.
  Head->mdImages->LocateId(3);
  Head->mdImages->Edit();
  Head->mdImages->Buf().pos_x = 33;
  Head->mdImages->Post();
  Head->mdImages->LocateId(2);
  Head->mdImages->Edit();
  Head->mdImages->Buf().pos_x = 22;
  Head->mdImages->Buf().BorderChange = false;
  Head->mdImages->Post();
  Head->mdImages->LocateId(3);
  // Mode 1 skips page 1, whose frame was set, but overwrites page 2. Mode 2 overwrites every page.
  // Mode 7 copies nothing, and the current record stays 3.
  Form->SetAllCrop(1);
  EXPECT_DOUBLE_EQ(Head->mdImages->Records()[0].pos_x, 11);
  EXPECT_DOUBLE_EQ(Head->mdImages->Records()[1].pos_x, 33);
  Form->SetAllCrop(2);
  for (const TImageRecord& r : Head->mdImages->Records()) EXPECT_DOUBLE_EQ(r.pos_x, 33);
  Form->SetAllCrop(7);
  EXPECT_EQ(Cur().id, 3);
}

TEST_F(ViewerTest, ResultListShowsTheResultPageOrTheSelectedText) {
  AddPage(1, 20, 30, 150, 250);
  WV->AssemblyDir = Dir.path() + "/";
  for (int id : {1, 2}) {
    Head->mdAssembly->Append();
    Head->mdAssembly->Buf().id = id;
    Head->mdAssembly->Buf().name_img = "page.png";
    Head->mdAssembly->Buf().ocr_start = id == 1 ? 0 : 6;
    Head->mdAssembly->Buf().ocr_end = id == 1 ? 6 : 7;
    Head->mdAssembly->Post();
  }
  // Pointing the image data source at the assembly table switches the viewer to the result tab.
  Head->dsImages->DataSet = Head->mdAssembly;
  ShowPage();
  EXPECT_EQ(Form->pcIMG->currentWidget(), Form->tsIMGAssembly);
  EXPECT_TRUE(Module->AssemblyView->ShowBorder);
  // The A4 page of 794 x 1123 pixels halves at zoom 50 to 397 x 561.
  EXPECT_EQ(Module->AssemblyView->Page.Size(), QSize(397, 561));  // zoom 50
  WV->OcrMode = 1;
  // Each line is followed by a newline, so the text is "Hello\n\nWorld\n\n". The selection uses
  // the offsets of id 2, the record current after the appends.
  WV->OcrText = QStringList{"Hello", "", "World", ""};
  ShowPage();
  EXPECT_EQ(Form->pcIMG->currentWidget(), Form->tsOCRViewer);
  EXPECT_EQ(Form->Memo1->toPlainText(), "Hello\n\nWorld\n\n");
  // The offsets the assembly gives the second page: 7 characters from 6.
  EXPECT_EQ(Form->Memo1->textCursor().selectedText(),
            QChar(0x2029) + QString("World") + QChar(0x2029));
}

TEST_F(ViewerTest, GrabbedViewerShowsThePageWithItsFrame) {
  AddPage(1, 30, 40, 170, 250);
  ShowPage();
  QApplication::processEvents();
  const QImage shot = Form->grab().toImage();
  // View points are mapped into form coordinates because the grab is taken of the whole form.
  const QPoint inView = View->mapTo(Form, View->LogicalToDevice(100, 150));
  const QPoint outside = View->mapTo(Form, View->LogicalToDevice(10, 10));
  const QPoint onFrame = View->mapTo(Form, View->LogicalToDevice(100, 40));
  EXPECT_EQ(QColor(shot.pixel(inView)),
            QColor(View->DisplayPart(QRect(View->MMToPixels(100), View->MMToPixels(150), 1, 1))
                       .pixel(0, 0)));
  // Area outside the frame is shaded, so it no longer matches the file's fill colour.
  EXPECT_NE(QColor(shot.pixel(outside)), QColor(90, 140, 190));  // shaded
  EXPECT_NE(QColor(shot.pixel(onFrame)), QColor(shot.pixel(inView)));
  // When this environment variable names a path, the grabbed image is saved there.
  const QString path = qEnvironmentVariable("SKALO_SCREENSHOT");
  if (!path.isEmpty()) shot.save(path);
}
