// The save-as dialog, offscreen: what it shows for each kind of output, the preview of the first
// file's name and the existing-file warning, the folder dialog, the quality list and its guard,
// and what OK and Cancel leave in the work value and the settings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "ProjectWorkValue.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "saveasfrm.h"
#include "uDictionary.h"
#include "uOutputNames.h"
#include "uSettingsList.h"

namespace {

class SaveAsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDictionaries();
    WV.AssemblyParams->FileExt = "png";
    Folder = Home.Root() + "out/";
    WriteFile(Folder + "keep.txt", "x");  // creates the folder
  }
  void TearDown() override {
    SetFolderChooser(nullptr);
    SetExportPixelMapper(nullptr);
    FreeDictionaries();
  }
  static bool Shown(const QWidget* w) { return !w->isHidden(); }

  TTestHome Home;
  TRecordingDialogs Answers;
  TmdSkaloWorkValue WV;
  QString Folder;
};

TEST_F(SaveAsDialog, OpensWithDefaultsAndBuiltInTexts) {
  TfrmSaveAs dialog(&WV);
  EXPECT_EQ(dialog.objectName(), "frmSaveAs");
  EXPECT_EQ(dialog.windowTitle(), "Save to file");
  EXPECT_EQ(dialog.gbSaveMode->title(), "Save edited file as");
  EXPECT_EQ(dialog.rbt0->text(), "Save as MultiPage");  // the two keys are crossed over
  EXPECT_EQ(dialog.rbt1->text(), "File batch");
  EXPECT_EQ(dialog.btnSaveOk->text(), "OK");
  EXPECT_EQ(dialog.btnSaveCancel->text(), "Cancel");
  EXPECT_EQ(dialog.cbSaveUseDateTime->text(), "use date-time values in file name");
  EXPECT_EQ(dialog.lbJpgQuality->text(), "Image quality");
  EXPECT_EQ(dialog.lbSaveMessageFileExists->text(), "A file with the same name already exists");
  const QStringList quality = {"Without compression", "High - Low compression",
                               "Good quality",        "Normal quality",
                               "Medium quality",      "Low - Best compression"};
  ASSERT_EQ(dialog.cbJpgQuality->count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dialog.cbJpgQuality->itemText(i), quality[i]);
  EXPECT_EQ(dialog.cbJpgQuality->currentIndex(), 2);
  EXPECT_EQ(WV.AssemblyParams->PdfJpegQuality, 2);

  // No settings keys at all: empty folder, the name "image", nothing ticked, no caption.
  EXPECT_EQ(dialog.memoSaveSelectFolder->toPlainText(), "");
  EXPECT_EQ(dialog.memoSaveFileName->toPlainText(), "image");
  EXPECT_FALSE(dialog.cbSaveUseDateTime->isChecked());
  EXPECT_FALSE(dialog.cbSaveUseNumberPagesValuesFileName->isChecked());
  EXPECT_EQ(dialog.edtSavePages->text(), "");
  EXPECT_EQ(WV.SaveFileName, "image.png");
  EXPECT_EQ(dialog.lbSavePreviewFileName->text(), "image.png");
  EXPECT_FALSE(Shown(dialog.pnlFileExists));

  // OK asks for a folder, then for a name, and stores nothing while it asks.
  dialog.btnSaveOk->click();
  EXPECT_EQ(Answers.Messages, QStringList{"Specify a folder for saving documents"});
  dialog.memoSaveSelectFolder->setPlainText(Folder);
  dialog.memoSaveFileName->setPlainText("");
  dialog.btnSaveOk->click();
  EXPECT_EQ(Answers.Messages.value(1), "Specify the name of the document to save");
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(WV.Params->Value("SaveCurFolder"), "");
  EXPECT_EQ(WV.Params->IndexOfName("SaveCurNameFile"), -1);
}

TEST_F(SaveAsDialog, BlankStoredNameShowsImage) {
  WV.Params->SetValue("SaveCurFolder", "   ");
  WV.Params->SetValue("SaveCurNameFile", "  ");
  TfrmSaveAs dialog(&WV);
  EXPECT_EQ(dialog.memoSaveSelectFolder->toPlainText(), "");
  EXPECT_EQ(dialog.memoSaveFileName->toPlainText(), "image");
}

