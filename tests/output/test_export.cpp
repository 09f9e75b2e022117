// The PDF and RTF export through the PDF and RTF actions, read back with poppler (pdfinfo,
// pdfimages, pdftoppm), qpdf and unrtf: page sizes in points equal to the pictures' pixels, one
// picture a page encoded as the settings say, lossless pages equal to the rendered page files,
// the picture-quality table, the RTF lines, the names and base-name steps of one file and of one
// file per page, pages deleted since the assembly, page sides a PDF cannot hold, and what the
// export leaves in the settings, the footer and the user's folder after Cancel and errors.

#include <sys/stat.h>

#include <FreeImage.h>

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>

#include "FreeImageQt.h"
#include "ProjectWorkValue.h"
#include "WriterTesting.h"
#include "dmHead.h"
#include "footer.h"
#include "saveasfrm.h"
#include "uExport.h"
#include "uPdfWriter.h"
#include "uRtfWriter.h"

namespace {

const QByteArray kRtfLine1 =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204{\\*\\fname Times New "
    "Roman;}Times New Roman CYR;}}";
const QByteArray kRtfLine2 = "\\pard\\plain\\margl0\\margr0\\margb0\\margt0";

// The first entry of the first quantisation table of a JPEG: 16 scaled by the quality the way
// libjpeg scales it (1 at 100, 8 at 75, 16 at 50, 32 at 25, 255 at 1); -1 when there is none.
int FirstQuantisationValue(const QByteArray& jpeg) {
  for (qsizetype i = 2; i + 5 < jpeg.size();) {
    if (uchar(jpeg[i]) != 0xFF) return -1;
    const uchar marker = uchar(jpeg[i + 1]);
    const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
    if (marker == 0xDB) return uchar(jpeg[i + 5]);
    i += 2 + length;
  }
  return -1;
}

// A JPEG decoded from bytes: its size and bits per pixel.
struct TDecoded {
  int Width = 0, Height = 0, Bpp = 0;
};
TDecoded DecodeJpeg(const QByteArray& bytes) {
  TDecoded d;
  FIMEMORY* m = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                     DWORD(bytes.size()));
  if (FreeImage_GetFileTypeFromMemory(m, 0) == FIF_JPEG) {
    const TFreeImageBitmap dib(FreeImage_LoadFromMemory(FIF_JPEG, m, 0));
    if (dib)
      d = {int(FreeImage_GetWidth(dib.get())), int(FreeImage_GetHeight(dib.get())),
           int(FreeImage_GetBPP(dib.get()))};
  }
  FreeImage_CloseMemory(m);
  return d;
}

// The RTF page lines' JPEG pictures: "\pard {\pict...<hex>}".
struct TRtfPicture {
  int W = 0, H = 0, WGoal = 0, HGoal = 0;
  QByteArray Jpeg;
};
bool ParseRtfPicture(const QByteArray& line, TRtfPicture& p) {
  const QByteArray head = "\\pard {\\pict\\jpegblip\\picw";
  if (!line.startsWith(head) || !line.endsWith('}')) return false;
  const QByteArray rest = line.mid(head.size());
  const qsizetype scale = rest.indexOf("\\picscalex100\\picscaley100");
  if (scale < 0) return false;
  const QList<QByteArray> numbers = rest.left(scale).split('\\');
  if (numbers.size() != 4 || !numbers[1].startsWith("pich") || !numbers[2].startsWith("picwgoal") ||
      !numbers[3].startsWith("pichgoal"))
    return false;
  p.W = numbers[0].toInt();
  p.H = numbers[1].mid(4).toInt();
  p.WGoal = numbers[2].mid(8).toInt();
  p.HGoal = numbers[3].mid(8).toInt();
  const QByteArray hex = rest.mid(scale + 26, rest.size() - scale - 27);
  for (const char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  p.Jpeg = QByteArray::fromHex(hex);
  return hex.size() % 2 == 0;
}

class Export : public WriterTest {
 protected:
  // Runs the action (PDF or RTF) with the dialog answered by choose and OK.
  void Run(bool pdf, std::function<void(TfrmSaveAs&)> choose = nullptr) {
    AnswerSaveAs(std::move(choose));
    (pdf ? DataModHead->acnPDF : DataModHead->acnMSWord)->trigger();
  }
  static void Quality(TfrmSaveAs& d, int index) { d.cbJpgQuality->setCurrentIndex(index); }
  static void Batch(TfrmSaveAs& d) { d.rbt1->setChecked(true); }
  // The rendered page file of the export, as the grey or colour picture it holds.
  QImage ExportPage(const QString& kind, int n, bool grey) const {
    const QImage page(WV->AssemblyDir + QString("Assembly_%1_%2.bmp").arg(kind).arg(n));
    return page.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  }
  QList<QByteArray> RtfLines(const QString& name) const { return ReadFile(Out + name).split('\n'); }
};

TEST_F(Export, OneFilePdfHasOneJpegPictureAPageOfItsPixelSize) {
  WV->OutputDpi = 300;
  AddPage("big.tif", PatternPage(2480, 3508, 0), 300);
  AddPage("wide.tif", PatternPage(600, 400, 1), 300);
  AddPage("tall.tif", PatternPage(300, 900, 2), 300);
  Assemble();  // PNG result pages
  bool barShown = false;
  int barMaximum = 0;
  Run(true, [&](TfrmSaveAs&) {
    barShown = !WV->ProgressBar->isHidden() && WV->StatusBar->PanelOwnerDraw(4);
    barMaximum = WV->ProgressBar->maximum();
  });

  EXPECT_EQ(SaveAsShown, 1);
  EXPECT_TRUE(barShown);  // from before the dialog opens
  EXPECT_EQ(barMaximum, 3);
  EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join("; ").toStdString();
  const QString pdf = Out + "scan1.pdf";
  EXPECT_EQ(FilesIn(Out), QStringList{"scan1.pdf"});
  EXPECT_TRUE(HiddenFilesIn(Out).isEmpty());
  EXPECT_EQ(PdfPageCount(pdf), 3);
  EXPECT_EQ(PdfPageSizes(pdf), (QStringList{"2480 x 3508", "600 x 400", "300 x 900"}));
  const QList<QStringList> images = PdfImages(pdf);
  ASSERT_EQ(images.size(), 3);
  const QStringList sizes[] = {{"2480", "3508"}, {"600", "400"}, {"300", "900"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(images[i].value(0), QString::number(i + 1));  // one picture on each page
    EXPECT_EQ(images[i].mid(3, 2), sizes[i]);
    EXPECT_EQ(images[i].value(5), "rgb");
    EXPECT_EQ(images[i].value(8), "jpeg");
  }
  EXPECT_TRUE(QpdfClean(pdf));
  EXPECT_EQ(Dialogs.Opened, QList<QUrl>{QUrl::fromLocalFile(pdf)});
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan2");

  // The pages went in as BMP page files named for the export; the user's settings are back.
  for (int n = 1; n <= 3; ++n)
    EXPECT_TRUE(QFile::exists(WV->AssemblyDir + QString("Assembly_pdf_%1.bmp").arg(n)));
  EXPECT_EQ(WV->OutputExt, "pdf");
  EXPECT_EQ(WV->AssemblyParams->format_out, 0);
  EXPECT_EQ(WV->AssemblyParams->FileExt, "png");
  EXPECT_EQ(WV->AssemblyParams->PageFileName, "Assembly_3.png");
  EXPECT_EQ(WV->AssemblyParams->bmp_pix, 3);
  ExpectFooterIdle();
}

TEST_F(Export, LosslessPagesHoldTheRenderedPixels) {
  struct TCase {
    const char* What;
    uint8_t Format, Pix;
    int Quality;
    const char *Colour, *Bpc, *Encoding;
    bool Grey;
  };
  // Quality 1 is a JPEG choice: black-and-white pages stay lossless all the same.
  const TCase cases[] = {
      {"TIFF 1 bit", 2, 0, 1, "gray", "1", "ccitt", true},
      {"PNG 24 bits", 0, 0, 0, "rgb", "8", "image", false},
      {"JPEG grey", 1, 0, 0, "gray", "8", "image", true},
      {"BMP 4 bits", 3, 1, 0, "gray", "8", "image", true},
      {"BMP 8 bits", 3, 2, 0, "gray", "8", "image", true},
      {"BMP 32 bits", 3, 4, 0, "rgb", "8", "image", false},
  };
  AddPage("page.png", PatternPage(160, 120), 96);
  Assemble();
  int number = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TAssemblyParams& ap = *WV->AssemblyParams;
    ap.format_out = c.Format;
    ap.tiff_pix = c.Pix;
    ap.jpeg_pix = c.Pix;
    ap.bmp_pix = c.Format == 3 ? c.Pix : 3;
    ap.tiff_treshold = 128;
    Run(true, [&](TfrmSaveAs& d) { Quality(d, c.Quality); });
    const QString pdf = Out + QString("scan%1.pdf").arg(number++);
    ASSERT_TRUE(QFile::exists(pdf));
    const QList<QStringList> images = PdfImages(pdf);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].value(5), c.Colour);
    EXPECT_EQ(images[0].value(7), c.Bpc);
    EXPECT_EQ(images[0].value(8), c.Encoding);
    EXPECT_TRUE(QpdfClean(pdf));
    const QImage shown = RenderPdfPage(pdf, 1, c.Grey);
    const QImage page = ExportPage("pdf", 1, c.Grey);
    ASSERT_EQ(shown.size(), QSize(160, 120));
    EXPECT_EQ(shown.convertToFormat(page.format()), page);
    EXPECT_EQ(WV->ExportLossless, c.Format == 2 ? 1 : 0);
    EXPECT_EQ(ap.format_out, c.Format);  // the export's BMP rendering left no trace
  }
  EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join("; ").toStdString();
}

