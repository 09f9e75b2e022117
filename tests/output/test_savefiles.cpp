// Saving the result pages through the Save action: byte copies named by the base name and its
// counter, one multipage TIFF with the chosen compression (read back with tiffinfo), the text of
// a recognition run as exact UTF-8 bytes, pages whose files are gone, Cancel, a read-only folder,
// and the write test that never touches the target itself.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "FreeImageQt.h"
#include "ProjectWorkValue.h"
#include "WriterTesting.h"
#include "dmHead.h"
#include "saveasfrm.h"
#include "uSaveTarget.h"

namespace {

// Fixture over WriterTest with helpers that fill the gallery, run the Save action with a scripted
// answer to the save-as dialog, and read back a TIFF's compression. Each test assembles before
// saving, because what Save writes is compared with the assembled result pages.
class Save : public WriterTest {
 protected:
  // Adds n pattern pages named p0, p1 and so on with the given extension. The first PatternPage
  // argument grows by 10 per page (120, 130, 140 for n = 3) and the index is passed too, so each
  // page is built from its own arguments.
  void AddPages(int n, const char* ext = "png") {
    for (int i = 0; i < n; ++i)
      AddPage(QString("p%1.%2").arg(i).arg(ext), PatternPage(120 + 10 * i, 80, i), 96);
  }
  // Queues the answer to the save-as dialog before triggering acnSave: the dialog runs modally
  // inside the trigger, so an answer queued afterwards would come too late. choose gets the dialog
  // before it answers, and ok picks OK or Cancel.
  void RunSave(std::function<void(TfrmSaveAs&)> choose = nullptr, bool ok = true) {
    AnswerSaveAs(std::move(choose), ok);
    DataModHead->acnSave->trigger();
  }
  // rbt1 is the one-file-per-page choice. For TIFF output the dialog starts on one multipage file,
  // so the copy tests must tick this.
  static void Batch(TfrmSaveAs& d) { d.rbt1->setChecked(true); }
  // tiffinfo's directory count and the compression schemes it names.
  static QStringList TiffCompressions(const QString& path) {
    // One entry per "Compression Scheme:" line, so the list's length is the number of directories,
    // i.e. pages.
    QStringList schemes;
    // RunTool's output is taken as UTF-8 text.
    const QString info = QString::fromUtf8(RunTool("tiffinfo", {path}));
    // section(':', 1) keeps what follows the first colon, so "  Compression Scheme: LZW" gives
    // "LZW".
    for (const QString& line : info.split('\n'))
      if (line.trimmed().startsWith("Compression Scheme:"))
        schemes << line.section(':', 1).trimmed();
    return schemes;
  }
};

// Three PNG result pages saved as copies must equal the assembled files byte for byte and take the
// numbers 1 to 3.
TEST_F(Save, ImageCopiesAreByteCopiesNamedByTheCounter) {
  AddPages(3);
  const QStringList pages = Assemble();
  RunSave();
  EXPECT_EQ(SaveAsShown, 1);
  EXPECT_EQ(FilesIn(Out), (QStringList{"scan1.png", "scan2.png", "scan3.png"}));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ReadFile(Out + QString("scan%1.png").arg(i + 1)), ReadFile(pages[i]));
  // The stored name moves past the numbers used: three pages from scan1 leave scan4.
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan4");
  EXPECT_TRUE(Dialogs.Opened.isEmpty());  // copies are not opened
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  // The target is written to a temporary file first (see the SaveTarget tests), so none may be
  // left behind.
  EXPECT_TRUE(HiddenFilesIn(Out).isEmpty());
  ExpectFooterIdle();

