#include <gtest/gtest.h>

#include <FreeImage.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QtEndian>
#include <atomic>
#include <chrono>
#include <thread>

#include "CustomTypes.h"
#include "FreeImageQt.h"
#include "HostilePages.h"
#include "PdfFixtures.h"
#include "PdfiumCore.h"
#include "ProgramTest.h"
#include "TestDialogs.h"
#include "IntakeTestSteps.h"
#include "TestEnv.h"
#include "dmHead.h"
#include "footer.h"
#include "frmMain.h"
#include "imagegalleryf.h"
#include "uAppModule.h"
#include "uCommands.h"
#include "uImport.h"
#include "uIntakeOperations.h"
#include "uModuleFactory.h"
#include "uProgram.h"

namespace {

// Stands in the viewer's place: notes the progress bar at every footer refresh.
class TProgressLog : public TAppModule {
 public:
  explicit TProgressLog(QObject* owner) : TAppModule(owner) {}
  QString ModuleName() const override { return "log"; }
  void HandleCommand(TCustomCommand* cmd) override {
    QProgressBar* bar = DataModHead->WorkValue->ProgressBar;
    if (IsCommand<TFooterWindow_Refresh>(cmd) && bar && bar->isVisible()) Positions << bar->value();
  }
  static inline QList<int> Positions;
};

TCodeModuleSteps ImportSteps() {
  return IntakeTestSteps({ModuleClass<TImageGalleryAppModule>(), ModuleClass<TProgressLog>(),
                          ModuleClass<Tfooterappmodule>(), nullptr});
}

// A page image of one colour, saved with FreeImage at the given resolution.
void WriteImage(const QString& path, FREE_IMAGE_FORMAT fif, int w, int h, int dpi) {
  ASSERT_TRUE(WritePageFile(path, fif, OneColourPicture(w, h, QColor(200, 30, 30)), dpi));
}

// A TIFF file with one page per size, each at 2835 dots per metre (72 dpi).
void WriteTiff(const QString& path, const QList<QSize>& sizes) {
  QList<QImage> pages;
  for (const QSize& s : sizes) {
    pages << OneColourPicture(s.width(), s.height(), Qt::darkBlue);
    pages.last().setDotsPerMeterX(2835);
    pages.last().setDotsPerMeterY(2835);
  }
  ASSERT_TRUE(WriteMultipageTiff(path, pages));
}

class ImportTest : public ProgramTest {
 protected:
  void SetUp() override {
    Start(ImportSteps());
    Files = Home.Root() + "in/";
    QDir().mkpath(Files);
    TProgressLog::Positions.clear();
  }
  void Open(const QStringList& names) {
    Dialogs.FilesToOpen.clear();
    for (const QString& n : names) Dialogs.FilesToOpen << Files + n;
    DataModHead->acnOpenExecute();
  }
  QStringList Names() const {
    QStringList names;
    for (const auto& r : DataModHead->mdImages->Records()) names << r.name_img;
    return names;
  }
  void ExpectRestored() {
    EXPECT_EQ(WV->Guard, 0);
    EXPECT_FALSE(WV->ProgressBar->isVisible());
    EXPECT_EQ(WV->ProgressBar->value(), 0);
    EXPECT_FALSE(WV->StatusBar->PanelOwnerDraw(4));
  }
  TImageGalleryAppModule* Gallery() const {
    return static_cast<TImageGalleryAppModule*>(Mediator->Module(0));
  }
  TTestHome Home;
  TRecordingDialogs Dialogs;
  QString Files;
};

}  // namespace

TEST(Thumbnail, ScaledSizeAndPlace) {
  const struct {
    int w, h, sw, sh, left;
  } cases[] = {
      {300, 200, 150, 100, 20},  // landscape: 150 wide
      {200, 300, 113, 170, 38},  // portrait: 170 high, centred in the band
      {300, 300, 170, 170, 20},  // square: wider than the band, cut at the right
      {2480, 3508, 120, 170, 35}, {1000, 999, 150, 150, 20},
  };
  for (const auto& c : cases) {
    const QSize s = ThumbnailScaledSize(c.w, c.h);
    EXPECT_EQ(s, QSize(c.sw, c.sh)) << c.w << "x" << c.h;
    EXPECT_EQ(ThumbnailLeft(s.width()), c.left) << c.w << "x" << c.h;
  }
}

