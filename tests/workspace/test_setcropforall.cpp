// The crop-for-all dialog: its controls and texts, the mode each answer leaves, and the viewer's
// button copying the frame through the installed dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "GalleryPages.h"
#include "ProgramTest.h"
#include "SetCropForAll.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "dmHead.h"
#include "imageviewerf.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uDictionary.h"

namespace {

class SetCropForAllTest : public ProgramTest {
 protected:
  void SetUp() override {
    Start(ModuleSteps(), HeadDataModule);
    WV->ConfigDir.clear();
  }
  void TearDown() override {
    CreateSetCropForAllDialog = nullptr;
    ProgramTest::TearDown();
    delete Centre;
  }
  // The viewer docked in a centre panel, for the tests that go through its button.
  void MakeViewer() {
    Centre = new QWidget;
    Centre->resize(700, 900);
    Head->PanelCentre = Centre;
    Module = AddModule<TImageViewerAppModule>(1);
    ASSERT_TRUE(Dir.isValid());
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(Dir.filePath("page.png")));
  }
  void AddPage(int id, double x0, double x1, bool borderChange) {
    AddA4Page(Dir.filePath("page.png"), id, x0, x0, x1, x1, borderChange);
  }
  // Answers the next modal crop-for-all dialog with this action once it is on show.
  void AnswerDialog(std::function<void(TfrmSetCropForAll*)> answer) {
    WhenModal<TfrmSetCropForAll>([this, answer](TfrmSetCropForAll* d) {
      Seen = d;
      SeenParent = d->parentWidget();
      FoundByName = Application->FindComponent("frmSetCropForAll") == d;
      answer(d);
    });
  }
  std::vector<double> FramesX0() {
    std::vector<double> x;
    for (const TImageRecord& r : Head->mdImages->Records()) x.push_back(r.pos_x);
    return x;
  }

  QTemporaryDir Dir;
  QWidget* Centre = nullptr;
  TImageViewerAppModule* Module = nullptr;
  QPointer<TfrmSetCropForAll> Seen;
  QWidget* SeenParent = nullptr;
  bool FoundByName = false;
};

TEST_F(SetCropForAllTest, OpensWithAllPagesChosenAndEnglishTexts) {
  TfrmSetCropForAll d(WV);
  EXPECT_EQ(d.objectName(), "frmSetCropForAll");
  EXPECT_EQ(d.size(), QSize(492, 120));
  EXPECT_EQ(d.windowTitle(), "Apply this crop template to all");
  EXPECT_TRUE(d.rbSetCropForAll->isChecked());
  EXPECT_FALSE(d.rbSetCropForNoCrop->isChecked());
  EXPECT_EQ(d.rbSetCropForNoCrop->text(),
            "Apply this crop template to all (except already installed)");
  EXPECT_EQ(d.rbSetCropForAll->text(), UiText("rbSetCropForAll"));
  // The two choices are told apart by their texts.
  EXPECT_NE(d.rbSetCropForAll->text(), d.rbSetCropForNoCrop->text());
  EXPECT_EQ(d.btnfrmSetCropForAllOK->text(), "OK");
  EXPECT_EQ(d.btnfrmSetCropForAllCancel->text(), "Cancel");
  EXPECT_EQ(d.rbSetCropForAll->objectName(), "rbSetCropForAll");
  EXPECT_EQ(d.rbSetCropForNoCrop->objectName(), "rbSetCropForNoCrop");
  EXPECT_EQ(d.btnfrmSetCropForAllOK->objectName(), "btnfrmSetCropForAllOK");
  EXPECT_EQ(d.btnfrmSetCropForAllCancel->objectName(), "btnfrmSetCropForAllCancel");
}

TEST_F(SetCropForAllTest, EachAnswerLeavesItsMode) {
  struct Case {
    const char* name;
    bool chooseNoCrop;
    bool ok;
    int result;
    uint8_t mode;
  };
  const Case cases[] = {
      {"OK untouched", false, false, QDialog::Accepted, 2},
      {"no-crop then OK", true, true, QDialog::Accepted, 1},
      {"cancel", false, false, QDialog::Rejected, 0},
      {"no-crop then cancel", true, false, QDialog::Rejected, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WV->CropForAllMode = 0;  // a value no answer writes
    TfrmSetCropForAll d(WV);
    const bool accept = c.result == QDialog::Accepted;
    AnswerDialog([&c, accept](TfrmSetCropForAll* dlg) {
      if (c.chooseNoCrop) dlg->rbSetCropForNoCrop->click();
      (accept ? dlg->btnfrmSetCropForAllOK : dlg->btnfrmSetCropForAllCancel)->click();
    });
    EXPECT_EQ(d.exec(), c.result);
    EXPECT_EQ(WV->CropForAllMode, c.mode);
  }
}

TEST_F(SetCropForAllTest, ViewerButtonCopiesTheFrameByTheChosenMode) {
  MakeViewer();
  InstallSetCropForAllDialog();
  ASSERT_TRUE(CreateSetCropForAllDialog);
  TfrmImageViewer* form = Module->ViewerForm;
  AddPage(1, 11, 111, true);  // the template, set by the user
  AddPage(2, 0, 50, false);   // never set
  AddPage(3, 5, 60, true);    // set before
  Head->mdImages->LocateId(1);

  // Cancel: every page keeps its frame; the dialog is freed.
  AnswerDialog([](TfrmSetCropForAll* d) { d->btnfrmSetCropForAllCancel->click(); });
  form->btnSetCropForAll->click();
  EXPECT_TRUE(FoundByName);
  EXPECT_EQ(SeenParent, nullptr);  // no main window in this test
  EXPECT_TRUE(Seen.isNull());
  EXPECT_EQ(Application->FindComponent("frmSetCropForAll"), nullptr);
  EXPECT_EQ(FramesX0(), (std::vector<double>{11, 0, 5}));

  // Only pages whose frame was never set.
  AnswerDialog([](TfrmSetCropForAll* d) {
    d->rbSetCropForNoCrop->click();
    d->btnfrmSetCropForAllOK->click();
  });
  form->btnSetCropForAll->click();
  EXPECT_EQ(WV->CropForAllMode, 1);
  EXPECT_EQ(FramesX0(), (std::vector<double>{11, 11, 5}));
  EXPECT_TRUE(Head->mdImages->Records()[1].BorderChange);
  EXPECT_TRUE(Seen.isNull());

  // OK untouched: all pages.
  AnswerDialog([](TfrmSetCropForAll* d) { d->btnfrmSetCropForAllOK->click(); });
  form->btnSetCropForAll->click();
  EXPECT_EQ(WV->CropForAllMode, 2);
  EXPECT_EQ(FramesX0(), (std::vector<double>{11, 11, 11}));
  EXPECT_DOUBLE_EQ(Head->mdImages->Records()[2].pos1_y, 111);
  EXPECT_EQ(Head->mdImages->Cur().id, 1);
}

}  // namespace