  // JPEG pages take the output name's extension pair; an existing file is replaced.
  WV->AssemblyParams->format_out = 1;
  WV->AssemblyParams->jpeg_Ext = 1;  // pages "Assembly_<n>.jpg", copies ".jpeg"
  const QStringList jpegs = Assemble();
  // A file already named scan4.jpeg is written first, to show that the copy replaces it.
  WriteFile(Out + "scan4.jpeg", "older");
  // The save starts from the stored scan4, so three pages become scan4 to scan6 and scan7 is
  // stored.
  RunSave();
  EXPECT_EQ(ReadFile(Out + "scan4.jpeg"), ReadFile(jpegs[0]));
  EXPECT_EQ(ReadFile(Out + "scan6.jpeg"), ReadFile(jpegs[2]));
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan7");
}

// Both pages get the same name, "report" plus the page count 1 and the caption. The clash is
// resolved by adding " [1]" to the base, and the stored name becomes "report [2]".
TEST_F(Save, BaseNameWithoutDigitsAndTheNamePartsOfFollowingFiles) {
  AddPages(2);
  Assemble();
  WV->Params->SetValue("SaveCurNameFile", "report");
  WV->Params->SetValue("SaveUseNumberPages", "1");
  WV->Params->SetValue("SavePagesCaption", "pages");
  RunSave();
  // The expected files: "report_1_pages.png" and "report [1]_1_pages.png".
  EXPECT_EQ(FilesIn(Out), (QStringList{"report [1]_1_pages.png", "report_1_pages.png"}));
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "report [2]");
}

TEST_F(Save, TiffPagesAsCopiesOrOneMultipageFile) {
  AddPages(3, "tif");
  WV->AssemblyParams->format_out = 2;
  WV->AssemblyParams->tiff_pix = 0;    // 1 bit
  WV->AssemblyParams->tiff_press = 3;  // the result pages are LZW
  const QStringList pages = Assemble();
  // Checks that an assembly with format_out 2 sets the output extension to "tiff", which the
  // expected names rely on.
  ASSERT_EQ(WV->AssemblyParams->FileExt, "tiff");

  RunSave(Batch);
  EXPECT_EQ(FilesIn(Out), (QStringList{"scan1.tiff", "scan2.tiff", "scan3.tiff"}));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ReadFile(Out + QString("scan%1.tiff").arg(i + 1)), ReadFile(pages[i]));
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan4");

  struct TCase {
    int Press;
    const char* Scheme;
  } cases[] = {{2, "CCITT Group 4"}, {1, "CCITT Group 3"}, {0, "None"}, {3, "LZW"}};
  int number = 4;
  for (const TCase& c : cases) {
    WV->AssemblyParams->tiff_press = c.Press;
    RunSave();  // one file is the dialog's first choice for TIFF
    const QString file = Out + QString("scan%1.tiff").arg(number);
    // Three entries, one per page, all with the chosen scheme.
    EXPECT_EQ(TiffCompressions(file), QStringList(3, c.Scheme)) << c.Scheme;
    // Each multipage save uses one number, so the stored name moves on by one per case.
    EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), QString("scan%1").arg(++number));
    EXPECT_EQ(WV->SaveFileName, QString("scan%1").arg(number));  // no extension
  }
  EXPECT_TRUE(Dialogs.Opened.isEmpty());
  EXPECT_TRUE(HiddenFilesIn(Out).isEmpty());
  ExpectFooterIdle();
}

