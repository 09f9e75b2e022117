// Edit and Recognize: the ticked pages become result records, files and thumbnails, and the
// recognised text is collected with each page's place in it. The program's real modules run:
// gallery, viewer, footer and main window, the import, the renderer, the real engine in process
// and the real pagereader.

#include <gtest/gtest.h>

#include <FreeImage.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "FreeImageQt.h"
#include "HostilePages.h"
#include "OcrTestPages.h"
#include "OutputTestSteps.h"
#include "ProgramTest.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "TestWait.h"
#include "dmHead.h"
#include "footer.h"
#include "frmMain.h"
#include "imagegalleryf.h"
#include "ImageContaner.h"
#include "imageviewerf.h"
#include "tesseractocr.h"
#include "uAppModule.h"
#include "uAssembly.h"
#include "uCommands.h"
#include "uErrors.h"
#include "uModuleFactory.h"
#include "uProgram.h"

namespace {

// Stands in the options panel's place: notes every command it is handed, and throws at the
// ThrowAt-th command named ThrowOn (the gallery, before it, has handled it by then).
class TCommandLog : public TAppModule {
 public:
  explicit TCommandLog(QObject* owner) : TAppModule(owner) {}
  QString ModuleName() const override { return "log"; }
  void HandleCommand(TCustomCommand* cmd) override {
    Log(cmd);
    if (!ThrowOn.isEmpty() && !Names.isEmpty() && Names.last() == ThrowOn && --ThrowAt == 0)
      throw EDatabaseError("a receiver of " + ThrowOn + " failed");
  }
  void Log(TCustomCommand* cmd) {
#define SKALO_LOG(Name) \
  if (IsCommand<Name>(cmd)) return void(Names << #Name)
    SKALO_LOG(TImageGalleryCountSelectImage);
    SKALO_LOG(TImageen_ClearImageAssembly);
    SKALO_LOG(TFooterWindow_Refresh);
    SKALO_LOG(TImageen_AppendImageAssembly);
    SKALO_LOG(TSelectItemGlobalCounterAssembly);
    SKALO_LOG(TAssemblyOptionAssemblyShow);
    SKALO_LOG(TAssemblyOptionOCRShow);
    SKALO_LOG(THideImageTools);
    SKALO_LOG(TImageViewer_ShowCurImage);
#undef SKALO_LOG
    Names << "other";
  }
  static inline QStringList Names;
  static inline QString ThrowOn;
  static inline int ThrowAt = 0;
};

TCodeModuleSteps AssemblySteps() {
  return OutputTestSteps({ModuleClass<TImageGalleryAppModule>(),
                          ModuleClass<TImageViewerAppModule>(), ModuleClass<Tfooterappmodule>(),
                          ModuleClass<TCommandLog>()});
}

// A page image of one colour with the given resolution, written by FreeImage.
void WritePage(const QString& path, FREE_IMAGE_FORMAT fif, int w, int h, int dpi = 96,
               QColor colour = QColor(40, 90, 160)) {
  ASSERT_TRUE(WritePageFile(path, fif, OneColourPicture(w, h, colour), dpi));
}

QSize FileImageSize(const QString& path) {
  const TFreeImageBitmap dib = LoadFreeImage(path, FileTypeByContent(path));
  return dib ? QSize(int(FreeImage_GetWidth(dib.get())), int(FreeImage_GetHeight(dib.get())))
             : QSize();
}

// A stand-in pagereader in a folder of its own: a script, or a file that cannot be started. Its
// time-out for a page leaves a loaded machine ample time to start a shell; only a stand-in that
// never answers waits for it.
class TStandInWorker {
 public:
  explicit TStandInWorker(const QByteArray& body, bool executable = true) {
    WriteFile(Program(), "#!/bin/sh\nd=$(dirname \"$0\")\n" + body);
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) p |= QFile::ExeOwner;
    QFile::setPermissions(Program(), p);
  }
  QString Program() const { return Dir.path() + "/pagereader"; }
  TAssemblyOptions Options() const {
    TAssemblyOptions options;
    options.Worker.ProgramDir = Dir.path();
    options.Worker.PageTimeoutMs = 10'000;
    return options;
  }
  QTemporaryDir Dir;
};

// Answers Hello for the first page, then does what `second` says.
QByteArray FirstAnswersThen(const QByteArray& second) {
  return "if [ -e \"$d/answered\" ]; then " + second +
         "; fi\ntouch \"$d/answered\"\necho 48656C6C6F0D0A\n";
}

class AssemblyTest : public ProgramTest {
 protected:
  void SetUp() override {
    Start(AssemblySteps());
    WV->ConfigDir.clear();  // nothing to save at the end
    WV->AssemblyParams->format_out = 0;
    Files = Home.Root() + "in/";
    QDir().mkpath(Files);
    TCommandLog::Names.clear();
    TCommandLog::ThrowOn.clear();
  }