TEST_F(Export, PictureQualityTableForPdfAndRtf) {
  AddPage("page.png", PatternPage(200, 150), 96);
  Assemble();
  // Index: 0 lossless (PDF) or 75 (RTF), 1 100, 2 75, 3 50, 4 25, 5 1 - as libjpeg's tables.
  const int firstQuant[] = {8, 1, 8, 16, 32, 255};
  int pdfNumber = 1;
  for (int index = 0; index < 6; ++index) {
    SCOPED_TRACE(index);
    Run(true, [&](TfrmSaveAs& d) { Quality(d, index); });
    const QString pdf = Out + QString("scan%1.pdf").arg(pdfNumber);
    const QList<QStringList> images = PdfImages(pdf);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].value(8), index == 0 ? "image" : "jpeg");
    if (index > 0) {
      QTemporaryDir dir;
      RunTool("pdfimages", {"-j", pdf, dir.filePath("x")});
      EXPECT_EQ(FirstQuantisationValue(ReadFile(dir.filePath("x-000.jpg"))), firstQuant[index]);
    }
    ++pdfNumber;

    Run(false, [&](TfrmSaveAs& d) { Quality(d, index); });
    const QString rtf = QString("scan%1.rtf").arg(pdfNumber);
    pdfNumber += 2;
    TRtfPicture picture;
    ASSERT_TRUE(ParseRtfPicture(RtfLines(rtf).value(2), picture));
    EXPECT_EQ(FirstQuantisationValue(picture.Jpeg), firstQuant[index]);
    EXPECT_EQ(WV->AssemblyParams->PdfJpegQuality, index);
  }
}