TEST_F(Save, MultipageTiffHoldsEveryPageUnchanged) {
  for (int i = 0; i < 3; ++i)
    AddPage(QString("p%1.png").arg(i), PatternPage(300 + 40 * i, 420 - 30 * i, i), 96);
  struct TCase {
    uint8_t Pix;
    int Press;
    int Bpp;
  } cases[] = {{0, 2, 1}, {2, 3, 8}, {3, 0, 24}, {4, 3, 32}, {1, 3, 4}};
  // number counts the multipage files, one per case, since each save takes the next name.
  int number = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Pix));
    WV->AssemblyParams->format_out = 2;
    WV->AssemblyParams->tiff_pix = c.Pix;
    WV->AssemblyParams->tiff_press = c.Press;
    const QStringList pages = Assemble();
    RunSave();
    const QString file = Out + QString("scan%1.tiff").arg(number++);
    int code = -1;
    // tiffcp must read the whole file and exit with 0; copy.tiff is only its scratch output.
    RunTool("tiffcp", {file, Home.Root() + "copy.tiff"}, &code);  // libtiff reads it all
    EXPECT_EQ(code, 0);
    TFreeImageMultiPage multi;
    ASSERT_TRUE(multi.Open(file, FIF_TIFF, true, false));
    ASSERT_EQ(multi.PageCount(), 3);
    for (int p = 0; p < 3; ++p) {
      const TFreeImageMultiPage::TLockedPage page = multi.LockPage(p);
      ASSERT_TRUE(page);
      // Each tiff_pix case must give pages of its own bit depth, e.g. tiff_pix 3 gives 24 bits.
      EXPECT_EQ(int(FreeImage_GetBPP(page.Get())), c.Bpp);
      const TFreeImageBitmap result = LoadFreeImage(pages[p], FIF_TIFF);
      // Both sides are converted to RGB888, so pages of different bit depths are compared by their
      // pixels.
      EXPECT_EQ(FreeImageToQImage(page.Get()).convertToFormat(QImage::Format_RGB888),
                FreeImageToQImage(result.get()).convertToFormat(QImage::Format_RGB888));
    }
  }
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

// JPEG compression chosen after an assembly: the library would write the pages of 1, 4 and 32
// bits as LZW, so they are refused like pages that cannot be loaded; 8 and 24 bits take JPEG.
TEST_F(Save, MultipageTiffWithJpegCompressionTakesOnlyEightAndTwentyFourBitPages) {
  AddPages(2);
  WV->AssemblyParams->format_out = 2;
  struct TCase {
    uint8_t Pix;
    bool Written;
  } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, false}};
  int number = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Pix));
    WV->AssemblyParams->tiff_pix = c.Pix;
    // The pages are assembled with LZW, then the compression is switched to JPEG before saving, as
    // the comment above describes.
    WV->AssemblyParams->tiff_press = 3;
    Assemble();
    WV->AssemblyParams->tiff_press = 4;
    Dialogs.Messages.clear();
    RunSave();
    const QString file = Out + QString("scan%1.tiff").arg(number);
    if (c.Written) {
      EXPECT_EQ(TiffCompressions(file), QStringList(2, "JPEG"));
      EXPECT_TRUE(Dialogs.Messages.isEmpty());
      // number moves on only when a file was written. A refused save keeps the stored name, so the
      // next case reuses the number.
      ++number;
    } else {
      EXPECT_FALSE(QFile::exists(file));
      EXPECT_EQ(Dialogs.Messages,
                QStringList{"None of the result pages could be saved: nothing was written."});
    }
    EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), QString("scan%1").arg(number));
  }
  EXPECT_TRUE(HiddenFilesIn(Out).isEmpty());
  ExpectFooterIdle();
}

TEST_F(Save, PagesWhoseFilesAreGoneAreReportedAndNotCounted) {
  AddPages(3);
  const QStringList pages = Assemble();
  // The middle result page's file is removed before saving.
  QFile::remove(pages[1]);
  RunSave();
  // The missing page takes no number: page 3 becomes scan2.png.
  EXPECT_EQ(FilesIn(Out), (QStringList{"scan1.png", "scan2.png"}));
  EXPECT_EQ(ReadFile(Out + "scan2.png"), ReadFile(pages[2]));
  // The result pages are named Assembly_<n> from 1, so pages[1] is Assembly_2.png.
  EXPECT_EQ(Dialogs.Messages, QStringList{"These result pages could not be saved: Assembly_2.png"});
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan3");

  // The multipage file holds the pages that could be loaded.
  AddPage("t.tif", PatternPage(50, 40), 96);
  // Three gallery ids are selected, the last one being the TIFF page just added.
  WV->SelectedIds = QStringList{"1", "2", "4"};
  WV->AssemblyParams->format_out = 2;
  const QStringList tiffs = Assemble();
  QFile::remove(tiffs[0]);
  // The first page is removed and the third is overwritten with bytes that are not an image, so
  // only the second can be loaded.
  WriteFile(tiffs[2], "not an image");
  Dialogs.Messages.clear();
  RunSave();
  // A single directory in the file: only the second page was written.
  EXPECT_EQ(TiffCompressions(Out + "scan3.tiff").size(), 1);
  EXPECT_EQ(Dialogs.Messages,
            QStringList{"These result pages could not be saved: Assembly_1.tiff, Assembly_3.tiff"});
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan4");

  // Nothing to save: nothing written, the name stays.
  for (const QString& t : tiffs) QFile::remove(t);
  Dialogs.Messages.clear();
  RunSave();
  EXPECT_EQ(Dialogs.Messages,
            QStringList{"None of the result pages could be saved: nothing was written."});
  EXPECT_FALSE(QFile::exists(Out + "scan4.tiff"));
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan4");
  EXPECT_TRUE(HiddenFilesIn(Out).isEmpty());
  ExpectFooterIdle();
}

