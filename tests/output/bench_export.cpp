// The writers on 20 A4 pages (300-dpi page files, 200-dpi output) in one run:
// - the one-file PDF of JPEG pictures at the default quality beside img2pdf given the same JPEG
//   files: container bytes a page (file size less the JPEG bytes) and export time a page;
// - the PDF of 1-bit pages (TIFF output at 1 bit) beside img2pdf of the same pages as G4 TIFF;
// - one multipage G4 TIFF of 200 1-bit result pages beside `tiffcp -c g4` of the same files;
// - the lossless PDF of 100 A4 colour pages at 300 dpi ("Without compression"): the export's
//   peak memory and time, and the writer on the export's page files both ways, the pixels of
//   every page held until the file is written beside them read back from the page files while
//   it is written.
// Wall-clock times; img2pdf and tiffcp run as child processes. Peak memory is the process's
// high-water mark of resident memory, set back to the resident size before each measurement
// (the read-back run first: the held pages' memory is not all given back to the system).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QElapsedTimer>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "FreeImageQt.h"
#include "OutputTestSteps.h"
#include "ResultPages.h"
#include "TestDialogs.h"
#include "dmHead.h"
#include "saveasfrm.h"
#include "uApplication.h"
#include "uDialogs.h"
#include "uExport.h"
#include "uPageFile.h"
#include "uPageRenderer.h"
#include "uPdfWriter.h"
#include "uProgram.h"
#include "uSaveFiles.h"

namespace {

constexpr int kPages = 20;
constexpr int kTiffPages = 200;
constexpr int kLosslessPages = 100;

TmdSkaloWorkValue* WV = nullptr;
QString Root;
QString Out;

// The writers open their one-file documents; the benchmark opens nothing.
class TQuietDialogs : public TDialogService {
 public:
  bool OpenUrl(const QUrl&) override { return true; }
};

TCodeModuleSteps Steps() {
  return OutputTestSteps({});
}

// A text page: white paper, a title bar, lines of word-like blocks and a grey photo box.
QImage DocumentPage(int seed) {
  QImage page(2480, 3508, QImage::Format_RGB888);
  page.fill(Qt::white);
  QPainter p(&page);
  p.fillRect(QRect(300, 300, 1400, 90), QColor(30, 30, 60));
  uint32_t r = 12345u + uint32_t(seed) * 7919u;
  auto next = [&r] { return r = r * 1103515245u + 12345u; };
  for (int line = 0; line < 90; ++line) {
    int x = 300;
    const int y = 500 + line * 32;
    while (x < 2180) {
      const int w = 40 + int(next() % 160);
      p.fillRect(QRect(x, y, std::min(w, 2180 - x), 18), QColor(20, 20, 20));
      x += w + 18;
    }
  }
  QLinearGradient g(1500, 2600, 2200, 3300);
  g.setColorAt(0, QColor(200, 120, 60));
  g.setColorAt(1, QColor(40, 90, 160));
  p.fillRect(QRect(1500, 2600, 700, 700), g);
  return page;
}

void AnswerSaveAs(bool oneFile) {
  WhenModal<TfrmSaveAs>([oneFile](TfrmSaveAs* dialog) {
    (oneFile ? dialog->rbt0 : dialog->rbt1)->setChecked(true);
    dialog->btnSaveOk->click();
  });
}

qint64 SizeOf(const QStringList& files) {
  qint64 size = 0;
  for (const QString& f : files) size += QFileInfo(f).size();
  return size;
}

QString LastFile(const QString& ext) {
  const QStringList files = QDir(Out).entryList({"*." + ext}, QDir::Files, QDir::Time);
  return files.isEmpty() ? QString() : Out + files.first();
}

// Renders the pages into result files in the output settings of the moment, records them in
// mdAssembly, and answers the files; with copies > 1 the rendered files are copied after them
// as further result pages.
QStringList Assemble(int copies = 1) {
  QStringList files;
  if (!AssembleSelectedPages(WV, files)) std::fprintf(stderr, "a page was not rendered\n");
  TAssemblyTable* results = DataModHead->mdAssembly;
  const qsizetype rendered = files.size();
  for (qsizetype n = rendered + 1; n <= rendered * copies; ++n) {
    const QString file =
        WV->AssemblyDir + QString("Assembly_%1.%2").arg(n).arg(WV->AssemblyParams->FileExt);
    QFile::copy(files[(n - 1) % rendered], file);
    results->Append();
    results->Buf().name_img = QFileInfo(file).fileName();
    results->Buf().image_path = file;
    results->Buf().id = int(n);
    results->Post();
    files << file;
  }
  WV->AssemblyCounter = int(files.size());
  return files;
}

void SetOutput(uint8_t format, uint8_t tiffPix, int tiffPress) {
  TAssemblyParams& ap = *WV->AssemblyParams;
  ap.format_out = format;
  ap.tiff_pix = tiffPix;
  ap.tiff_press = tiffPress;
  ap.tiff_treshold = 160;
  ap.PdfJpegQuality = 2;
}

// The best wall-clock time of three runs, in seconds.
template <class F>
double BestOfThree(F run) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    QElapsedTimer timer;
    timer.start();
    run();
    best = std::min(best, timer.nsecsElapsed() / 1e9);
  }
  return best;
}