TEST(Thumbnail, PageIsDrawnOnWhite) {
  QImage page(200, 300, QImage::Format_RGB888);
  page.fill(Qt::black);
  TFreeImageBitmap dib = QImageToFreeImage(page);
  const QImage t = MakeThumbnail(dib.get());
  ASSERT_EQ(t.size(), QSize(170, 170));
  EXPECT_EQ(t.pixel(37, 80), qRgb(255, 255, 255));
  EXPECT_EQ(t.pixel(38, 80), qRgb(0, 0, 0));
  EXPECT_EQ(t.pixel(38 + 112, 169), qRgb(0, 0, 0));
  EXPECT_EQ(t.pixel(38 + 113, 80), qRgb(255, 255, 255));

  // A one-bit page is scaled as grey and keeps its own bits.
  TFreeImageBitmap mono(FreeImage_Threshold(dib.get(), 128));
  const QImage m = MakeThumbnail(mono.get());
  EXPECT_EQ(m.pixel(100, 80), qRgb(0, 0, 0));
  EXPECT_EQ(FreeImage_GetBPP(mono.get()), 1u);
}

TEST_F(ImportTest, MixedSelectionBecomesPagesInImportOrder) {
  WV->FieldCrop = 30;
  WriteImage(Files + "a.jpg", FIF_JPEG, 600, 900, 300);
  ASSERT_TRUE(WriteA4Pdf(Files + "b.pdf", 3));
  WriteImage(Files + "c.png", FIF_PNG, 300, 200, 96);
  WriteTiff(Files + "t.tif", {QSize(100, 50), QSize(60, 80), QSize(40, 40)});
  WriteFile(Files + "notes.jpg", "not an image");
  WriteImage(Files + "g.gif", FIF_GIF, 20, 20, 72);

  Open({"a.jpg", "b.pdf", "c.png", "t.tif", "notes.jpg", "g.gif"});
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
  EXPECT_EQ(Names(), QStringList({"a.jpg", "b_PDF[0].bmp", "b_PDF[1].bmp", "b_PDF[2].bmp", "c.png",
                                  "t.tif", "t.tif", "t.tif"}));
  const auto& r = DataModHead->mdImages->Records();
  ASSERT_EQ(r.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(r[i].id, i + 1);
    EXPECT_EQ(r[i].sort_id, i);
    EXPECT_TRUE(r[i].check_img);
    EXPECT_FALSE(r[i].BorderChange);
    EXPECT_EQ(r[i].pdf, i >= 1 && i <= 3);
    EXPECT_EQ(r[i].MultiIndex, i >= 5 ? i - 5 : -1);
    EXPECT_EQ(r[i].MultiFile, i >= 5 ? 1 : 0);
    EXPECT_EQ(r[i].Rotate, 0);
  }
  EXPECT_EQ(WV->ImageCounter, 8);
  EXPECT_EQ(DataModHead->imgLST->Count(), 8);

  // Sizes and the resolution rule: JPEG and TIFF their own, BMP (PDF pages) and PNG the screen's.
  EXPECT_EQ(r[0].img_dpi, 300);
  EXPECT_EQ(r[1].img_width, 1239);
  EXPECT_EQ(r[1].img_height, 1754);
  EXPECT_EQ(r[1].img_dpi, 96);
  EXPECT_EQ(r[1].image_path, WV->ScanDocsDir + "b_PDF[0].bmp");
  EXPECT_EQ(r[4].img_dpi, 96);
  EXPECT_EQ(r[6].img_width, 60);
  EXPECT_EQ(r[6].img_dpi, 72);
  EXPECT_EQ(r[6].image_path, Files + "t.tif");

  // The crop frame: the whole page inset by FieldCrop image pixels, in millimetres.
  EXPECT_DOUBLE_EQ(r[0].pos_x, 2.54);
  EXPECT_DOUBLE_EQ(r[0].pos_y, 2.54);
  EXPECT_DOUBLE_EQ(r[0].pos1_x, 600 / 300.0 * 25.4 - 2.54);
  EXPECT_DOUBLE_EQ(r[0].pos1_y, 900 / 300.0 * 25.4 - 2.54);
  EXPECT_NEAR(r[1].pos1_x, 1239 / 96.0 * 25.4 - 30 / 96.0 * 25.4, 1e-9);

  // Each TIFF page has its own thumbnail; the PNG's lies at (20, 0), 150 x 100.
  const QImage& png = DataModHead->imgLST->Image(4);
  EXPECT_EQ(png.pixel(20, 0), qRgb(200, 30, 30));
  EXPECT_EQ(png.pixel(19, 50), qRgb(255, 255, 255));
  EXPECT_EQ(png.pixel(100, 100), qRgb(255, 255, 255));
  EXPECT_EQ(DataModHead->imgLST->Image(7).pixel(20 + 84, 169), qRgb(0, 0, 128));

  // The end: the page list shown, the last page current and selected alone, all restored.
  EXPECT_EQ(DataModHead->dsImages->DataSet, DataModHead->mdImages);
  EXPECT_EQ(DataModHead->mdImages->Cur().id, 8);
  EXPECT_EQ(WV->MainForm->tcPanel->currentIndex(), 0);
  QListWidget* list = Gallery()->Form()->ListView1;
  ASSERT_EQ(list->count(), 8);
  ASSERT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(list->selectedItems().first()->text(), "8");
  ExpectRestored();

  // The bar went through every file and every TIFF page.
  ASSERT_FALSE(TProgressLog::Positions.isEmpty());
  EXPECT_EQ(TProgressLog::Positions.last(), 9);
  EXPECT_TRUE(std::is_sorted(TProgressLog::Positions.begin(), TProgressLog::Positions.end()));
}