TEST_F(Export, BlackAndWhiteRtfPicturesAreGreyJpegs) {
  AddPage("page.png", PatternPage(200, 150), 96);
  Assemble();
  WV->AssemblyParams->format_out = 2;
  WV->AssemblyParams->tiff_pix = 0;
  Run(false, [](TfrmSaveAs& d) { Quality(d, 5); });
  TRtfPicture picture;
  ASSERT_TRUE(ParseRtfPicture(RtfLines("scan1.rtf").value(2), picture));
  EXPECT_EQ(FirstQuantisationValue(picture.Jpeg), 255);
  const TDecoded jpeg = DecodeJpeg(picture.Jpeg);
  EXPECT_EQ(jpeg.Bpp, 8);
  EXPECT_EQ(jpeg.Width, 200);
}

TEST_F(Export, OneFileRtfLinesPicturesAndReader) {
  for (int i = 0; i < 3; ++i) AddPage(QString("p%1.png").arg(i), PatternPage(794, 1123, i), 96);
  Assemble();
  Run(false);

  EXPECT_EQ(FilesIn(Out), QStringList{"scan1.rtf"});
  const QList<QByteArray> lines = RtfLines("scan1.rtf");
  ASSERT_EQ(lines.size(), 9);  // eight lines, each ended by a line feed
  EXPECT_EQ(lines[0], kRtfLine1);
  EXPECT_EQ(lines[1], kRtfLine2);
  for (const int i : {2, 4, 6}) {
    TRtfPicture picture;
    ASSERT_TRUE(ParseRtfPicture(lines[i], picture)) << lines[i].left(80).toStdString();
    EXPECT_EQ(picture.W, 794);
    EXPECT_EQ(picture.H, 1123);
    EXPECT_EQ(picture.WGoal, 11910);
    EXPECT_EQ(picture.HGoal, 16845);
    const TDecoded jpeg = DecodeJpeg(picture.Jpeg);
    EXPECT_EQ(jpeg.Width, 794);
    EXPECT_EQ(jpeg.Height, 1123);
    EXPECT_EQ(jpeg.Bpp, 24);
    EXPECT_EQ(FirstQuantisationValue(picture.Jpeg), 8);  // "Good quality"
  }
  EXPECT_EQ(lines[3], "\\page");
  EXPECT_EQ(lines[5], "\\page");
  EXPECT_EQ(lines[7], "}");
  EXPECT_EQ(lines[8], "");

  // A real RTF reader finds one picture a page.
  QTemporaryDir dir;
  int code = -1;
  const QByteArray html = RunTool("unrtf", {"--html", Out + "scan1.rtf"}, &code, dir.path());
  EXPECT_EQ(code, 0);
  EXPECT_EQ(html.count("<img"), 3);
  EXPECT_EQ(QDir(dir.path()).entryList({"pict*"}, QDir::Files).size(), 3);

  EXPECT_EQ(Dialogs.Opened, QList<QUrl>{QUrl::fromLocalFile(Out + "scan1.rtf")});
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan3");  // two steps for one RTF file
  EXPECT_EQ(WV->OutputExt, "rtf");
  ExpectFooterIdle();
}