void ExportOnePdf() {
  AnswerSaveAs(true);
  WV->ExportPdf = 1;
  WV->ExportRtf = 0;
  ExportDocument(WV);
}

bool Run(const QString& program, const QStringList& args) {
  if (QProcess::execute(program, args) == 0) return true;
  std::fprintf(stderr, "%s failed (is it installed?)\n", qPrintable(program));
  return false;
}

// The JPEG pictures of a PDF as files, extracted unchanged.
QStringList ExtractJpegs(const QString& pdf) {
  const QString dir = Root + "jpegs/";
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  QProcess::execute("pdfimages", {"-j", pdf, dir + "p"});
  QStringList files;
  for (const QString& f : QDir(dir).entryList({"*.jpg"}, QDir::Files, QDir::Name)) files << dir + f;
  return files;
}

// A line of /proc/self/status in megabytes ("VmHWM", "VmRSS").
double StatusMegabytes(const char* field) {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ')[0].toDouble() / 1024;
  return 0;
}

// The peak resident memory (MB) and wall-clock time (s) of one run.
struct TPeak {
  double Megabytes = 0;
  double Seconds = 0;
};

template <class F>
TPeak Measure(F run) {
  malloc_trim(0);  // what earlier runs freed goes back to the system first
  QFile reset("/proc/self/clear_refs");
  if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
    std::fprintf(stderr, "the peak memory cannot be set back here\n");
  reset.close();
  QElapsedTimer timer;
  timer.start();
  run();
  return {StatusMegabytes("VmHWM:"), timer.nsecsElapsed() / 1e9};
}