TEST_F(ImportTest, IdsGoOnAndTheSameFileTwiceGivesTwoPages) {
  WriteImage(Files + "a.png", FIF_PNG, 40, 30, 96);
  Open({"a.png", "a.png", "a.png"});
  Open({"a.png"});
  EXPECT_EQ(DataModHead->mdImages->RecordCount(), 4);
  EXPECT_EQ(DataModHead->mdImages->Records().back().id, 4);
  EXPECT_EQ(DataModHead->imgLST->Count(), 4);
  QListWidget* list = Gallery()->Form()->ListView1;
  ASSERT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(list->selectedItems().first()->text(), "4");
}

TEST_F(ImportTest, CancelledDialogDoesNothing) {
  Open({});
  EXPECT_FALSE(DataModHead->mdImages->Active());
  EXPECT_EQ(DataModHead->dsImages->DataSet, nullptr);
  EXPECT_TRUE(TProgressLog::Positions.isEmpty());
}

TEST_F(ImportTest, BrokenPdfStopsTheWholeSelectionAndRestoresEverything) {
  WriteImage(Files + "a.png", FIF_PNG, 40, 30, 96);
  Open({"a.png"});
  WriteFile(Files + "x.pdf", "this is text, not a PDF");
  Dialogs.FilesToOpen = {Files + "a.png", Files + "x.pdf"};
  try {
    WV->LoadImages(1);
    FAIL() << "the import did not fail";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "File is not a PDF document or is corrupted");
  }
  EXPECT_EQ(DataModHead->mdImages->RecordCount(), 1);  // the earlier import's page stays
  EXPECT_EQ(DataModHead->dsImages->DataSet, DataModHead->mdImages);
  ExpectRestored();
}

TEST_F(ImportTest, UnreadableImageIsReportedAndTheOthersAreImported) {
  WriteImage(Files + "good.png", FIF_PNG, 40, 30, 96);
  WriteImage(Files + "cut.png", FIF_PNG, 400, 300, 96);
  QFile f(Files + "cut.png");
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.resize(60);  // the signature stays, the picture is gone
  f.close();
  Open({"cut.png", "good.png"});
  EXPECT_EQ(Names(), QStringList({"good.png"}));
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_TRUE(Dialogs.Messages[0].contains("cut.png"));
  ExpectRestored();
}