TEST_F(SaveAsDialog, ModeGroupAndQualityListByKindOfOutput) {
  struct TCase {
    const char* FileExt;
    uint8_t Pdf, Rtf, Ocr;
    bool Group, Quality;
  };
  const TCase cases[] = {
      {"tiff", 0, 0, 0, true, false}, {"TIFF", 0, 0, 0, true, false},
      {"png", 0, 0, 0, false, false}, {"jpeg", 0, 0, 0, false, false},
      {"bmp", 0, 0, 0, false, false}, {"txt", 0, 0, 1, false, false},
      {"png", 1, 0, 0, true, true},   {"png", 1, 0, 1, true, true},
      {"png", 0, 1, 0, true, true},   {"png", 0, 1, 1, true, false},
  };
  for (const TCase& c : cases) {
    WV.AssemblyParams->FileExt = c.FileExt;
    WV.ExportPdf = c.Pdf;
    WV.ExportRtf = c.Rtf;
    WV.OcrMode = c.Ocr;
    TfrmSaveAs dialog(&WV);
    const QString what =
        QString("%1 pdf=%2 rtf=%3 ocr=%4").arg(c.FileExt).arg(c.Pdf).arg(c.Rtf).arg(c.Ocr);
    EXPECT_EQ(Shown(dialog.gbSaveMode), c.Group) << what.toStdString();
    EXPECT_EQ(dialog.rbt0->isChecked(), c.Group) << what.toStdString();
    EXPECT_EQ(dialog.rbt1->isChecked(), !c.Group) << what.toStdString();
    EXPECT_EQ(WV.OneFile, c.Group ? 1 : 0) << what.toStdString();
    EXPECT_EQ(Shown(dialog.cbJpgQuality), c.Quality) << what.toStdString();
    EXPECT_EQ(Shown(dialog.lbJpgQuality), c.Quality) << what.toStdString();
  }
}

TEST_F(SaveAsDialog, LosslessPagesHideTheQualityAndKeepTheChoice) {
  WV.ExportPdf = 1;
  WV.AssemblyParams->PdfJpegQuality = 3;
  int mapped = 0;
  SetExportPixelMapper([&](TmdSkaloWorkValue& wv) {
    ++mapped;
    wv.ExportLossless = 1;  // 1-bit pages
  });
  TfrmSaveAs dialog(&WV);
  EXPECT_EQ(mapped, 1);
  EXPECT_FALSE(Shown(dialog.cbJpgQuality));
  EXPECT_FALSE(Shown(dialog.lbJpgQuality));
  EXPECT_EQ(dialog.cbJpgQuality->currentIndex(), 0);
  EXPECT_EQ(WV.AssemblyParams->PdfJpegQuality, 3);
  EXPECT_EQ(WV.Guard, 0);

  // In OCR mode the mapper is not asked.
  WV.OcrMode = 1;
  TfrmSaveAs ocr(&WV);
  EXPECT_EQ(mapped, 1);
}

TEST_F(SaveAsDialog, QualityListFollowsTheUserButNotTheGuard) {
  WV.ExportPdf = 1;
  WV.AssemblyParams->PdfJpegQuality = 5;
  TfrmSaveAs dialog(&WV);
  EXPECT_EQ(dialog.cbJpgQuality->currentIndex(), 5);
  EXPECT_EQ(WV.AssemblyParams->PdfJpegQuality, 5);  // refilling the list chose nothing
  dialog.cbJpgQuality->setCurrentIndex(1);
  EXPECT_EQ(WV.AssemblyParams->PdfJpegQuality, 1);
  WV.Guard = 1;
  dialog.cbJpgQuality->setCurrentIndex(4);
  EXPECT_EQ(WV.AssemblyParams->PdfJpegQuality, 1);
  dialog.GoLocalize();  // the guard raised by a caller stays raised
  EXPECT_EQ(WV.Guard, 1);
}

