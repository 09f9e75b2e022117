#include <gtest/gtest.h>

#include <FreeImage.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProgressBar>

#include "FreeImageQt.h"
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
void WriteImage(const QString& path, FREE_IMAGE_FORMAT fif, int w, int h, int dotsPerMetre,
                QColor colour = QColor(200, 30, 30)) {
  QImage image(w, h, QImage::Format_RGB888);
  image.fill(colour);
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  TFreeImageBitmap dib = QImageToFreeImage(image);
  if (fif == FIF_GIF) dib.reset(FreeImage_ColorQuantize(dib.get(), FIQ_WUQUANT));
  ASSERT_TRUE(FreeImage_Save(fif, dib.get(), QFile::encodeName(path).constData(), 0));
}

// A TIFF file with one page per size, each at 2835 dots per metre (72 dpi).
void WriteTiff(const QString& path, const QList<QSize>& sizes) {
  FIMULTIBITMAP* multi = FreeImage_OpenMultiBitmap(FIF_TIFF, QFile::encodeName(path).constData(),
                                                   TRUE, FALSE, FALSE, 0);
  ASSERT_NE(multi, nullptr);
  for (const QSize& s : sizes) {
    QImage image(s, QImage::Format_RGB888);
    image.fill(Qt::darkBlue);
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    TFreeImageBitmap dib = QImageToFreeImage(image);
    FreeImage_AppendPage(multi, dib.get());
  }
  FreeImage_CloseMultiBitmap(multi, 0);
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
  WriteImage(Files + "a.jpg", FIF_JPEG, 600, 900, 11811);  // 300 dpi
  ASSERT_TRUE(WriteA4Pdf(Files + "b.pdf", 3));
  WriteImage(Files + "c.png", FIF_PNG, 300, 200, 3780);
  WriteTiff(Files + "t.tif", {QSize(100, 50), QSize(60, 80), QSize(40, 40)});
  WriteFile(Files + "notes.jpg", "not an image");
  WriteImage(Files + "g.gif", FIF_GIF, 20, 20, 2835);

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
  WriteImage(Files + "a.png", FIF_PNG, 40, 30, 3780);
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
  WriteImage(Files + "a.png", FIF_PNG, 40, 30, 3780);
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
  WriteImage(Files + "good.png", FIF_PNG, 40, 30, 3780);
  WriteImage(Files + "cut.png", FIF_PNG, 400, 300, 3780);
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

TEST_F(ImportTest, ScannedSheetAndMissingScanFile) {
  WriteImage(WV->ScanDocsDir + "scandoc1.bmp", FIF_BMP, 80, 60, 3780);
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