TEST(RtfPicture, TwipsAndGroup) {
  struct TCase {
    int Pixels, Dpi, Twips;
  } cases[] = {{794, 96, 11910}, {1123, 96, 16845},  {1, 2880, 0},    {3, 2880, 2},
               {5, 2880, 2},     {2480, 300, 11904}, {794, 0, 11910}, {1123, -5, 16845}};
  for (const TCase& c : cases)
    EXPECT_EQ(TwipsFromPixels(c.Pixels, c.Dpi), c.Twips) << c.Pixels << " at " << c.Dpi;
  TJpegPicture jpeg{QByteArray("\x00\xAB\xff", 3), 794, 1123};
  EXPECT_EQ(RtfPicture(jpeg, 96),
            "{\\pict\\jpegblip\\picw794\\pich1123\\picwgoal11910\\pichgoal16845"
            "\\picscalex100\\picscaley10000ABFF}");
  EXPECT_EQ(RtfPicture(jpeg, 0), RtfPicture(jpeg, 96));  // no resolution counts as 96 dpi
}

TEST_F(Export, OneFilePerPageWritesOneDocumentAPage) {
  for (int i = 0; i < 3; ++i) AddPage(QString("p%1.png").arg(i), PatternPage(90, 60, i), 96);
  Assemble();
  Run(true, Batch);
  EXPECT_EQ(FilesIn(Out), (QStringList{"scan1.pdf", "scan2.pdf", "scan3.pdf"}));
  for (const QString& name : FilesIn(Out)) {
    EXPECT_EQ(PdfPageCount(Out + name), 1);
    EXPECT_TRUE(QpdfClean(Out + name));
  }
  EXPECT_TRUE(Dialogs.Opened.isEmpty());
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan4");

  // RTF does the same: one complete document a page, named like the PDF files.
  Run(false, Batch);
  for (const char* name : {"scan4.rtf", "scan5.rtf", "scan6.rtf"}) {
    const QList<QByteArray> lines = RtfLines(name);
    ASSERT_EQ(lines.size(), 5) << name;
    EXPECT_EQ(lines[0], kRtfLine1);
    EXPECT_EQ(lines[1], kRtfLine2);
    TRtfPicture picture;
    EXPECT_TRUE(ParseRtfPicture(lines[2], picture));
    EXPECT_EQ(lines[3], "}");
  }
  EXPECT_TRUE(Dialogs.Opened.isEmpty());
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan7");
  EXPECT_TRUE(HiddenFilesIn(Out).isEmpty());
}

