#include <gtest/gtest.h>

#include <FreeImage.h>
#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "PdfFixtures.h"
#include "HostilePages.h"
#include "PdfiumCore.h"
#include "TestEnv.h"
#include "uPdfImport.h"

namespace {

struct TLoadedBmp {
  explicit TLoadedBmp(const QString& path)
      : Dib(FreeImage_Load(FIF_BMP, QFile::encodeName(path).constData(), 0)) {}
  ~TLoadedBmp() {
    if (Dib) FreeImage_Unload(Dib);
  }
  // The colour at (x, y) counted from the top, as 0xRRGGBB.
  unsigned Pixel(int x, int y) const {
    RGBQUAD q{};
    FreeImage_GetPixelColor(Dib, x, FreeImage_GetHeight(Dib) - 1 - y, &q);
    return unsigned(q.rgbRed) << 16 | unsigned(q.rgbGreen) << 8 | q.rgbBlue;
  }
  FIBITMAP* Dib;
};

class PdfPass : public ::testing::Test {
 protected:
  void SetUp() override {
    DonePdfium();
    InitPdfium();
    Out = Home.Temp() + "scandocs/";
    QDir().mkpath(Out);
  }
  void TearDown() override { DonePdfium(); }
  QString Message(const QStringList& files, const QString& programDir = QString()) {
    try {
      ExpandPdfFiles(files, Out, 150, programDir);
    } catch (const ESkaloError& e) {
      return e.Message();
    }
    return "no error";
  }
  QStringList OutFiles() const { return QDir(Out).entryList(QDir::Files, QDir::Name); }
  TTestHome Home;
  QString Out;
};

}  // namespace

TEST(PdfPageRules, PixelSizeResolutionNamesAndKind) {
  EXPECT_EQ(PdfPagePixelSize(595.28f, 841.89f, 150), QSize(1239, 1754));
  EXPECT_EQ(PdfPagePixelSize(612.0f, 792.0f, 72), QSize(612, 792));
  // round to nearest, ties to even, before the scaling; trunc after it
  EXPECT_EQ(PdfPagePixelSize(100.5f, 101.5f, 144), QSize(200, 204));
  EXPECT_EQ(PdfPagePixelSize(10.0f, 10.0f, 100), QSize(13, 13));
  EXPECT_EQ(PdfPageDotsPerMetre(150), 5905u);
  EXPECT_EQ(PdfPageDotsPerMetre(300), 11809u);
  EXPECT_EQ(PdfPageDotsPerMetre(72), 2834u);

  EXPECT_EQ(PdfPageFileName("/w/scandocs/", "/home/u/Report 2.pdf", 2),
            "/w/scandocs/Report 2_PDF[2].bmp");
  EXPECT_EQ(PdfPageFileName("/w/scandocs", "/a/b.c.PDF", 0), "/w/scandocs/b.c_PDF[0].bmp");
  EXPECT_EQ(PdfPageFileName("/w/", "/a/b.pdf", 1, 2), "/w/b_PDF[1]_2.bmp");
  for (const char* name : {"a.pdf", "/x/A.PDF", "b.Pdf", "/x.y/c.pDf"})
    EXPECT_TRUE(IsPdfFile(name)) << name;
  for (const char* name : {"a.pdf.jpg", "pdf", "/x.pdf/c", "a.pdfx"})
    EXPECT_FALSE(IsPdfFile(name)) << name;
}