  // Imports the files through the Open action, as the user does.
  void Open(const QStringList& names) {
    Dialogs.FilesToOpen.clear();
    for (const QString& n : names) Dialogs.FilesToOpen << Files + n;
    DataModHead->acnOpen->trigger();
  }
  // Text pages Hello and World, imported.
  void OpenHelloWorld() {
    ASSERT_TRUE(RenderTextPage(Files + "hello.png", {"Hello"}, 72, QSize(900, 300)));
    ASSERT_TRUE(RenderTextPage(Files + "world.png", {"World"}, 72, QSize(900, 300)));
    Open({"hello.png", "world.png"});
  }
  void Edit() { DataModHead->acnToFasten->trigger(); }
  void Recognize(const QString& version, const QString& language = "eng") {
    WV->TesseractVersion = version;
    WV->OcrLanguage = language;
    DataModHead->acnRecog->trigger();
  }
  // The next runs use these options (where pagereader is, its time-out).
  void UseOptions(const TAssemblyOptions& options) {
    WV->Operations.BuildAssembly = [wv = WV, options] { return BuildAssembly(wv, options); };
  }

  TfrmImageGallery* Gallery() const { return ImageGalleryAppModule->Form(); }
  TfrmImageViewer* Viewer() const { return ImageViewerAppModule->Form(); }
  const std::vector<TAssemblyRecord>& Results() const { return DataModHead->mdAssembly->Records(); }
  QString TextForm() const {
    QString text;
    for (const QString& line : WV->OcrText) text += line + '\n';
    return text;
  }

  // What every run leaves, finished or ended early: `pages` complete result pages, each with its
  // record, list item and thumbnail; no record being appended; the guard low; the bar hidden and
  // panel 4 back to text; the result tab shown when there is a result page.
  void ExpectTidy(int pages) {
    TAssemblyTable* results = DataModHead->mdAssembly;
    EXPECT_EQ(results->RecordCount(), pages);
    EXPECT_NE(results->State(), TDataSet::dsInsert);
    EXPECT_EQ(WV->AssemblyCounter, pages);
    EXPECT_EQ(Gallery()->ListViewAssembly->count(), pages);
    EXPECT_EQ(DataModHead->imgAssembly->Count(), pages);
    for (int i = 0; i < pages && i < results->RecordCount(); ++i) {
      EXPECT_EQ(results->Records()[size_t(i)].id, i + 1);
      EXPECT_FALSE(results->Records()[size_t(i)].name_img.isEmpty());
      EXPECT_EQ(Gallery()->ListViewAssembly->item(i)->text(), QString::number(i + 1));
    }
    EXPECT_EQ(WV->Guard, 0);
    EXPECT_TRUE(WV->ProgressBar->isHidden());
    EXPECT_EQ(WV->ProgressBar->value(), 0);
    EXPECT_FALSE(WV->StatusBar->PanelOwnerDraw(4));
    if (pages > 0) {
      EXPECT_EQ(DataModHead->dsImages->DataSet, results);
    }
  }

  // Lets the gallery's preview timers show the selected page or result page.
  void WaitForPreview() {
    EXPECT_TRUE(WaitForTimers({Gallery()->tmrUpdatePreview, Gallery()->tmrUpdatePreviewAssebly}));
  }