TEST_F(Export, PagesDeletedSinceTheAssemblyAreLeftOut) {
  for (int i = 0; i < 3; ++i) AddPage(QString("p%1.png").arg(i), PatternPage(90, 60, i), 96);
  Assemble();
  TImagesTable* images = DataModHead->mdImages;
  ASSERT_TRUE(images->LocateId(2));
  images->Delete();
  ASSERT_TRUE(images->LocateId(3));  // the page on show
  Run(true);
  EXPECT_EQ(PdfPageCount(Out + "scan1.pdf"), 2);
  EXPECT_EQ(PdfImages(Out + "scan1.pdf").size(), 2);
  EXPECT_EQ(Dialogs.Messages,
            QStringList{
                "These pages were deleted after the last assembly and are not in the document: 2"});
  EXPECT_EQ(images->Cur().id, 3);  // the page on show keeps its record

  // With every page gone nothing is written, and the message says so.
  Dialogs.Messages.clear();
  while (images->RecordCount() > 0) images->Delete();
  Run(false);
  EXPECT_EQ(FilesIn(Out), QStringList{"scan1.pdf"});
  EXPECT_EQ(
      Dialogs.Messages,
      QStringList{"The pages of the last assembly have all been deleted: nothing was written."});
  EXPECT_TRUE(Dialogs.Opened.size() == 1);
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan2");
  EXPECT_TRUE(HiddenFilesIn(Out).isEmpty());
  ExpectFooterIdle();
}

TEST_F(Export, PageSidesAPdfCannotHoldStopTheExport) {
  AddPage("fine.png", PatternPage(90, 60), 96);
  AddPage("long.png", PatternPage(14401, 4), 96);
  AddPage("narrow.png", PatternPage(2, 50), 96);
  Assemble();
  Run(true);
  EXPECT_EQ(Dialogs.Messages,
            QStringList{"Page 2 is 14401 x 4 pixels, but the side of a PDF page must lie between 3 "
                        "and 14400 pixels. The PDF export has stopped at this page."});
  EXPECT_TRUE(FilesIn(Out).isEmpty());
  EXPECT_TRUE(HiddenFilesIn(Out).isEmpty());
  EXPECT_TRUE(Dialogs.Opened.isEmpty());
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan1");
  EXPECT_EQ(WV->AssemblyParams->format_out, 0);
  ExpectFooterIdle();

  // One file a page: the pages before it are written.
  WV->SelectedIds = QStringList{"1", "3"};
  Dialogs.Messages.clear();
  Run(true, Batch);
  EXPECT_EQ(FilesIn(Out), QStringList{"scan1.pdf"});
  ASSERT_EQ(Dialogs.Messages.size(), 1);
  EXPECT_TRUE(Dialogs.Messages[0].startsWith("Page 3 is 2 x 50 pixels"));
  // RTF pictures have no such limit.
  Run(false);
  EXPECT_TRUE(QFile::exists(Out + "scan2.rtf"));
}

TEST_F(Export, CancelWritesNothingAndKeepsEverything) {
  AddPage("page.png", PatternPage(90, 60), 96);
  Assemble();
  WV->AssemblyParams->format_out = 2;
  WV->AssemblyParams->tiff_pix = 0;
  AnswerSaveAs(nullptr, false);
  DataModHead->acnPDF->trigger();
  EXPECT_EQ(SaveAsShown, 1);
  EXPECT_TRUE(FilesIn(Out).isEmpty());
  EXPECT_EQ(WV->ExportPdf, 0);
  EXPECT_EQ(WV->AssemblyParams->format_out, 2);
  EXPECT_EQ(WV->AssemblyParams->bmp_pix, 3);
  EXPECT_EQ(WV->AssemblyParams->FileExt, "png");
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan1");
  ExpectFooterIdle();
}

