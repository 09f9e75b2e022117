// The output-resolution dialog, offscreen: what it shows for each stored mode, what OK writes
// into the work value and the settings, and that Cancel writes nothing.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ProjectWorkValue.h"
#include "TestEnv.h"
#include "frmDPI.h"
#include "uDictionary.h"

namespace {

// Each test gets a fresh work value and fresh dictionaries, starting from 96 dpi, a 794 x 1123
// page and mode 2, the state the tests read as the 96 dpi choice.
class DpiDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDictionaries();
    WV.OutputDpi = 96;  // as a fresh start leaves it
    WV.OutputPageWidth = 794;
    WV.OutputPageHeight = 1123;
    WV.DpiMode = 2;
  }
  // Frees the dictionaries SetUp created, so the next test's SetUp starts without them.
  void TearDown() override { FreeDictionaries(); }
  // Chooses the custom resolution dpi and confirms.
  void ChooseCustom(int dpi) {
    TfrmDPI dialog(&WV);
    // Clicking rd4 selects the custom choice, which the tests show enables speDPI.
    QTest::mouseClick(dialog.rd4, Qt::LeftButton);
    dialog.speDPI->setValue(dpi);
    // The click ends the dialog without exec; result() shows whether OK accepted it.
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // Checks the work value and the three stored settings. The settings hold the numbers as decimal
  // strings, and the mode is not among them.
  void ExpectStored(int dpi, int width, int height, int mode) {
    EXPECT_EQ(WV.OutputDpi, dpi);
    EXPECT_EQ(WV.OutputPageWidth, width);
    EXPECT_EQ(WV.OutputPageHeight, height);
    EXPECT_EQ(WV.DpiMode, mode);
    EXPECT_EQ(WV.Params->Value("dpi_def"), QString::number(dpi));
    EXPECT_EQ(WV.Params->Value("dpi_width"), QString::number(width));
    EXPECT_EQ(WV.Params->Value("dpi_height"), QString::number(height));
  }
  TSkaloWorkValue WV;
};

TEST_F(DpiDialog, FormAndTexts) {
  TfrmDPI dialog(&WV);
  EXPECT_EQ(dialog.objectName(), "frmDPI");
  EXPECT_EQ(dialog.windowTitle(), "Resolution");
  EXPECT_EQ(dialog.rgDpi->title(), " Resolution(dpi) ");
  EXPECT_EQ(dialog.rd1->text(), "72 dpi");
  EXPECT_EQ(dialog.rd2->text(), "96 dpi");
  EXPECT_EQ(dialog.rd4->text(), "Custom");
  EXPECT_EQ(dialog.btnOk->text(), "OK");
  EXPECT_EQ(dialog.btnCancel->text(), "Cancel");
  for (const char* name : {"rgDpi", "rd1", "rd2", "rd4", "speDPI", "btnOk", "btnCancel"})
    EXPECT_NE(dialog.findChild<QWidget*>(name), nullptr) << name;
  // speDPI accepts 50 to 600 in steps of 50.
  EXPECT_EQ(dialog.speDPI->minimum(), 50);
  EXPECT_EQ(dialog.speDPI->maximum(), 600);
  EXPECT_EQ(dialog.speDPI->singleStep(), 50);
}

TEST_F(DpiDialog, OpensWithTheStoredChoice) {
  {
    TfrmDPI dialog(&WV);  // fresh start: 96 dpi, mode 2
    EXPECT_TRUE(dialog.rd2->isChecked());
    EXPECT_FALSE(dialog.speDPI->isEnabled());
    // When the stored mode is not custom, the spin edit keeps its initial 200 rather than the
    // stored 96.
    EXPECT_EQ(dialog.speDPI->value(), 200);
  }
  WV.DpiMode = 1;
  WV.OutputDpi = 72;
  {
    TfrmDPI dialog(&WV);
    EXPECT_TRUE(dialog.rd1->isChecked());
    EXPECT_FALSE(dialog.rd2->isChecked());
  }
  WV.DpiMode = 0;  // a mode no choice has: nothing selected, OK changes nothing
  {
    TfrmDPI dialog(&WV);
    EXPECT_FALSE(dialog.rd1->isChecked() || dialog.rd2->isChecked() || dialog.rd4->isChecked());
    dialog.btnOk->click();
    // With mode 0, OK leaves OutputDpi at 72 and writes no dpi_def setting.
    EXPECT_EQ(WV.OutputDpi, 72);
    EXPECT_FALSE(WV.Params->HasName("dpi_def"));
  }
}

TEST_F(DpiDialog, CustomResolutionsAndTheirPageSizes) {
  struct TCase {
    int Dpi, Width, Height;
  };
  // The cases run in order on one work value, each overwriting the last. The final case is 200
  // dpi, so the reopened dialog below shows 200.
  for (const TCase& c : {TCase{300, 2481, 3519}, TCase{50, 414, 586}, TCase{600, 4962, 7037},
                         TCase{72, 595, 844}, TCase{200, 1654, 2346}}) {
    SCOPED_TRACE(c.Dpi);
    ChooseCustom(c.Dpi);
    ExpectStored(c.Dpi, c.Width, c.Height, 4);
  }
  // Reopening after a custom choice shows it, with the spin edit enabled.
  TfrmDPI dialog(&WV);
  EXPECT_TRUE(dialog.rd4->isChecked());
  EXPECT_TRUE(dialog.speDPI->isEnabled());
  EXPECT_EQ(dialog.speDPI->value(), 200);
}

TEST_F(DpiDialog, FixedChoicesAndTheSpinEdit) {
  ChooseCustom(300);
  {
    TfrmDPI dialog(&WV);
    EXPECT_EQ(dialog.speDPI->value(), 300);
    QTest::mouseClick(dialog.rd1, Qt::LeftButton);
    EXPECT_FALSE(dialog.speDPI->isEnabled());
    dialog.btnOk->click();
  }
  // Choosing 72 dpi after a custom 300 replaces the custom values with the 72 dpi page size.
  ExpectStored(72, 595, 844, 1);
  {
    TfrmDPI dialog(&WV);
    QTest::mouseClick(dialog.rd2, Qt::LeftButton);
    dialog.btnOk->click();
  }
  // The 96 dpi choice stores a height of 1126, not SetUp's 1123, so OK rewrites the page size as
  // well as the resolution.
  ExpectStored(96, 794, 1126, 2);
  {
    TfrmDPI dialog(&WV);  // reopened after 96 dpi: the spin edit at its initial 200, disabled
    EXPECT_TRUE(dialog.rd2->isChecked());
    EXPECT_EQ(dialog.speDPI->value(), 200);
    EXPECT_FALSE(dialog.speDPI->isEnabled());
    QTest::mouseClick(dialog.rd4, Qt::LeftButton);
    EXPECT_TRUE(dialog.speDPI->isEnabled());
  }
}

TEST_F(DpiDialog, CancelChangesNothing) {
  TfrmDPI dialog(&WV);
  QTest::mouseClick(dialog.rd4, Qt::LeftButton);
  dialog.speDPI->setValue(400);
  // The zero-delay timer queues the click so it runs inside exec's event loop; without it exec
  // would wait for input that never comes.
  QTimer::singleShot(0, dialog.btnCancel, &QPushButton::click);
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(WV.OutputDpi, 96);
  EXPECT_EQ(WV.OutputPageHeight, 1123);
  EXPECT_EQ(WV.DpiMode, 2);
  // No setting was written, so Cancel touched neither the work value nor the settings.
  EXPECT_TRUE(WV.Params->IsEmpty());
}

}  // namespace