TEST_F(PdfPass, PagesBecomeWhiteBackedBmpFilesInPlaceOfThePdf) {
  const QString b = Home.Root() + "b.pdf";
  ASSERT_TRUE(WritePdf(b, {{}, {}, {300.0f, 200.0f, false}}));
  const QStringList list = {"/x/a.jpg", b, "/x/c.png"};
  const QStringList expanded = ExpandPdfFiles(list, Out, 150);
  EXPECT_EQ(expanded, QStringList({"/x/a.jpg", Out + "b_PDF[0].bmp", Out + "b_PDF[1].bmp",
                                   Out + "b_PDF[2].bmp", "/x/c.png"}));

  TLoadedBmp first(Out + "b_PDF[0].bmp");
  ASSERT_NE(first.Dib, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(first.Dib), 1239u);
  EXPECT_EQ(FreeImage_GetHeight(first.Dib), 1754u);
  EXPECT_EQ(FreeImage_GetBPP(first.Dib), 24u);
  EXPECT_EQ(FreeImage_GetDotsPerMeterX(first.Dib), 5905u);
  EXPECT_EQ(FreeImage_GetDotsPerMeterY(first.Dib), 5905u);
  EXPECT_EQ(first.Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(first.Pixel(1238, 1753), 0xFFFFFFu);
  EXPECT_EQ(first.Pixel(600, 600), 0xFFFFFFu);
  // the black square, 72 to 144 points from the bottom left corner
  EXPECT_EQ(first.Pixel(225, 1754 - 225), 0x000000u);

  // A page turned for display is rasterised as it is shown.
  ASSERT_TRUE(WritePdf(Home.Root() + "turned.pdf", {{300.0f, 200.0f, false, 90}}));
  const QStringList turned = RasterisePdf(Home.Root() + "turned.pdf", Out, 150);
  TLoadedBmp upright(turned.value(0));
  ASSERT_NE(upright.Dib, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(upright.Dib), 416u);
  EXPECT_EQ(FreeImage_GetHeight(upright.Dib), 625u);

  TLoadedBmp third(Out + "b_PDF[2].bmp");
  ASSERT_NE(third.Dib, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(third.Dib), 625u);
  EXPECT_EQ(FreeImage_GetHeight(third.Dib), 416u);
  EXPECT_EQ(third.Pixel(2, 2), 0xFFFFFFu);
  // The BMP file header itself holds the resolution (bytes 38..45: pixels per metre).
  const QByteArray bytes = ReadFile(Out + "b_PDF[2].bmp");
  ASSERT_GT(bytes.size(), 54);
  EXPECT_EQ(bytes.mid(0, 2), "BM");
  EXPECT_EQ(uint8_t(bytes[38]) | uint8_t(bytes[39]) << 8, 5905);
  EXPECT_EQ(uint8_t(bytes[42]) | uint8_t(bytes[43]) << 8, 5905);
  EXPECT_EQ(uint8_t(bytes[30]), 0);  // no compression
}

TEST_F(PdfPass, SameNameFromAnotherFolderDoesNotOverwrite) {
  QDir().mkpath(Home.Root() + "one");
  QDir().mkpath(Home.Root() + "two");
  ASSERT_TRUE(WritePdf(Home.Root() + "one/b.pdf", {{}, {}}));
  ASSERT_TRUE(WritePdf(Home.Root() + "two/b.pdf", {{300.0f, 200.0f, false}}));
  const QStringList first = RasterisePdf(Home.Root() + "one/b.pdf", Out, 150);
  const QStringList second = RasterisePdf(Home.Root() + "two/b.pdf", Out, 150);
  const QStringList third = RasterisePdf(Home.Root() + "one/b.pdf", Out, 150);
  EXPECT_EQ(first, QStringList({Out + "b_PDF[0].bmp", Out + "b_PDF[1].bmp"}));
  EXPECT_EQ(second, QStringList({Out + "b_PDF[0]_1.bmp"}));
  EXPECT_EQ(third, QStringList({Out + "b_PDF[0]_2.bmp", Out + "b_PDF[1]_2.bmp"}));
  TLoadedBmp kept(Out + "b_PDF[0].bmp");
  EXPECT_EQ(FreeImage_GetWidth(kept.Dib), 1239u);  // the first document's page is still there
  TLoadedBmp other(Out + "b_PDF[0]_1.bmp");
  EXPECT_EQ(FreeImage_GetWidth(other.Dib), 625u);
  for (const QString& f : first + second + third)
    EXPECT_TRUE(QFileInfo(f).fileName().contains("_PDF["));
}

TEST_F(PdfPass, FailuresStopThePassWithTheirTexts) {
  // No x64 folder in the program folder; the next attempt tries again.
  ASSERT_TRUE(WriteA4Pdf(Home.Root() + "ok.pdf", 1));
  EXPECT_EQ(Message({Home.Root() + "ok.pdf"}, Home.Root()),
            "System error, (OS Code 2):\nNo such file or directory");
  const QString incomplete = QCoreApplication::applicationDirPath() + "/testlibs/incomplete";
  EXPECT_EQ(Message({Home.Root() + "ok.pdf"}, incomplete),
            "Symbol \"FSDK_SetUnSpObjProcessHandler\" was not found in pdfium.dll");
  EXPECT_TRUE(OutFiles().isEmpty());
  EXPECT_EQ(Message({Home.Root() + "ok.pdf"}), "no error");

  // A text file named .pdf stops the pass; the PDF before it has been rasterised.
  WriteFile(Home.Root() + "x.pdf", "just some text\n");
  EXPECT_EQ(Message({Home.Root() + "ok.pdf", Home.Root() + "x.pdf"}),
            "File is not a PDF document or is corrupted");
  EXPECT_EQ(OutFiles(), QStringList({"ok_PDF[0].bmp", "ok_PDF[0]_1.bmp"}));

  // A page above the page size limit is told to the caller and left out, before its bitmap is
  // made; the pages around it are rasterised.
  ASSERT_TRUE(WritePdf(Home.Root() + "huge.pdf", {{}, {14400.0f, 14400.0f, false}, {}}));
  QStringList refused;
  TPdfPageHooks hooks;
  hooks.PageTooLarge = [&](const QString& pdf, int index, int w, int h) {
    refused << QString("%1 %2 %3x%4").arg(QFileInfo(pdf).fileName()).arg(index).arg(w).arg(h);
  };
  EXPECT_EQ(ExpandPdfFiles({Home.Root() + "huge.pdf"}, Out, 150, QString(), hooks),
            QStringList({Out + "huge_PDF[0].bmp", Out + "huge_PDF[2].bmp"}));
  EXPECT_EQ(refused, QStringList({"huge.pdf 1 30000x30000"}));
  EXPECT_FALSE(QFileInfo::exists(Out + "huge_PDF[1].bmp"));

  // A page file that cannot be written is still listed (the page pass then skips it).
  EXPECT_EQ(ExpandPdfFiles({Home.Root() + "ok.pdf"}, Home.Root() + "missing/", 150),
            QStringList({Home.Root() + "missing/ok_PDF[0].bmp"}));
  EXPECT_FALSE(QFileInfo::exists(Home.Root() + "missing/ok_PDF[0].bmp"));

  // An empty file gives no pages and no message.
  WriteFile(Home.Root() + "empty.pdf", "");
  EXPECT_EQ(ExpandPdfFiles({Home.Root() + "empty.pdf", "/x/a.png"}, Out, 150),
            QStringList({"/x/a.png"}));
}

// The page bitmap's memory is kept for the next page only while a document is open: once the
// last document is closed it goes back to the system.
TEST_F(PdfPass, PageMemoryIsReturnedWhenTheDocumentCloses) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer's allocator holds freed memory back from the system";
#endif
  ASSERT_TRUE(WritePdf(Home.Root() + "large.pdf", {{2000.0f, 2000.0f, false}}));
  ASSERT_TRUE(WriteA4Pdf(Home.Root() + "warm.pdf", 1));
  ExpandPdfFiles({Home.Root() + "warm.pdf"}, Out, 150);  // the library is loaded and warm
  const long before = ResidentMemoryKilobytes();
  const QStringList pages = ExpandPdfFiles({Home.Root() + "large.pdf"}, Out, 150);
  ASSERT_EQ(pages.size(), 1);
  const long kept = ResidentMemoryKilobytes() - before;
  // The page's bitmap alone is 4166 x 4166 x 4 bytes, 68 MB.
  EXPECT_LT(kept, 16 * 1024) << kept << " kB";
}