// A FIFO typed into the Open dialog is named among the unreadable files without being opened.
// Should the program open it, a writer lets the open return after a while, so that the test
// fails instead of hanging.
TEST_F(ImportTest, FifoIsNamedUnreadableWithoutBeingOpened) {
  WriteImage(Files + "good.png", FIF_PNG, 40, 30, 96);
  const QByteArray fifo = QFile::encodeName(Files + "pipe.png");
  ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
  std::atomic<bool> done{false}, unblocked{false};
  std::thread writer([&] {
    const QDeadlineTimer patience(2000);
    while (!done) {
      if (patience.hasExpired()) {
        // Succeeds only while a reader is opening or holding the FIFO.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          unblocked = true;
          ::close(fd);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  Open({"pipe.png", "good.png"});
  done = true;
  writer.join();
  EXPECT_FALSE(unblocked) << "the import opened the FIFO";
  EXPECT_EQ(Names(), QStringList({"good.png"}));
  EXPECT_EQ(Dialogs.Messages,
            QStringList({"These files could not be read and were not imported:\npipe.png"}));
  ExpectRestored();
}

// A PDF page whose page file cannot be written is named among the files not imported and
// leaves no record and no part of a file; the other files are imported.
TEST_F(ImportTest, PdfPageThatCannotBeWrittenIsReportedNotImported) {
  WriteImage(Files + "a.png", FIF_PNG, 40, 30, 3780);
  ASSERT_TRUE(WriteA4Pdf(Files + "b.pdf", 2));
  {
    const TFileSizeLimit full(256 * 1024);  // a page file of an A4 page is several megabytes
    Open({"a.png", "b.pdf"});
  }
  EXPECT_EQ(Names(), QStringList({"a.png"}));
  EXPECT_EQ(Dialogs.Messages,
            QStringList({"These pages could not be written to the work folder and were not "
                         "imported:\nb.pdf (page 1)\nb.pdf (page 2)"}));
  EXPECT_TRUE(QDir(WV->ScanDocsDir).entryList({"b_PDF*"}, QDir::Files).isEmpty());
  ExpectRestored();
}

TEST_F(ImportTest, ScannedSheetAndMissingScanFile) {
  WriteImage(WV->ScanDocsDir + "scandoc1.bmp", FIF_BMP, 80, 60, 96);
  WV->ScanFilePath = WV->ScanDocsDir + "scandoc1.bmp";
  WV->LoadImages(2);
  EXPECT_EQ(Names(), QStringList({"scandoc1.bmp"}));
  EXPECT_TRUE(TProgressLog::Positions.isEmpty());  // no progress bar for a scanned sheet

  WV->MainForm->Perform(UM_SHOW_GALLERY_PAGE, 1);
  WV->ScanFilePath = WV->ScanDocsDir + "missing.bmp";
  WV->LoadImages(2);
  EXPECT_EQ(DataModHead->mdImages->RecordCount(), 1);
  EXPECT_EQ(WV->MainForm->tcPanel->currentIndex(), 0);
  EXPECT_EQ(DataModHead->dsImages->DataSet, DataModHead->mdImages);
  ExpectRestored();
}

namespace {

// A TIFF of a one-bit page in CCITT G4 and a colour page (written with LZW: G4 is for one bit).
void WriteMixedTiff(const QString& path) {
  QImage page(120, 90, QImage::Format_RGB888);
  page.fill(Qt::white);
  QPainter(&page).fillRect(10, 10, 50, 50, Qt::black);
  page.setDotsPerMeterX(7874);  // 200 dpi
  page.setDotsPerMeterY(7874);
  TFreeImageBitmap colour = QImageToFreeImage(page);
  TFreeImageBitmap mono(FreeImage_Threshold(colour.get(), 128));
  FreeImage_SetDotsPerMeterX(mono.get(), 7874);
  ASSERT_TRUE(WriteMultipageTiffBitmaps(path, {mono.get(), colour.get()}, TIFF_CCITTFAX4));
}

// Keeps the first bytes of a file.
void Truncate(const QString& path, qint64 size) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.resize(size));
}

// Spoils the checksum of the first picture data chunk of a PNG.
void SpoilIdatCrc(const QString& path) {
  QByteArray png = ReadFile(path);
  const qsizetype idat = png.indexOf("IDAT");
  ASSERT_GT(idat, 4);
  const quint32 length = qFromBigEndian<quint32>(png.constData() + idat - 4);
  png[idat + 4 + qsizetype(length)] = char(png[idat + 4 + qsizetype(length)] ^ 0x5A);
  WriteFile(path, png);
}

enum class TOutcome { Imported, Unreadable, Skipped };

}  // namespace

// A selection of hostile and unusual files among ordinary ones: each file has one outcome, the
// import ends normally with the unreadable ones named, the same way run after run, and memory
// grows by little more than the pages themselves.
TEST_F(ImportTest, HostileFilesAreRefusedOrImportedAndMemoryStaysBounded) {
  WriteClaimedPng(Files + "huge.png", 60000, 60000);
  WriteClaimedJpeg(Files + "huge.jpg", 30000, 30000);
  WriteClaimedTiff(Files + "huge.tif", 40000, 40000);
  WriteImage(Files + "cut.jpg", FIF_JPEG, 400, 300, 300);
  Truncate(Files + "cut.jpg", QFileInfo(Files + "cut.jpg").size() * 2 / 3);
  WriteImage(Files + "stub.jpg", FIF_JPEG, 400, 300, 300);
  Truncate(Files + "stub.jpg", 120);
  WriteImage(Files + "crc.png", FIF_PNG, 64, 48, 96);
  SpoilIdatCrc(Files + "crc.png");
  WriteFile(Files + "empty.jpg", "");
  WriteFile(Files + "notes.jpg", "a text file, not a picture\n");
  WriteDeepPng(Files + "deep.png", 300, 200, 0xC000, 0x4000, 0x2000);
  WriteDeepGreyPng(Files + "grey16.png", 200, 300, 0x6000);
  ASSERT_TRUE(WriteA4Pdf(Files + "cmyk.pdf", 1));
  ASSERT_EQ(QProcess::execute("pdftoppm", {"-jpeg", "-jpegcmyk", "-r", "20", "-singlefile",
                                           Files + "cmyk.pdf", Files + "cmyk"}),
            0);
  WriteV5Bmp(Files + "v5.bmp", 90, 60, QColor(10, 200, 90));
  WriteMixedTiff(Files + "mixed.tif");
  ASSERT_TRUE(WritePdf(Files + "poster.pdf", {{14400.0f, 14400.0f, false}}));
  ASSERT_TRUE(WriteEmptyPagePdf(Files + "speck.pdf", 0.4, 0.4));
  WriteImage(Files + "good.png", FIF_PNG, 40, 30, 96);

  const struct {
    const char* File;
    TOutcome Outcome;
    QList<QSize> Pages;  // imported: the size of each of its pages
    const char* Named;   // unreadable: its line in the message
  } cases[] = {
      {"huge.png",
       TOutcome::Unreadable,
       {},
       "huge.png: 60000 x 60000 pixels, too large to be opened"},
      {"huge.jpg",
       TOutcome::Unreadable,
       {},
       "huge.jpg: 30000 x 30000 pixels, too large to be opened"},
      // Cut in its picture data: the decoder gives the page with its missing rows grey.
      {"huge.tif",
       TOutcome::Unreadable,
       {},
       "huge.tif (page 1): 40000 x 40000 pixels, too large to be opened"},
      {"cut.jpg", TOutcome::Imported, {{400, 300}}, nullptr},
      // Cut in its header: nothing to decode.
      {"stub.jpg", TOutcome::Unreadable, {}, "stub.jpg"},
      {"crc.png", TOutcome::Unreadable, {}, "crc.png"},
      {"empty.jpg", TOutcome::Skipped, {}, nullptr},
      {"notes.jpg", TOutcome::Skipped, {}, nullptr},
      {"deep.png", TOutcome::Imported, {{300, 200}}, nullptr},
      {"grey16.png", TOutcome::Imported, {{200, 300}}, nullptr},
      {"cmyk.jpg", TOutcome::Imported, {{166, 234}}, nullptr},
      {"v5.bmp", TOutcome::Imported, {{90, 60}}, nullptr},
      {"mixed.tif", TOutcome::Imported, {{120, 90}, {120, 90}}, nullptr},
      {"poster.pdf",
       TOutcome::Unreadable,
       {},
       "poster.pdf (page 1): 30000 x 30000 pixels, too large to be opened"},
      // Smaller than half a point: not a pixel to it.
      {"speck.pdf",
       TOutcome::Unreadable,
       {},
       "speck.pdf (page 1): the page is empty or too small to be opened"},
      {"good.png", TOutcome::Imported, {{40, 30}}, nullptr},
  };
  // The PDF pass runs first, so its pages are named first.
  QStringList selection, pdfNamed, named;
  int pagesPerRun = 0;
  for (const auto& c : cases) {
    selection << c.File;
    if (c.Named) (QString(c.File).endsWith(".pdf") ? pdfNamed : named) << c.Named;
    pagesPerRun += int(c.Pages.size());
  }
  named = pdfNamed + named;
  const QString expected =
      "These files could not be read and were not imported:\n" + named.join('\n');

  ResetPeakMemory();
  const long before = ResidentMemoryKilobytes();
  constexpr int Runs = 10;
  for (int run = 0; run < Runs; ++run) {
    SCOPED_TRACE(run);
    Dialogs.Messages.clear();
    Open(selection);
    EXPECT_EQ(Dialogs.Messages, QStringList({expected}));
    EXPECT_EQ(DataModHead->mdImages->RecordCount(), (run + 1) * pagesPerRun);
    ExpectRestored();
  }
  const long growth = PeakMemoryKilobytes() - before;
  RecordProperty("PeakMemoryGrowthKilobytes", int(growth));
  EXPECT_LT(growth, 500 * 1024) << growth << " kB";

  // The records of the last run: the sizes of the rows, in order; every page can be shown.
  const auto& records = DataModHead->mdImages->Records();
  auto r = records.end() - pagesPerRun;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    for (const QSize& size : c.Pages) {
      ASSERT_NE(r, records.end());
      EXPECT_EQ(r->name_img, c.File);
      EXPECT_EQ(QSize(r->img_width, r->img_height), size);
      QImage shown(size, QImage::Format_RGB32);
      shown.fill(Qt::white);
      TImageFileInfo info;
      TDrawCurrentImage().RenderFileToBitmap(info, size.width(), size.height(), shown,
                                             r->image_path, r->MultiIndex);
      EXPECT_TRUE(info.Loaded);
      ++r;
    }
  }
  EXPECT_EQ(r, records.end());
  // 16-bit pages have their colours in their thumbnails, not a white square.
  const int deep = WV->ImageCounter - pagesPerRun + 1;  // after cut.jpg
  EXPECT_EQ(DataModHead->imgLST->Image(deep).pixel(95, 50), qRgb(0xC0, 0x40, 0x20));
  EXPECT_EQ(DataModHead->imgLST->Image(deep + 1).pixel(85, 85), qRgb(0x60, 0x60, 0x60));
  EXPECT_EQ(DataModHead->imgLST->Image(deep + 3).pixel(95, 50), qRgb(10, 200, 90));

  // A stored record that points at a claimed-huge file costs nothing when it is shown.
  ResetPeakMemory();
  QImage shown(200, 200, QImage::Format_RGB32);
  TImageFileInfo info;
  TDrawCurrentImage().RenderFileToBitmap(info, 200, 200, shown, Files + "huge.jpg", 0);
  EXPECT_FALSE(info.Loaded);
  EXPECT_LT(PeakMemoryKilobytes() - ResidentMemoryKilobytes(), 20 * 1024);
  // The program goes on: the gallery holds every page and the last one is selected.
  QListWidget* list = Gallery()->Form()->ListView1;
  EXPECT_EQ(list->count(), Runs * pagesPerRun);
  ASSERT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(list->selectedItems().first()->text(), QString::number(WV->ImageCounter));
}