TEST_F(Export, ErrorOnAPageEndsTheExportWithEverythingPutBack) {
  AddPage("p1.png", PatternPage(90, 60), 96);
  AddPage("p2.png", PatternPage(90, 60, 1), 96);
  Assemble();
  WV->AssemblyParams->format_out = 1;
  QFile::remove(In + "p2.png");  // the second page's file is gone
  Run(true);
  ASSERT_EQ(Dialogs.Errors.size(), 1);
  EXPECT_TRUE(Dialogs.Errors[0].contains("p2.png")) << Dialogs.Errors[0].toStdString();
  EXPECT_TRUE(FilesIn(Out).isEmpty());
  EXPECT_TRUE(HiddenFilesIn(Out).isEmpty());
  EXPECT_EQ(WV->AssemblyParams->format_out, 1);
  EXPECT_EQ(WV->AssemblyParams->FileExt, "png");
  EXPECT_EQ(WV->AssemblyParams->PageFileName, "Assembly_2.png");
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan1");
  ExpectFooterIdle();
}

TEST_F(Export, ReadOnlyFolderKeepsTheOlderFile) {
  AddPage("page.png", PatternPage(90, 60), 96);
  Assemble();
  WriteFile(Out + "scan1.pdf", "older");
  WriteFile(Out + "scan1.rtf", "older");
  ASSERT_EQ(chmod(QFile::encodeName(Out).constData(), 0555), 0);
  {
    const TBoundByFileModes asUser;
    if (!asUser.Bound()) GTEST_SKIP() << TBoundByFileModes::NotBound;
    Run(true);
    Run(false, Batch);
  }
  chmod(QFile::encodeName(Out).constData(), 0755);
  ASSERT_EQ(Dialogs.Errors.size(), 2);
  EXPECT_TRUE(Dialogs.Errors[0].startsWith("The file cannot be created"))
      << Dialogs.Errors[0].toStdString();
  EXPECT_EQ(ReadFile(Out + "scan1.pdf"), "older");
  EXPECT_EQ(ReadFile(Out + "scan1.rtf"), "older");
  EXPECT_TRUE(HiddenFilesIn(Out).isEmpty());
  EXPECT_EQ(WV->Params->Value("SaveCurNameFile"), "scan1");
  EXPECT_TRUE(Dialogs.Opened.isEmpty());
  ExpectFooterIdle();
}

// A lossless grey or colour page is read from its page file when the document is written: a
// page file gone by then is named, and the document is not taken for written.
TEST_F(Export, LosslessPagesAreReadFromTheirFilesWhenTheDocumentIsWritten) {
  const QString file = In + "page.bmp";
  const TFreeImageBitmap page = QImageToFreeImage(PatternPage(60, 40));
  ASSERT_TRUE(FreeImage_Save(FIF_BMP, page.get(), QFile::encodeName(file).constData(), 0));
  TPdfWriter writer;
  writer.AddLosslessPage(page.get(), file);
  ASSERT_TRUE(QFile::remove(file));
  try {
    writer.SaveToFile(Out + "doc.pdf");
    ADD_FAILURE() << "no error for a page file gone";
  } catch (const EPdfWriterError& e) {
    EXPECT_EQ(e.Message(), "The PDF writer could not write the file: Cannot read the page file \"" +
                               file + "\"");
  }
}