TEST_F(SaveAsDialog, PreviewFollowsEveryControl) {
  WV.ExportPdf = 1;
  WV.AssemblyCounter = 12;
  WV.Params->SetValue("SaveCurNameFile", "report");
  WV.Params->SetValue("SaveUseDateTime", "1");
  WV.Params->SetValue("SaveUseNumberPages", "1");
  WV.Params->SetValue("SavePagesCaption", "pages");
  TfrmSaveAs dialog(&WV);
  const QRegularExpression oneFile("^report_\\d{6}_\\d{4}_12_pages\\.pdf$");
  EXPECT_TRUE(oneFile.match(WV.SaveFileName).hasMatch()) << WV.SaveFileName.toStdString();
  EXPECT_EQ(dialog.PreviewFileName(), WV.SaveFileName);

  // One file per page: the count becomes 1 and OneFile follows.
  QTest::mouseClick(dialog.rbt1, Qt::LeftButton);
  EXPECT_TRUE(dialog.rbt1->isChecked());
  EXPECT_EQ(WV.OneFile, 0);
  EXPECT_TRUE(
      QRegularExpression("^report_\\d{6}_\\d{4}_1_pages\\.pdf$").match(WV.SaveFileName).hasMatch())
      << WV.SaveFileName.toStdString();

  dialog.cbSaveUseDateTime->click();
  EXPECT_EQ(WV.SaveFileName, "report_1_pages.pdf");
  dialog.edtSavePages->setText("p");
  EXPECT_EQ(WV.SaveFileName, "report_1_p.pdf");
  dialog.cbSaveUseNumberPagesValuesFileName->click();
  EXPECT_EQ(WV.SaveFileName, "report.pdf");

  // A path separator typed into the name never reaches the file name.
  dialog.memoSaveFileName->setPlainText("../up");
  EXPECT_EQ(WV.SaveFileName, ".._up.pdf");

  // A long name: the label shows "..." and the last 50 bytes, the work value the whole name.
  const QString base(56, 'n');
  dialog.memoSaveFileName->setPlainText(base);
  EXPECT_EQ(WV.SaveFileName, base + ".pdf");
  EXPECT_EQ(dialog.lbSavePreviewFileName->text(), "..." + (base + ".pdf").right(50));
  // Nothing of this is stored before OK.
  EXPECT_EQ(WV.Params->Value("SaveCurNameFile"), "report");
}

// A typed name that looks like markup is shown as typed: no bold text, no picture loaded from a
// local path. Every label of the dialog shows plain text.
TEST_F(SaveAsDialog, PreviewShowsMarkupAsTypedText) {
  TfrmSaveAs dialog(&WV);
  const QString name = "<b>x</b><img src=\"/etc/x.png\">";
  dialog.memoSaveFileName->setPlainText(name);
  const QString shown = "<b>x<_b><img src=\"_etc_x.png\">.png";  // no folder separators
  const QLabel* preview = dialog.lbSavePreviewFileName;
  EXPECT_EQ(preview->text(), shown);
  EXPECT_GE(preview->sizeHint().width(), preview->fontMetrics().horizontalAdvance(shown));
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
  }
}

TEST_F(SaveAsDialog, EnterLeavesNoLineBreak) {
  TfrmSaveAs dialog(&WV);
  QTextCursor cursor = dialog.memoSaveFileName->textCursor();
  cursor.setPosition(2);  // "im|age"
  dialog.memoSaveFileName->setTextCursor(cursor);
  QTest::keyClick(dialog.memoSaveFileName, Qt::Key_Return);
  EXPECT_EQ(dialog.memoSaveFileName->toPlainText(), "image");
  EXPECT_EQ(dialog.memoSaveFileName->textCursor().position(), 2);
  QTest::keyClick(dialog.memoSaveFileName, Qt::Key_X);
  EXPECT_EQ(dialog.memoSaveFileName->toPlainText(), "imxage");
  EXPECT_EQ(WV.SaveFileName, "imxage.png");
  dialog.memoSaveFileName->setPlainText("two\r\nlines\n");
  EXPECT_EQ(dialog.memoSaveFileName->toPlainText(), "twolines");
  EXPECT_EQ(WV.SaveFileName, "twolines.png");
}

TEST_F(SaveAsDialog, MemoRowGrowsWithWrappedText) {
  TfrmSaveAs dialog(&WV);
  dialog.show();
  QCoreApplication::processEvents();
  const int oneLine = dialog.memoSaveFileName->height();
  dialog.memoSaveFileName->setPlainText(QString(400, 'w'));
  QCoreApplication::processEvents();
  EXPECT_GT(dialog.memoSaveFileName->height(), oneLine + 10);
  dialog.memoSaveFileName->setPlainText("image");
  EXPECT_EQ(dialog.memoSaveFileName->height(), oneLine);
}