// What a PDF library is asked to do for one file of one page, in order (checked with a library
// that records its calls, since no PDFium of its own is at hand here).
TEST_F(PdfPass, CallsReachThePdfLibraryInTheirOrderAndJavaScriptStaysOff) {
  WriteFile(Home.Root() + "one.pdf", "%PDF-1.4 whatever: the recording library reads nothing\n");
  const QString programDir = QCoreApplication::applicationDirPath() + "/testlibs/recording";
  const QStringList pages = RasterisePdf(Home.Root() + "one.pdf", Out, 150, programDir);
  EXPECT_EQ(pages, QStringList({Out + "one_PDF[0].bmp"}));

  void* library = dlopen(QFile::encodeName(programDir + "/x64/libpdfium.so").constData(),
                         RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto recorded = reinterpret_cast<const char* (*)()>(dlsym(library, "RecordedCalls"));
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(QString(recorded()),
            "InitLibrary SetUnSpObj(v1) LoadMem InitForm(v2,js=none) DocJS DocOpen PageCount "
            "LoadPage(0) AfterLoadPage PageAAction(open) WidthF HeightF "
            "CreateEx(150,75,4,null,0) FillRect(0,0,150,75,FFFFFFFF) Render(0,0,150,75,0,0) "
            "PageAAction(close) BeforeClosePage ClosePage GetBuffer DestroyBitmap "
            "DocAAction(WC) ExitForm CloseDocument ");
  dlclose(library);

  TLoadedBmp page(pages.at(0));
  ASSERT_NE(page.Dib, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(page.Dib), 150u);
  EXPECT_EQ(page.Pixel(10, 10), 0xFFFFFFu);
}