  TTestHome Home;
  TRecordingDialogs Dialogs;
  QString Files;
};

TEST_F(AssemblyTest, EditMakesOneRecordFileAndThumbnailPerTickedPage) {
  WritePage(Files + "a.png", FIF_PNG, 400, 300);
  WritePage(Files + "b.jpg", FIF_JPEG, 300, 400, 200);
  WritePage(Files + "c.png", FIF_PNG, 200, 100);
  Open({"a.png", "b.jpg", "c.png"});
  ASSERT_EQ(DataModHead->mdImages->RecordCount(), 3);
  // Page 2 turned half round with its own settings; page 3 not ticked.
  {
    WV->Guard = 1;
    TImagesTable* pages = DataModHead->mdImages;
    ASSERT_TRUE(pages->LocateId(2));
    pages->Edit();
    pages->Buf().Rotate = 180;
    pages->Buf().brightness = 12;
    pages->Buf().contrast = -7;
    pages->Buf().imgOption = "1";
    pages->Post();
    WV->Guard = 0;
  }
  Gallery()->ListView1->SetChecked(2, false);
  WV->OutputDpi = 96;

  TCommandLog::Names.clear();
  Edit();
  EXPECT_EQ(TCommandLog::Names,
            QStringList({"TAssemblyOptionAssemblyShow", "TImageGalleryCountSelectImage",
                         "TImageen_ClearImageAssembly", "TImageen_ClearImageAssembly",
                         "TFooterWindow_Refresh", "TFooterWindow_Refresh",
                         "TImageen_AppendImageAssembly", "TFooterWindow_Refresh",
                         "TImageen_AppendImageAssembly", "TSelectItemGlobalCounterAssembly",
                         "THideImageTools", "TFooterWindow_Refresh"}));
  ExpectTidy(2);
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  EXPECT_TRUE(Dialogs.Errors.isEmpty());
  const auto& r = Results();
  ASSERT_EQ(r.size(), 2u);
  struct TExpected {
    int KodImg, Rotate, Brightness, Contrast;
    const char* Option;
    QSize Size;
  } expected[] = {
      {1, 0, 0, 0, "", QSize(400, 300)},
      // 300 x 400 at 200 dpi is 144 x 192 at 96 dpi.
      {2, 180, 12, -7, "1", QSize(144, 192)},
  };
  for (int i = 0; i < 2; ++i) {
    const TAssemblyRecord& rec = r[size_t(i)];
    const TExpected& e = expected[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(rec.id, i + 1);
    EXPECT_EQ(rec.num, i + 1);
    EXPECT_FALSE(rec.check_img);
    EXPECT_EQ(rec.name_img, QString("Assembly_%1.png").arg(i + 1));
    EXPECT_EQ(rec.image_path, WV->AssemblyDir + rec.name_img);
    EXPECT_EQ(rec.MultiFile, 0);
    EXPECT_EQ(rec.MultiIndex, 0);
    EXPECT_EQ(rec.kod_img, e.KodImg);
    EXPECT_EQ(rec.Rotate, e.Rotate);
    EXPECT_EQ(rec.brightness, e.Brightness);
    EXPECT_EQ(rec.contrast, e.Contrast);
    EXPECT_EQ(rec.imgOption, e.Option);
    EXPECT_EQ(QSize(rec.img_width, rec.img_height), e.Size);
    EXPECT_EQ(FileImageSize(rec.image_path), e.Size);
    EXPECT_EQ(rec.img_dpi, 96);
    EXPECT_EQ(rec.ocr_start, 0);
    EXPECT_EQ(rec.ocr_end, 0);
  }
  EXPECT_EQ(WV->AssemblyParams->FileExt, "png");
  // The newest result page is selected and, once its preview timer has run, on show.
  EXPECT_EQ(Gallery()->ListViewAssembly->currentRow(), 1);
  WaitForPreview();
  EXPECT_EQ(Viewer()->pcIMG->currentWidget(), Viewer()->tsIMGAssembly);
  EXPECT_EQ(ImageViewerAppModule->AssemblyView->FileName, WV->AssemblyDir + "Assembly_2.png");

  // The savers leave the result table's cursor past its end; the next run starts afresh, with
  // the other output resolution, and the old result files are gone.
  DataModHead->mdAssembly->Last();
  DataModHead->mdAssembly->Next();
  WriteFile(WV->TmpDir + "old.bmp", "x");
  Gallery()->ListView1->SetChecked(2, true);
  Gallery()->ListView1->SetChecked(0, false);
  WV->OutputDpi = 48;
  Edit();
  ExpectTidy(2);
  EXPECT_EQ(Results()[0].kod_img, 2);
  EXPECT_EQ(Results()[1].kod_img, 3);
  EXPECT_EQ(Results()[1].img_dpi, 48);
  EXPECT_EQ(QSize(Results()[1].img_width, Results()[1].img_height), QSize(100, 50));
  EXPECT_EQ(QDir(WV->AssemblyDir).entryList(QDir::Files),
            QStringList({"Assembly_1.png", "Assembly_2.png"}));
  EXPECT_FALSE(QFile::exists(WV->TmpDir + "old.bmp"));

  // OCR mode with an engine that is neither 4 nor 5: pages listed at 200 dpi, without text.
  for (const char* version : {"10.0.0", ""}) {
    Recognize(version);
    SCOPED_TRACE(version);
    ExpectTidy(2);
    EXPECT_EQ(WV->OcrMode, 1);
    EXPECT_EQ(WV->AssemblyParams->FileExt, "txt");
    EXPECT_TRUE(WV->OcrText.isEmpty());
    EXPECT_EQ(WV->OcrTextOffset, 0);
    for (const TAssemblyRecord& rec : Results()) {
      EXPECT_EQ(rec.img_dpi, 200);
      EXPECT_EQ(rec.ocr_start, 0);
      EXPECT_EQ(rec.ocr_end, 0);
      EXPECT_EQ(rec.name_img, QString("Assembly_%1.png").arg(rec.num));
    }
  }
}

TEST_F(AssemblyTest, NoTickedPageLeavesTheResultAsItWas) {
  WritePage(Files + "a.png", FIF_PNG, 200, 100);
  Open({"a.png"});
  Edit();
  ExpectTidy(1);
  const QStringList files = QDir(WV->AssemblyDir).entryList(QDir::Files);
  Gallery()->ListView1->SetChecked(0, false);
  Edit();
  EXPECT_EQ(Dialogs.Messages, QStringList({"No object from the image gallery has been selected!"}));
  ExpectTidy(1);
  EXPECT_EQ(QDir(WV->AssemblyDir).entryList(QDir::Files), files);

  // Recognize without a language asks for one and builds nothing.
  Dialogs.Messages.clear();
  Gallery()->ListView1->SetChecked(0, true);
  Recognize("5.3.0", "");
  EXPECT_EQ(Dialogs.Messages, QStringList({"Select the language for recognition (OCR)"}));
  EXPECT_EQ(WV->OcrMode, 0);
  ExpectTidy(1);
}

// The page on show stays the current record whatever the run located: a frame or a setting
// edited in the viewer afterwards lands on that page, also when the run ended early.
TEST_F(AssemblyTest, TheRunLeavesThePageOnShowCurrent) {
  WritePage(Files + "a.png", FIF_PNG, 200, 100);
  WritePage(Files + "b.png", FIF_PNG, 100, 200);
  Open({"a.png", "b.png"});
  for (const bool endsEarly : {false, true}) {
    SCOPED_TRACE(endsEarly ? "ended early with nothing kept" : "whole run");
    Gallery()->ListView1->setCurrentRow(0);
    WaitForPreview();
    ASSERT_EQ(DataModHead->mdImages->Cur().id, 1);
    Gallery()->ListView1->SetChecked(0, false);
    const QString moved = Files + "b.moved";
    if (endsEarly) {
      ASSERT_TRUE(QFile::rename(Files + "b.png", moved));
    }
    Edit();
    if (endsEarly) {
      ASSERT_TRUE(QFile::rename(moved, Files + "b.png"));
    }
    EXPECT_EQ(Dialogs.Messages.size() + Dialogs.Errors.size(), endsEarly ? 1 : 0);
    Dialogs.Messages.clear();
    Dialogs.Errors.clear();
    EXPECT_EQ(DataModHead->mdImages->Cur().id, 1);
    Gallery()->ListView1->SetChecked(0, true);
  }
}

// The Hello/World example: the text form is Hello, LF, LF, World, LF, LF; page 1 covers 0..6,
// page 2 starts at the break before World and covers 7 characters.
TEST_F(AssemblyTest, RecognizeCollectsEachPagesTextWithItsPlace) {
  OpenHelloWorld();
  const QString inProcess = [] {
    TTesseractOCR4 engine;
    return engine.EngineVersion();
  }();
  ASSERT_TRUE(inProcess.startsWith("5."));
  // The engine in process, and pagereader (the real one) for an engine that says it is 4.
  for (const QString& version : {inProcess, QString("4.x")}) {
    SCOPED_TRACE(version.toStdString());
    Recognize(version);
    ExpectTidy(2);
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
    EXPECT_EQ(TextForm(), "Hello\n\nWorld\n\n");
    EXPECT_EQ(WV->OcrText, QStringList({"Hello", "", "World", ""}));
    ASSERT_EQ(Results().size(), 2u);
    EXPECT_EQ(Results()[0].ocr_start, 0);
    EXPECT_EQ(Results()[0].ocr_end, 6);
    EXPECT_EQ(Results()[1].ocr_start, 6);
    EXPECT_EQ(Results()[1].ocr_end, 7);
    EXPECT_EQ(WV->OcrTextOffset, 13);
    for (const TAssemblyRecord& rec : Results()) {
      EXPECT_EQ(rec.img_dpi, 200);
      // The grey page image: 8 bits, the pixel size of the output resolution.
      const TFreeImageBitmap page = LoadFreeImage(rec.image_path, FIF_PNG);
      ASSERT_TRUE(page);
      EXPECT_EQ(FreeImage_GetBPP(page.get()), 8u);
      // 900 x 300 at 96 dpi, narrowed to the output page width of 794.
      EXPECT_EQ(QSize(rec.img_width, rec.img_height), QSize(794, 265));
      EXPECT_EQ(FileImageSize(rec.image_path), QSize(794, 265));
    }

    // The viewer shows the whole text with the newest page's part selected, and another
    // page's part when that page is chosen.
    WaitForPreview();
    QPlainTextEdit* memo = Viewer()->Memo1;
    EXPECT_EQ(Viewer()->pcIMG->currentWidget(), Viewer()->tsOCRViewer);
    EXPECT_EQ(memo->toPlainText(), "Hello\n\nWorld\n\n");
    EXPECT_EQ(memo->textCursor().selectionStart(), 6);
    EXPECT_EQ(memo->textCursor().selectionEnd(), 13);
    Gallery()->ListViewAssembly->setCurrentRow(0);
    WaitForPreview();
    EXPECT_EQ(memo->textCursor().selectionStart(), 0);
    EXPECT_EQ(memo->textCursor().selectionEnd(), 6);
  }

  // An Edit run after it drops the text.
  Edit();
  ExpectTidy(2);
  EXPECT_EQ(WV->OcrMode, 0);
  EXPECT_TRUE(WV->OcrText.isEmpty());
  EXPECT_EQ(Results()[1].ocr_end, 0);
  WaitForPreview();
  EXPECT_EQ(Viewer()->pcIMG->currentWidget(), Viewer()->tsIMGAssembly);
}

// A blank page has an empty text: one empty line, a range of 0 as the first page and of the
// break alone later. A language without data gives no English text on either path.
TEST_F(AssemblyTest, EmptyTextsAndLanguagesWithoutData) {
  WritePage(Files + "blank.png", FIF_PNG, 600, 300, 96, Qt::white);
  ASSERT_TRUE(RenderTextPage(Files + "hello.png", {"Hello"}, 72, QSize(900, 300)));
  Open({"blank.png", "hello.png", "blank.png"});
  for (const char* version : {"5.3.0", "4.x"}) {
    SCOPED_TRACE(version);
    Recognize(version);
    ExpectTidy(3);
    EXPECT_EQ(TextForm(), "\nHello\n\n\n");
    EXPECT_EQ(Results()[0].ocr_start, 0);
    EXPECT_EQ(Results()[0].ocr_end, 0);
    EXPECT_EQ(Results()[1].ocr_start, 0);
    EXPECT_EQ(Results()[1].ocr_end, 7);
    EXPECT_EQ(Results()[2].ocr_start, 7);
    EXPECT_EQ(Results()[2].ocr_end, 1);
  }
  // No data for the language: in process the pages get no text; pagereader answers nothing,
  // which is an empty text.
  Recognize("5.3.0", "xyz");
  ExpectTidy(3);
  EXPECT_TRUE(WV->OcrText.isEmpty());
  Recognize("4.x", "xyz");
  ExpectTidy(3);
  EXPECT_EQ(TextForm(), "\n\n\n");
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  EXPECT_TRUE(Dialogs.Errors.isEmpty());
}

// The three thumbnail cases: landscape 150 wide at x 20, portrait 170 high centred in the band
// of 150, square 170 wide at x 20 cut at the right edge.
TEST_F(AssemblyTest, ThumbnailsOfTheResultPages) {
  struct TCase {
    const char* Name;
    int W, H;
    QRect Picture;  // where the page lies in the 170 x 170 thumbnail
  } cases[] = {
      {"landscape.png", 3000, 2000, QRect(20, 0, 150, 100)},
      {"portrait.png", 2000, 3000, QRect(38, 0, 113, 170)},
      {"square.png", 1000, 1000, QRect(20, 0, 150, 170)},
  };
  QStringList names;
  for (const TCase& c : cases) {
    WritePage(Files + c.Name, FIF_PNG, c.W, c.H, 96, Qt::black);
    names << c.Name;
  }
  Open(names);
  WV->OutputDpi = DataModHead->mdImages->Records()[0].img_dpi;
  WV->OutputPageWidth = 4000;
  Edit();
  ExpectTidy(3);
  for (int i = 0; i < 3; ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(QSize(Results()[size_t(i)].img_width, Results()[size_t(i)].img_height),
              QSize(c.W, c.H));
    const QImage t = DataModHead->imgAssembly->Image(i);
    ASSERT_EQ(t.size(), QSize(170, 170));
    for (int y = 0; y < 170; ++y)
      for (int x = 0; x < 170; ++x)
        if (QColor(t.pixel(x, y)).lightness() != (c.Picture.contains(x, y) ? 0 : 255))
          FAIL() << "pixel " << x << "," << y;
  }
}

// Every early end leaves the finished pages and a tidy workspace, and then says why: with a plain
// message, or through the standard error dialog.
TEST_F(AssemblyTest, AnEarlyEndKeepsTheFinishedPagesAndTidiesUp) {
  OpenHelloWorld();
  auto expectEnd = [this](int kept, const QString& message, const QString& error) {
    ExpectTidy(kept);
    if (kept == 0) {
      EXPECT_EQ(DataModHead->dsImages->DataSet, DataModHead->mdImages);
    }
    EXPECT_EQ(Dialogs.Messages, message.isEmpty() ? QStringList() : QStringList({message}));
    if (error.isEmpty()) {
      EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join("|").toStdString();
    } else {
      ASSERT_EQ(Dialogs.Errors.size(), 1);
      EXPECT_TRUE(Dialogs.Errors[0].startsWith(error)) << Dialogs.Errors[0].toStdString();
    }
    Dialogs.Messages.clear();
    Dialogs.Errors.clear();
    SendMainMessage(UM_SHOW_GALLERY_PAGE, 0);
  };

  {
    SCOPED_TRACE("pagereader missing");
    QTemporaryDir empty;
    TAssemblyOptions options;
    options.Worker.ProgramDir = empty.path();
    UseOptions(options);
    Recognize("4.1.1");
    expectEnd(0, "File " + empty.path() + "/ pagereader not found!", "");
  }
  {
    SCOPED_TRACE("pagereader that cannot be started");
    TStandInWorker worker("echo 41\n", /*executable=*/false);
    UseOptions(worker.Options());
    Recognize("4.1.1");
    expectEnd(0, "", "The OCR program " + worker.Program() + " could not be started: ");
  }
  for (const char* second : {"exec sleep 60", "kill -9 $$"}) {
    SCOPED_TRACE(second);
    TStandInWorker worker(FirstAnswersThen(second));
    UseOptions(worker.Options());
    Recognize("4.1.1");
    expectEnd(1,
              "The text of page 2 (world.png) could not be recognised: the OCR program pagereader "
              "gave no answer. The pages before it are kept.",
              "");
    EXPECT_EQ(TextForm(), "Hello\n\n");
    EXPECT_EQ(Results()[0].ocr_end, 6);
  }
  {
    SCOPED_TRACE("no engine library");
    WV->Operations.BuildAssembly = [wv = WV] { return BuildAssembly(wv); };
    UnloadTesseractLibrary();
    Recognize("5.3.0");
    LoadTesseractLibrary();
    expectEnd(0, "", "Tesseract library is not loaded");
  }
  {
    SCOPED_TRACE("a page file that cannot be read");
    const QString moved = Files + "world.moved";
    ASSERT_TRUE(QFile::rename(Files + "world.png", moved));
    Edit();
    ASSERT_TRUE(QFile::rename(moved, Files + "world.png"));
    expectEnd(1, "", "Cannot read the page file \"" + Files + "world.png\"");
  }
  {
    // The image library answers true for a file it could not write whole.
    SCOPED_TRACE("a result page that is not whole on disk");
    WV->AssemblyParams->format_out = 2;
    WV->AssemblyParams->tiff_pix = 3;
    WV->AssemblyParams->tiff_press = 0;
    {
      const TFileSizeLimit full(1024);
      Edit();
    }
    expectEnd(0, "",
              "Cannot write the result page file \"" + WV->AssemblyDir +
                  "Assembly_1.tiff\": File too large");
    EXPECT_FALSE(QFile::exists(WV->AssemblyDir + "Assembly_1.tiff"));
  }
  // TIFF pages with JPEG compression, which the renderer refuses to write at 1, 4 and 32 bits
  // (it says so itself): the run stops at the first page. At 8 and 24 bits both pages are made.
  WV->AssemblyParams->format_out = 2;
  WV->AssemblyParams->tiff_press = 4;
  const struct {
    uint8_t Pix;
    int Bits;
    bool Refused;
  } depths[] = {{0, 1, true}, {1, 4, true}, {2, 8, false}, {3, 24, false}, {4, 32, true}};
  for (const auto& d : depths) {
    SCOPED_TRACE(QString("%1 bits").arg(d.Bits).toStdString());
    WV->AssemblyParams->tiff_pix = d.Pix;
    Edit();
    expectEnd(d.Refused ? 0 : 2,
              d.Refused ? "The format is not supported. Change compression settings." : "", "");
  }
}

// An early end that keeps no page, started from the result tab, leaves that tab on the empty
// result: no text or page of the run before on show, and a footer that names no result file
// (the run has deleted them).
TEST_F(AssemblyTest, AnEarlyEndWithNothingKeptShowsTheEmptyResult) {
  OpenHelloWorld();
  const struct {
    const char* What;
    QByteArray Worker;  // the stand-in pagereader of the run that ends early; none for Edit
  } cases[] = {
      {"pagereader killed on page 1", "kill -9 $$"},
      {"an answer that is not hexadecimal", "echo zz"},
      {"Edit with a first page file that cannot be read", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const bool ocr = !c.Worker.isEmpty();
    // The run before, its newest page on show.
    WV->Operations.BuildAssembly = [wv = WV] { return BuildAssembly(wv); };
    ocr ? Recognize("5.3.0") : Edit();
    ExpectTidy(2);
    WaitForPreview();
    ASSERT_EQ(WV->StatusBar->PanelText(0), "Assembly_2.png");
    if (ocr) {
      ASSERT_EQ(Viewer()->Memo1->toPlainText(), "Hello\n\nWorld\n\n");
      TStandInWorker worker(c.Worker);
      UseOptions(worker.Options());
      Recognize("4.1.1");
    } else {
      ASSERT_NE(ImageViewerAppModule->AssemblyView->FileName, WV->AssemblyDir);
      const QString moved = Files + "hello.moved";
      ASSERT_TRUE(QFile::rename(Files + "hello.png", moved));
      Edit();
      ASSERT_TRUE(QFile::rename(moved, Files + "hello.png"));
    }
    ExpectTidy(0);
    EXPECT_EQ(Dialogs.Messages.size() + Dialogs.Errors.size(), 1);
    Dialogs.Messages.clear();
    Dialogs.Errors.clear();
    EXPECT_EQ(DataModHead->dsImages->DataSet, DataModHead->mdAssembly);
    for (int panel = 0; panel <= 3; ++panel)
      EXPECT_EQ(WV->StatusBar->PanelText(panel), "") << panel;
    if (ocr) {
      EXPECT_EQ(Viewer()->pcIMG->currentWidget(), Viewer()->tsOCRViewer);
      EXPECT_EQ(Viewer()->Memo1->toPlainText(), "");
    } else {
      const TPagePicture& page = ImageViewerAppModule->AssemblyView->Page;
      const QImage shown = page.Part(QRect(QPoint(0, 0), page.Size()));
      QImage white(shown.size(), shown.format());
      white.fill(Qt::white);
      EXPECT_EQ(Viewer()->pcIMG->currentWidget(), Viewer()->tsIMGAssembly);
      EXPECT_TRUE(shown == white);
    }
  }
}

// A receiver that fails while a page is listed keeps that page (it is complete by then); one
// that fails while the result is shown still leaves the bar hidden and the guard low. Either
// error reaches the standard error dialog.
TEST_F(AssemblyTest, AFailingReceiverLeavesTheBarHidden) {
  WritePage(Files + "a.png", FIF_PNG, 400, 300);
  WritePage(Files + "b.png", FIF_PNG, 300, 400);
  WritePage(Files + "c.png", FIF_PNG, 200, 100);
  Open({"a.png", "b.png", "c.png"});
  struct TCase {
    const char* ThrowOn;
    int ThrowAt;
    int Kept;
  } cases[] = {
      {"TImageen_AppendImageAssembly", 2, 2},
      {"TSelectItemGlobalCounterAssembly", 1, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ThrowOn);
    TCommandLog::ThrowOn = c.ThrowOn;
    TCommandLog::ThrowAt = c.ThrowAt;
    Edit();
    TCommandLog::ThrowOn.clear();
    ASSERT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_TRUE(Dialogs.Errors[0].contains(QString("a receiver of ") + c.ThrowOn))
        << Dialogs.Errors[0].toStdString();
    EXPECT_EQ(DataModHead->mdAssembly->RecordCount(), c.Kept);
    EXPECT_NE(DataModHead->mdAssembly->State(), TDataSet::dsInsert);
    EXPECT_EQ(WV->AssemblyCounter, c.Kept);
    EXPECT_EQ(DataModHead->imgAssembly->Count(), c.Kept);
    EXPECT_EQ(WV->Guard, 0);
    EXPECT_TRUE(WV->ProgressBar->isHidden());
    EXPECT_EQ(WV->ProgressBar->value(), 0);
    EXPECT_FALSE(WV->StatusBar->PanelOwnerDraw(4));
    Dialogs.Errors.clear();
  }
}

}  // namespace