// A PDF of the page files made by the writer, each page's pixels held until the file is written
// (held) or read back from its page file while it is written.
void WritePdf(const QStringList& pageFiles, bool held, const QString& path) {
  TPdfWriter writer;
  for (const QString& file : pageFiles) {
    const TDecodedPage page = DecodePageFile(file);
    writer.AddLosslessPage(page.Bitmap(), held ? QString() : file);
  }
  writer.SaveToFile(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  Root = home.path() + "/";
  for (const char* sub : {"config", "tmp", "in", "out"}) QDir().mkpath(Root + sub);
  setenv("XDG_CONFIG_HOME", QFile::encodeName(Root + "config").constData(), 1);
  setenv("TEMP", QFile::encodeName(Root + "tmp").constData(), 1);
  unsetenv("TMP");
  unsetenv("TMPDIR");
  TSkaloApplication app(argc, argv);
  TQuietDialogs dialogs;
  SetDialogService(&dialogs);
  TProgramHarness program;
  program.Start(Steps());
  WV = program.WV;
  Out = Root + "out/";
  WV->OutputDpi = 200;
  WV->OutputPageWidth = 20000;
  WV->AddOrg = false;
  WV->AddPageNumber = false;
  WV->WmUse = false;
  WV->Params->SetValue("SaveCurFolder", Out);
  WV->Params->SetValue("SaveCurNameFile", "bench1");

  // Twenty A4 page files at 300 dpi as JPEG, their crop frames the whole page.
  for (int i = 0; i < kPages; ++i) {
    const QString path = Root + QString("in/page%1.jpg").arg(i + 1);
    QImage page = DocumentPage(i);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    const TFreeImageBitmap dib = QImageToFreeImage(page);
    FreeImage_Save(FIF_JPEG, dib.get(), QFile::encodeName(path).constData(), 90);
    TImagesTable* t = DataModHead->mdImages;
    t->Append();
    TImageRecord& r = t->Buf();
    r.id = ++WV->ImageCounter;
    r.image_path = path;
    r.MultiIndex = -1;
    r.img_width = 2480;
    r.img_height = 3508;
    r.img_dpi = 300;
    r.pos1_x = 210;
    r.pos1_y = 297;
    t->Post();
    WV->SelectedIds << QString::number(r.id);
  }

  int failures = 0;

  // 1. JPEG pictures at the default quality, and img2pdf of the very same JPEG bytes.
  SetOutput(0, 2, 2);
  Assemble();
  const double jpegExport = BestOfThree(ExportOnePdf);
  const QString jpegPdf = LastFile("pdf");
  const QStringList jpegs = ExtractJpegs(jpegPdf);
  const QString img2pdfJpeg = Root + "img2pdf-jpeg.pdf";
  const double jpegImg2pdf =
      BestOfThree([&] { Run("img2pdf", QStringList(jpegs) << "-o" << img2pdfJpeg); });
  const double ourOverhead = double(QFileInfo(jpegPdf).size() - SizeOf(jpegs)) / kPages;
  const double theirOverhead = double(QFileInfo(img2pdfJpeg).size() - SizeOf(jpegs)) / kPages;
  std::printf(
      "JPEG PDF of %d A4 pages at 200 dpi: %.1f ms a page (render, encode, write); "
      "img2pdf %.1f ms a page\n",
      kPages, jpegExport * 1e3 / kPages, jpegImg2pdf * 1e3 / kPages);
  std::printf(
      "  %d JPEG pictures, %lld bytes; container a page: ours %.0f bytes (goal: under "
      "1024), img2pdf %.0f bytes\n",
      int(jpegs.size()), SizeOf(jpegs), ourOverhead, theirOverhead);
  if (jpegs.size() != kPages || ourOverhead >= 1024) ++failures;

  // 2. 1-bit pages (TIFF output at 1 bit) as a PDF, beside img2pdf of the G4 TIFF result pages.
  SetOutput(2, 0, 2);
  const QStringList g4Pages = Assemble();
  const double g4Export = BestOfThree(ExportOnePdf);
  const QString g4Pdf = LastFile("pdf");
  const QString img2pdfG4 = Root + "img2pdf-g4.pdf";
  const double g4Img2pdf =
      BestOfThree([&] { Run("img2pdf", QStringList(g4Pages) << "-o" << img2pdfG4); });
  const double g4Ratio = double(QFileInfo(g4Pdf).size()) / double(QFileInfo(img2pdfG4).size());
  std::printf(
      "1-bit PDF of %d pages: %lld bytes, img2pdf of the G4 TIFF pages %lld bytes: "
      "%.3f (goal: within 5%%); %.1f ms a page, img2pdf %.1f ms a page\n",
      kPages, QFileInfo(g4Pdf).size(), QFileInfo(img2pdfG4).size(), g4Ratio,
      g4Export * 1e3 / kPages, g4Img2pdf * 1e3 / kPages);
  if (g4Ratio > 1.05 || g4Ratio < 0.95) ++failures;

  // 3. One multipage G4 TIFF of 200 1-bit result pages, beside tiffcp of the same files.
  const QStringList tiffPages = Assemble(kTiffPages / kPages);
  const double multipage = BestOfThree([] {
    AnswerSaveAs(true);
    SaveTiffFiles(WV);
  });
  const QString ours = LastFile("tiff");
  const QString theirs = Root + "tiffcp.tiff";
  const double tiffcp = BestOfThree([&] {
    QFile::remove(theirs);
    Run("tiffcp", QStringList{"-c", "g4"} << tiffPages << theirs);
  });
  const double timeRatio = multipage / tiffcp;
  const double sizeRatio = double(QFileInfo(ours).size()) / double(QFileInfo(theirs).size());
  std::printf(
      "Multipage G4 TIFF of %d pages: %.0f ms, tiffcp -c g4 %.0f ms: %.2f (goal: at "
      "most 1.20); %lld bytes beside %lld: %.3f (goal: within 5%%)\n",
      kTiffPages, multipage * 1e3, tiffcp * 1e3, timeRatio, QFileInfo(ours).size(),
      QFileInfo(theirs).size(), sizeRatio);
  if (timeRatio > 1.2 || sizeRatio > 1.05 || sizeRatio < 0.95) ++failures;

  // 4. The lossless PDF of 100 A4 colour pages at 300 dpi, and the writer both ways.
  for (int i = kPages; i < kLosslessPages; ++i) {
    TImagesTable* t = DataModHead->mdImages;
    t->LocateId(i % kPages + 1);
    TImageRecord r = t->Cur();
    t->Append();
    r.id = ++WV->ImageCounter;
    t->Buf() = r;
    t->Post();
    WV->SelectedIds << QString::number(r.id);
  }
  SetOutput(0, 2, 2);
  WV->AssemblyParams->PdfJpegQuality = 0;
  WV->OutputDpi = 300;
  const double before = StatusMegabytes("VmRSS:");
  const TPeak exported = Measure(ExportOnePdf);
  QStringList pageFiles;
  for (int n = 1; n <= kLosslessPages; ++n)
    pageFiles << WV->AssemblyDir + QString("Assembly_pdf_%1.bmp").arg(n);
  const TPeak delayed = Measure([&] { WritePdf(pageFiles, false, Root + "delayed.pdf"); });
  const TPeak held = Measure([&] { WritePdf(pageFiles, true, Root + "held.pdf"); });
  std::printf(
      "Lossless PDF export of %d A4 colour pages at 300 dpi: peak %.0f MB (goal: under 500; "
      "%.0f MB before), %.0f ms a page, %lld bytes\n",
      kLosslessPages, exported.Megabytes, before, exported.Seconds * 1e3 / kLosslessPages,
      QFileInfo(LastFile("pdf")).size());
  std::printf(
      "  the writer on its page files: pixels held until the file is written: peak %.0f MB, "
      "%.0f ms a page; read back while it is written: peak %.0f MB, %.0f ms a page: %.2f "
      "(goal: at most 1.10)\n",
      held.Megabytes, held.Seconds * 1e3 / kLosslessPages, delayed.Megabytes,
      delayed.Seconds * 1e3 / kLosslessPages, delayed.Seconds / held.Seconds);
  if (exported.Megabytes >= 500 || delayed.Seconds > 1.1 * held.Seconds) ++failures;
  std::printf("%s\n", failures == 0 ? "all goals met" : "goals missed");

  program.Stop();
  SetDialogService(nullptr);
  return 0;
}