TEST_F(Save, RecognisedTextIsWrittenAsUtf8AndOpened) {
  AddPages(1);
  Assemble();
  WV->OcrMode = 1;
  WV->AssemblyParams->FileExt = "txt";
  WV->ExportRtf = 1;  // left from an earlier RTF export
  // Each entry, empty ones included, is written followed by "\n", which gives the four newlines
  // expected below.
  WV->OcrText = QStringList{QString::fromUtf8("Grüße, Привет"), "", "second page", ""};
  bool groupShown = true;
  // The mode group is hidden for recognised text, so choose records whether it was shown.
  RunSave([&](TfrmSaveAs& d) { groupShown = !d.gbSaveMode->isHidden(); });
  EXPECT_FALSE(groupShown);
  EXPECT_EQ(FilesIn(Out), QStringList{"scan1.txt"});
  EXPECT_EQ(ReadFile(Out + "scan1.txt"),
            QString::fromUtf8("Grüße, Привет\n\nsecond page\n\n").toUtf8());
  // Unlike image copies, the written text file is opened.
  EXPECT_EQ(Dialogs.Opened, QList<QUrl>{QUrl::fromLocalFile(Out + "scan1.txt")});
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan2");
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(Save, AfterAnRtfExportCopiesKeepTheirOwnExtension) {
  AddPages(1);
  Assemble();
  AnswerSaveAs();
  DataModHead->acnMSWord->trigger();
  ASSERT_TRUE(QFile::exists(Out + "scan1.rtf"));
  Assemble();  // a new assembly of PNG pages
  RunSave();
  // The copy takes .png, not the .rtf of the export, and its number follows the counter the export
  // left.
  EXPECT_TRUE(QFile::exists(Out + "scan3.png"));
  EXPECT_EQ(FilesIn(Out), (QStringList{"scan1.rtf", "scan3.png"}));
}

TEST_F(Save, CancelAndNoPages) {
  AddPages(2);
  Assemble();
  RunSave(nullptr, false);
  EXPECT_TRUE(FilesIn(Out).isEmpty());
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan1");
  ExpectFooterIdle();

  // With no selection the message comes before any dialog, so SaveAsShown stays at 1.
  WV->SelectedIds.clear();
  RunSave();
  EXPECT_EQ(Dialogs.Messages, QStringList{"No object from the image gallery has been selected!"});
  EXPECT_EQ(SaveAsShown, 1);
  ExpectFooterIdle();
}

// A saver or export with nothing to write says so and writes no file: no text file without
// recognised text, no copies or multipage TIFF without result pages, no RTF document without
// pages.
TEST_F(Save, NothingToWriteWritesNoFileAndSaysSo) {
  const QString noPages = "There are no result pages to save: nothing was written.";
  const QString noText = "The recognition found no text to save: nothing was written.";
  const struct {
    const char* What;
    std::function<void()> Prepare;
    std::function<void(TmdSkaloWorkValue*)> Run;
    QString Message;
  } cases[] = {
      {"text of no lines", [this] { WV->OcrText.clear(); },
       [](TmdSkaloWorkValue* wv) { wv->SaveOcrText(); }, noText},
      {"text of blank lines",
       [this] {
         // Lines holding only blanks and tabs count as no text.
         WV->OcrText = QStringList{"", " \t", ""};
       },
       [](TmdSkaloWorkValue* wv) { wv->SaveOcrText(); }, noText},
      {"copies without result pages", [this] { DataModHead->mdAssembly->Close(); },
       [](TmdSkaloWorkValue* wv) { wv->SaveImageFiles(); }, noPages},
      {"multipage TIFF without result pages",
       [this] {
         // OneFile is set and every assembly record is deleted, so SaveTiffFiles finds no page.
         WV->OneFile = 1;
         while (DataModHead->mdAssembly->RecordCount() > 0) DataModHead->mdAssembly->Delete();
       },
       [](TmdSkaloWorkValue* wv) { wv->SaveTiffFiles(); }, noPages},
      {"RTF of pages all deleted",
       [this] {
         while (DataModHead->mdImages->RecordCount() > 0) DataModHead->mdImages->Delete();
         // Only the RTF flag is set, so ExportDocument takes the RTF path.
         WV->ExportPdf = 0;
         WV->ExportRtf = 1;
       },
       [](TmdSkaloWorkValue* wv) { wv->ExportDocument(); },
       "The pages of the last assembly have all been deleted: nothing was written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case reopens the gallery and the assembly and re-adds pages, so one case's deletions do
    // not carry into the next.
    DataModHead->mdImages->Close();
    DataModHead->mdImages->Open();
    DataModHead->mdAssembly->Close();
    DataModHead->mdAssembly->Open();
    WV->SelectedIds.clear();
    AddPages(2);
    Assemble();
    // One line of text is set so that only Prepare empties it.
    WV->OcrText = QStringList{"text"};
    c.Prepare();
    Dialogs.Messages.clear();
    {
      const QObject answers;  // an answer that no dialog took goes with it
      // If the dialog appears, OK is clicked on it.
      WhenModal<TfrmSaveAs>([](TfrmSaveAs* d) { d->btnSaveOk->click(); }, &answers,
                            TIfNoDialog::Ignore);
      c.Run(WV);
    }
    EXPECT_EQ(Dialogs.Messages, QStringList{c.Message});
    EXPECT_TRUE(FilesIn(Out).isEmpty()) << FilesIn(Out).join(", ").toStdString();
    EXPECT_TRUE(HiddenFilesIn(Out).isEmpty());
    EXPECT_TRUE(Dialogs.Opened.isEmpty());
    // Nothing written, so the stored name stays at scan1.
    EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan1");
    EXPECT_FALSE(WV->ProgressBar->isVisible());
  }
}

TEST_F(Save, ReadOnlyFolderGivesAnErrorAndKeepsTheOlderFiles) {
  AddPages(2);
  Assemble();
  WriteFile(Out + "scan1.png", "older");
  WriteFile(Out + "scan1.tiff", "older");
  WriteFile(Out + "scan1.txt", "older");
  // Mode 0555 removes write permission from the output folder.
  ASSERT_EQ(chmod(QFile::encodeName(Out).constData(), 0555), 0);
  {
    const TBoundByFileModes asUser;
    // When asUser does not report Bound, the test is skipped.
    if (!asUser.Bound()) GTEST_SKIP() << TBoundByFileModes::NotBound;
    RunSave();  // copies
    WV->AssemblyParams->format_out = 2;
    Assemble();
    RunSave();  // one multipage file
    WV->OcrMode = 1;
    WV->AssemblyParams->FileExt = "txt";
    WV->OcrText = QStringList{"text"};
    RunSave();
  }
  // The mode is restored before the ASSERT below, because a failing ASSERT returns early and would
  // otherwise leave the folder unwritable.
  chmod(QFile::encodeName(Out).constData(), 0755);
  // One error each for the copies, the multipage file and the text.
  ASSERT_EQ(Dialogs.Errors.size(), 3);
  for (const QString& e : Dialogs.Errors)
    EXPECT_TRUE(e.startsWith("The file cannot be created \"" + Out)) << e.toStdString();
  for (const char* name : {"scan1.png", "scan1.tiff", "scan1.txt"})
    EXPECT_EQ(ReadFile(Out + name), "older") << name;
  EXPECT_EQ(FilesIn(Out).size(), 3);
  EXPECT_TRUE(HiddenFilesIn(Out).isEmpty());
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan1");
  ExpectFooterIdle();
}

// A write that a full disk takes only in part fails with the system's reason, and the target's
// folder keeps no part of it.
TEST(SaveTarget, AFullDiskNamesTheSystemsReason) {
  const QTemporaryDir dir;
  const QString target = dir.path() + "/doc.rtf";
  try {
    TSaveTarget file(target);
    // The 64 KiB write is far over the 1024 limit, so Write must throw rather than reach the
    // ADD_FAILURE.
    const TFileSizeLimit full(1024);
    file.Write(QByteArray(64 * 1024, 'x'));
    ADD_FAILURE() << "no error on a full disk";
  } catch (const ESaveFileError& e) {
    EXPECT_TRUE(e.Message().endsWith("\"" + target + "\": File too large"))
        << e.Message().toStdString();
  }
  // After the failure the folder holds no file, hidden or not.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(SaveTarget, WriteTestAndAbandonedWritesLeaveTheTargetAlone) {
  TTestHome home;
  const QString target = home.Root() + "doc.pdf";
  WriteFile(target, "older");
  struct stat before {};
  ASSERT_EQ(stat(QFile::encodeName(target).constData(), &before), 0);
  {
    TSaveTarget copy(target);  // the write test of a copy whose source is gone
    // A copy whose source is missing returns false.
    EXPECT_FALSE(CopyToTarget(home.Root() + "gone.png", copy));
  }
  {
    TSaveTarget file(target);
    file.Write("half a docu");
    // While it is open, the write goes to a temporary ".tmp" path that exists on disk.
    EXPECT_TRUE(file.TempPath().endsWith(".tmp"));
    EXPECT_TRUE(QFile::exists(file.TempPath()));
  }  // abandoned
  struct stat after {};
  ASSERT_EQ(stat(QFile::encodeName(target).constData(), &after), 0);
  // Same inode: the target was neither replaced nor rewritten, and its contents are checked next.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(ReadFile(target), "older");
  EXPECT_EQ(FilesIn(home.Root()), QStringList{"doc.pdf"});
  EXPECT_TRUE(HiddenFilesIn(home.Root()).isEmpty());

  {
    TSaveTarget file(target);
    file.Write("new");
    // Commit puts the written bytes in place of the target.
    file.Commit();
  }
  EXPECT_EQ(ReadFile(target), "new");
  struct stat made {};
  ASSERT_EQ(stat(QFile::encodeName(target).constData(), &made), 0);
  // The replaced file keeps the permission bits of the file it replaced.
  EXPECT_EQ(made.st_mode & 0777, before.st_mode & 0777);
  // A target in a folder that does not exist throws at construction.
  EXPECT_THROW(TSaveTarget{home.Root() + "missing/doc.pdf"}, ESaveFileError);

  // A new file gets the mode of the process's umask, which is left as it is.
  const mode_t mask = umask(027);
  {
    TSaveTarget file(home.Root() + "new.pdf");
    file.Write("new");
    file.Commit();
  }
  // umask returns the previous mask. Getting 027 back shows that TSaveTarget left the umask
  // unchanged.
  EXPECT_EQ(umask(mask), mode_t(027));
  ASSERT_EQ(stat(QFile::encodeName(home.Root() + "new.pdf").constData(), &made), 0);
  // 0640 is 0666 with the 027 mask removed.
  EXPECT_EQ(made.st_mode & 0777, 0640u);
}

}  // namespace