// The lines of a memo's row (its height less the 4 pixels and the document's margins) and the
// lines its text is drawn in.
struct TMemoLines {
  int Row = 0;
  int Drawn = 0;
};
TMemoLines MemoLines(QPlainTextEdit* memo) {
  memo->grab();  // lays the text out as a paint does
  const QTextLayout* layout = memo->document()->firstBlock().layout();
  if (!layout || layout->lineCount() == 0) return {};
  const double line = layout->lineAt(0).height();
  const double text = memo->height() - 4 - 2 * memo->document()->documentMargin();
  return {int(std::lround(text / line)), layout->lineCount()};
}

TEST_F(SaveAsDialog, MemoRowsAreAsHighAsTheirDrawnLines) {
  WV.Params->SetValue("SaveCurFolder", Folder);
  TfrmSaveAs dialog(&WV);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QCoreApplication::processEvents();
  // A path of one line, measured at the width it is drawn in once the dialog is on show.
  const TMemoLines folder = MemoLines(dialog.memoSaveSelectFolder);
  EXPECT_EQ(folder.Drawn, 1);
  EXPECT_EQ(folder.Row, 1);
  // A name that the memo wraps at its hyphens, by words, into three lines; wrapped anywhere it
  // would fill two.
  QPlainTextEdit* memo = dialog.memoSaveFileName;
  const QFontMetrics metrics(memo->font());
  const int width = memo->viewport()->width() - 2 * int(memo->document()->documentMargin());
  QString part = "a";
  while (metrics.horizontalAdvance(part + "-") < width * 6 / 10) part += "a";
  const QString name = part + "-" + part + "-" + part;
  ASSERT_LT(metrics.horizontalAdvance(name), width * 2);
  memo->setPlainText(name);
  QCoreApplication::processEvents();
  const TMemoLines named = MemoLines(memo);
  EXPECT_EQ(named.Drawn, 3);
  EXPECT_EQ(named.Row, 3);
}

// It opens in the middle of the desktop, not over the window that opens it.
TEST_F(SaveAsDialog, OpensCentredOnTheDesktop) {
  QWidget opener;
  opener.setGeometry(0, 0, 200, 100);
  opener.show();
  const QPoint desktop = QGuiApplication::primaryScreen()->availableGeometry().center();
  TfrmSaveAs dialog(&WV, &opener);
  dialog.show();
  EXPECT_LE((dialog.frameGeometry().center() - desktop).manhattanLength(), 8);  // frame aside
}

TEST_F(SaveAsDialog, MinusAndPlusStepTheNameOnly) {
  WV.Params->SetValue("SaveCurNameFile", "scan9");
  TfrmSaveAs dialog(&WV);
  dialog.SpeedButton4->click();
  EXPECT_EQ(dialog.memoSaveFileName->toPlainText(), "scan10");
  EXPECT_EQ(WV.SaveFileName, "scan10.png");
  dialog.SpeedButton1->click();
  dialog.SpeedButton1->click();
  EXPECT_EQ(dialog.memoSaveFileName->toPlainText(), "scan8");
  EXPECT_EQ(WV.Params->Value("SaveCurNameFile"), "scan9");
}

TEST_F(SaveAsDialog, FolderDialogFromButtonAndMemo) {
  WV.Params->SetValue("SaveCurFolder", "/start/here/");
  QStringList starts;
  QString answer = Home.Root() + "chosen";
  SetFolderChooser([&](QWidget*, const QString&, const QString& start) {
    starts << start;
    return answer;
  });
  TfrmSaveAs dialog(&WV);
  dialog.SpeedButton3->click();
  EXPECT_EQ(starts, QStringList{"/start/here/"});
  EXPECT_EQ(dialog.memoSaveSelectFolder->toPlainText(), Home.Root() + "chosen/");

  answer.clear();  // cancelled: the folder stays
  QTest::mouseClick(dialog.memoSaveSelectFolder->viewport(), Qt::LeftButton);
  EXPECT_EQ(starts.size(), 2);
  EXPECT_EQ(starts.value(1), Home.Root() + "chosen/");
  EXPECT_EQ(dialog.memoSaveSelectFolder->toPlainText(), Home.Root() + "chosen/");
}