// A full disk under the document is named by the system's reason, whether libharu meets it while
// it writes or only when it closes its file (a document smaller than its file buffer).
TEST_F(Export, PdfWriterOnAFullDiskNamesTheSystemsReason) {
  QImage noise(300, 300, QImage::Format_RGB888);
  uint32_t r = 1;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width() * 3; ++x)
      noise.scanLine(y)[x] = uchar((r = r * 1103515245u + 12345u) >> 24);
  const TFreeImageBitmap colour = QImageToFreeImage(noise);
  const TFreeImageBitmap blackAndWhite(
      FreeImage_Threshold(QImageToFreeImage(PatternPage(32, 32)).get(), 128));
  const struct {
    const char* What;
    FIBITMAP* Page;
  } cases[] = {{"while it writes", colour.get()}, {"when it closes", blackAndWhite.get()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TPdfWriter writer;
    writer.AddLosslessPage(c.Page);
    try {
      const TFileSizeLimit full(256);
      writer.SaveToFile(Out + "doc.pdf");
      ADD_FAILURE() << "no error on a full disk";
    } catch (const EPdfWriterError& e) {
      EXPECT_EQ(e.Message(), "The PDF writer could not write the file: File too large");
    }
  }
}

TEST_F(Export, ExistingFileIsReplacedWhole) {
  AddPage("page.png", PatternPage(90, 60), 96);
  Assemble();
  WriteFile(Out + "scan1.pdf", QByteArray(100000, 'x'));
  Run(true);
  EXPECT_EQ(PdfPageCount(Out + "scan1.pdf"), 1);
  EXPECT_TRUE(QpdfClean(Out + "scan1.pdf"));
}

TEST(ExportPixelMode, MappingOfTheOutputFormats) {
  struct TCase {
    uint8_t Format, JpegPix, TiffPix, BmpPix;
    uint8_t WantPix;
    int WantThreshold;
    uint8_t Lossless;
  } cases[] = {
      {0, 0, 0, 1, 3, 175, 0}, {1, 0, 0, 1, 2, 175, 0}, {1, 1, 0, 1, 3, 175, 0},
      {2, 1, 0, 4, 0, 140, 1}, {2, 1, 1, 3, 1, 175, 0}, {2, 1, 2, 3, 2, 175, 0},
      {2, 1, 3, 0, 3, 175, 0}, {2, 1, 4, 0, 4, 175, 0}, {3, 1, 0, 0, 0, 175, 1},
      {3, 1, 0, 2, 2, 175, 0}, {3, 1, 0, 4, 4, 175, 0},
  };
  for (const TCase& c : cases) {
    TSkaloWorkValue wv;
    TAssemblyParams& ap = *wv.AssemblyParams;
    ap.format_out = c.Format;
    ap.jpeg_pix = c.JpegPix;
    ap.tiff_pix = c.TiffPix;
    ap.bmp_pix = c.BmpPix;
    ap.bmp_treshold = 175;
    ap.tiff_treshold = 140;
    wv.ExportLossless = 1;
    const TExportPixelMode mode = MapExportPixelMode(wv);
    const std::string what = "format " + std::to_string(c.Format);
    EXPECT_EQ(mode.Pix, c.WantPix) << what;
    EXPECT_EQ(mode.Threshold, c.WantThreshold) << what;
    EXPECT_EQ(mode.Lossless, c.Lossless) << what;
    // Working it out keeps the settings, which the dialog relies on.
    EXPECT_EQ(wv.ExportLossless, 1) << what;
    EXPECT_EQ(ap.bmp_pix, c.BmpPix) << what;
    EXPECT_EQ(ap.bmp_treshold, 175) << what;
  }
}

TEST_F(Export, SaveAsDialogLearnsLosslessWithoutChangingSettings) {
  TAssemblyParams& ap = *WV->AssemblyParams;
  ap.format_out = 2;
  ap.tiff_pix = 0;
  ap.tiff_treshold = 120;
  ap.bmp_pix = 4;
  ap.bmp_treshold = 200;
  ap.FileExt = "tiff";
  for (const uint8_t pdf : {1, 0}) {
    WV->ExportPdf = pdf;
    TfrmSaveAs dialog(WV);
    EXPECT_EQ(WV->ExportLossless, 1);
    EXPECT_TRUE(dialog.cbJpgQuality->isHidden());
    EXPECT_EQ(ap.bmp_pix, 4);
    EXPECT_EQ(ap.bmp_treshold, 200);
    EXPECT_EQ(ap.PdfJpegQuality, 2);
  }
}

}  // namespace