TEST_F(SaveAsDialog, ExistingFileWarningAndLink) {
  WriteFile(Folder + "image.png", "old");
  WV.Params->SetValue("SaveCurFolder", Folder);
  TfrmSaveAs dialog(&WV);
  EXPECT_TRUE(Shown(dialog.pnlFileExists));
  EXPECT_EQ(dialog.ExistingFileFolder(), Folder);
  QTest::mouseClick(dialog.lbSaveMessageFileExists, Qt::LeftButton);
  ASSERT_EQ(Answers.Opened.size(), 1);
  EXPECT_EQ(Answers.Opened[0], QUrl::fromLocalFile(Folder));

  dialog.memoSaveFileName->setPlainText("other");
  EXPECT_FALSE(Shown(dialog.pnlFileExists));
  dialog.memoSaveFileName->setPlainText("keep");  // a different extension is another file
  EXPECT_FALSE(Shown(dialog.pnlFileExists));
  dialog.memoSaveFileName->setPlainText("image");
  EXPECT_TRUE(Shown(dialog.pnlFileExists));

  // A folder typed without its trailing "/" still looks inside it, not beside it.
  dialog.memoSaveSelectFolder->setPlainText(Folder.chopped(1));
  EXPECT_TRUE(Shown(dialog.pnlFileExists));
  EXPECT_EQ(dialog.ExistingFileFolder(), Folder);
  // A folder of that name is no existing file.
  WriteFile(Folder + "sub.png/x", "");
  dialog.memoSaveFileName->setPlainText("sub");
  EXPECT_FALSE(Shown(dialog.pnlFileExists));
}

TEST_F(SaveAsDialog, OkStoresTheChoices) {
  WV.AssemblyParams->FileExt = "tiff";
  WV.Params->SetValue("SaveCurFolder", Folder);
  TfrmSaveAs dialog(&WV);
  dialog.memoSaveFileName->setPlainText("  ");  // spaces pass the emptiness test
  dialog.cbSaveUseNumberPagesValuesFileName->click();
  dialog.edtSavePages->setText("pp");
  QTest::mouseClick(dialog.rbt1, Qt::LeftButton);
  WV.OneFile = 7;
  dialog.btnSaveOk->click();
  EXPECT_TRUE(Answers.Messages.isEmpty());
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(WV.Params->Value("SaveCurFolder"), Folder);
  EXPECT_EQ(WV.Params->Value("SaveCurNameFile"), "  ");
  EXPECT_EQ(WV.Params->Value("SaveUseDateTime"), "0");
  EXPECT_EQ(WV.Params->Value("SaveUseNumberPages"), "1");
  EXPECT_EQ(WV.Params->Value("SavePagesCaption"), "pp");
  EXPECT_EQ(WV.OneFile, 0);
  EXPECT_EQ(WV.SaveFileName, "  _1_pp.tiff");

  // Opened again, the dialog shows what was stored.
  TfrmSaveAs again(&WV);
  EXPECT_EQ(again.memoSaveSelectFolder->toPlainText(), Folder);
  EXPECT_TRUE(again.cbSaveUseNumberPagesValuesFileName->isChecked());
  EXPECT_EQ(again.edtSavePages->text(), "pp");
}

TEST_F(SaveAsDialog, CancelButtonClearsTheExportFlagsFrameCloseDoesNot) {
  WV.ExportPdf = 1;
  WV.ExportRtf = 1;
  {
    TfrmSaveAs dialog(&WV);
    dialog.reject();  // frame or Escape
    EXPECT_EQ(dialog.result(), mrCancel);
    EXPECT_EQ(WV.ExportPdf, 1);
    EXPECT_EQ(WV.ExportRtf, 1);
  }
  TfrmSaveAs dialog(&WV);
  dialog.memoSaveSelectFolder->setPlainText(Folder);
  dialog.btnSaveCancel->click();
  EXPECT_EQ(dialog.result(), mrCancel);
  EXPECT_EQ(WV.ExportPdf, 0);
  EXPECT_EQ(WV.ExportRtf, 0);
  EXPECT_EQ(WV.Params->Value("SaveCurFolder"), "");
}

TEST_F(SaveAsDialog, ExecuteAnswersOkOrCancel) {
  WV.Params->SetValue("SaveCurFolder", Folder);
  auto press = [](const char* button) {
    QTimer::singleShot(0, [button] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      modal->findChild<QPushButton*>(button)->click();
    });
  };
  press("btnSaveOk");
  EXPECT_EQ(ExecuteSaveAs(&WV), mrOk);
  EXPECT_EQ(WV.Params->Value("SaveCurNameFile"), "image");
  press("btnSaveCancel");
  EXPECT_EQ(ExecuteSaveAs(&WV), mrCancel);
}

}  // namespace
