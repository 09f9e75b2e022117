/*
 * Supports the writer tests: it draws synthetic pages, runs the pdfimages, pdfinfo, pdftoppm and
 * qpdf tools to inspect written PDFs, and implements the WriterTest fixture. SetUp starts the
 * program with only the footer module and fixes the output and save settings. AddPage writes each
 * picture to In and records it in mdImages as selected, and Assemble renders the selected pages to
 * result files. AnswerSaveAs queues the reply to the next Save As dialog on FAnswers, which
 * TearDown drops before the program shuts down.
 */
#include "WriterTesting.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

#include "CustomTypes.h"
#include "FreeImageQt.h"
#include "OutputTestSteps.h"
#include "ResultPages.h"
#include "dmHead.h"
#include "footer.h"
#include "saveasfrm.h"
#include "uPageRenderer.h"
#include "uProgram.h"

// Red runs along x and green along y, with a diagonal blue ramp; seed shifts red by 40 and blue by
// 90 per step. For width 101 and seed 1, x=50 gives red 127+40=167. max(1, size-1) keeps a width
// or height of 1 from dividing by zero. The blocks and the frame add hard edges.
QImage PatternPage(int width, int height, int seed) {
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = uchar((x * 255 / std::max(1, width - 1) + seed * 40) & 255);
      row[3 * x + 1] = uchar(y * 255 / std::max(1, height - 1));
      row[3 * x + 2] = uchar(((x + y) / 3 + seed * 90) & 255);
    }
  }
  QPainter p(&image);
  p.fillRect(QRect(width / 10, height / 10, width / 4, height / 6), QColor(20, 20, 20));
  p.fillRect(QRect(width / 2, height / 2, width / 5, height / 5), Qt::white);
  p.setPen(QPen(Qt::black, std::max(1, width / 100)));
  p.drawRect(QRect(width / 20, height / 20, width - width / 10, height - height / 10));
  return image;
}

// Waits up to two minutes. An abnormal exit reports code -1, and only standard output is returned.
QByteArray RunTool(const QString& program, const QStringList& args, int* code,
                   const QString& workDir) {
  QProcess p;
  if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
  p.start(program, args);
  p.waitForFinished(120000);
  if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return p.readAllStandardOutput();
}

// Skips the two header lines of pdfimages -list and splits each nonblank line that remains into
// columns on runs of spaces.
QList<QStringList> PdfImages(const QString& pdf) {
  QList<QStringList> rows;
  const QStringList lines = QString::fromUtf8(RunTool("pdfimages", {"-list", pdf})).split('\n');
  for (qsizetype i = 2; i < lines.size(); ++i)
    if (!lines[i].trimmed().isEmpty()) rows << lines[i].split(' ', Qt::SkipEmptyParts);
  return rows;
}

// Answers -1 when pdfinfo prints no "Pages:" line, as when the tool fails.
int PdfPageCount(const QString& pdf) {
  const QString info = QString::fromUtf8(RunTool("pdfinfo", {pdf}));
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

// With -f 1 and a very high -l, pdfinfo prints one "Page N size:" line per page. Each entry keeps
// the text after the first colon up to " pts", so "595 x 842 pts (A4)" becomes "595 x 842".
QStringList PdfPageSizes(const QString& pdf) {
  QStringList sizes;
  const QString info = QString::fromUtf8(RunTool("pdfinfo", {"-f", "1", "-l", "100000", pdf}));
  for (const QString& line : info.split('\n')) {
    if (!line.startsWith("Page ") || !line.contains(" size:")) continue;
    QString size = line.section(':', 1).trimmed();
    size = size.left(size.indexOf(" pts"));
    sizes << size;
  }
  return sizes;
}

bool QpdfClean(const QString& pdf) {
  int code = -1;
  const QByteArray out = RunTool("qpdf", {"--check", pdf}, &code);
  return code == 0 && out.contains("No syntax or stream encoding errors");
}

// Renders the page at about 72 dpi, which is roughly one pixel per point. -singlefile leaves the
// page number out of the name, so the result is page.ppm, or page.pgm with -gray. The image is
// loaded before the temporary folder is removed.
QImage RenderPdfPage(const QString& pdf, int page, bool grey) {
  QTemporaryDir dir;
  QStringList args = {
      "-r", "71.999", "-f", QString::number(page), "-l", QString::number(page), "-singlefile"};
  if (grey) args << "-gray";
  args << pdf << dir.filePath("page");
  RunTool("pdftoppm", args);
  return QImage(dir.filePath(grey ? "page.pgm" : "page.ppm"));
}

QStringList FilesIn(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::Files);
  std::sort(names.begin(), names.end());
  return names;
}

QStringList HiddenFilesIn(const QString& folder) {
  QStringList hidden;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
    if (name.startsWith('.')) hidden << name;
  return hidden;
}

// The footer module takes the third slot, and the other three slots stay empty.
TCodeModuleSteps WriterTest::Steps() const {
  return OutputTestSteps({nullptr, nullptr, ModuleClass<Tfooterappmodule>(), nullptr});
}

void WriterTest::SetUp() {
  FAnswers = std::make_unique<QObject>();
  Start(Steps());
  // ExpectFooterIdle reads the progress bar, so a missing one stops the test here.
  ASSERT_NE(WV->ProgressBar, nullptr);
  WV->OutputDpi = 96;
  WV->OutputPageWidth = 20000;
  WV->AddOrg = false;
  WV->AddPageNumber = false;
  WV->WmUse = false;
  // The output settings of a new work value: PNG pages, the colour indexes of the options panel.
  TAssemblyParams& ap = *WV->AssemblyParams;
  ap.format_out = 0;
  ap.jpeg_pix = 1;
  ap.jpeg_quality = 2;
  ap.jpeg_Ext = 0;
  ap.tiff_pix = 2;
  ap.tiff_press = 2;
  ap.tiff_treshold = 175;
  ap.bmp_pix = 3;
  ap.bmp_treshold = 175;
  ap.PdfJpegQuality = 2;
  In = Home.Root() + "in/";
  Out = Home.Root() + "out/";
  QDir().mkpath(In);
  QDir().mkpath(Out);
  WV->Params->SetValue("SaveCurFolder", Out);
  WV->Params->SetValue("SaveCurNameFile", "scan1");
  WV->Params->SetValue("SaveUseDateTime", "0");
  WV->Params->SetValue("SaveUseNumberPages", "0");
}

void WriterTest::TearDown() {
  FAnswers.reset();  // answers still waiting for a dialog go with the test
  ProgramTest::TearDown();
  // Runs after the program is torn down, so a pixel mapper set by one test does not carry into the
  // next.
  SetExportPixelMapper(nullptr);
}

int WriterTest::AddPage(const QString& name, const QImage& picture, int dpi) {
  const QString path = In + name;
  QImage stored = picture;
  // Dots per metre are dpi/0.0254 rounded, so 300 dpi gives 11811.
  stored.setDotsPerMeterX(int(std::nearbyint(dpi / 0.0254)));
  stored.setDotsPerMeterY(int(std::nearbyint(dpi / 0.0254)));
  const TFreeImageBitmap dib = QImageToFreeImage(stored);
  // The file name's extension picks the format that is saved.
  const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(QFile::encodeName(path).constData());
  if (fif == FIF_TIFF) SilenceTiffWarnings();
  EXPECT_TRUE(FreeImage_Save(fif, dib.get(), QFile::encodeName(path).constData(), 0))
      << name.toStdString();
  // PNG and BMP pages take the screen's resolution, JPEG and TIFF pages their own.
  const int pageDpi = fif == FIF_PNG || fif == FIF_BMP ? ScreenPixelsPerInch() : dpi;

  TImagesTable* table = DataModHead->mdImages;
  WV->Guard = 1;
  table->Append();
  TImageRecord& r = table->Buf();
  r.id = ++WV->ImageCounter;
  r.check_img = true;
  r.image_path = path;
  r.name_img = name;
  r.MultiIndex = fif == FIF_TIFF ? 0 : -1;
  r.img_width = picture.width();
  r.img_height = picture.height();
  r.img_dpi = pageDpi;
  r.pos_x = 0;
  r.pos_y = 0;
  // The page's frame covers the whole picture, from (0,0) to its size in millimetres at pageDpi.
  r.pos1_x = double(PixelsToMillimetres(picture.width(), pageDpi));
  r.pos1_y = double(PixelsToMillimetres(picture.height(), pageDpi));
  table->Post();
  WV->Guard = 0;
  DataModHead->dsImages->DataSet = table;
  // Each added page is also selected, so Assemble renders all pages added so far in the order they
  // were added.
  WV->SelectedIds << QString::number(r.id);
  return WV->ImageCounter;
}

QStringList WriterTest::Assemble() {
  QStringList files;
  // A failed page shows up as a test failure, but the files that were made are still returned.
  EXPECT_TRUE(AssembleSelectedPages(WV, files));
  return files;
}

void WriterTest::AnswerSaveAs(std::function<void(TfrmSaveAs&)> choose, bool ok) {
  // The reply counts the dialog in SaveAsShown, lets choose fill in its fields, then clicks Save
  // or Cancel. It lives on FAnswers, so a reply still waiting when the test ends is dropped by
  // TearDown.
  WhenModal<TfrmSaveAs>(
      [this, choose, ok](TfrmSaveAs* dialog) {
        ++SaveAsShown;
        if (choose) choose(*dialog);
        (ok ? dialog->btnSaveOk : dialog->btnSaveCancel)->click();
      },
      FAnswers.get(), TIfNoDialog::Ignore);
}

void WriterTest::ExpectFooterIdle() {
  EXPECT_FALSE(WV->ProgressBar->isVisible());
  EXPECT_EQ(WV->ProgressBar->value(), 0);
  EXPECT_FALSE(WV->StatusBar->PanelOwnerDraw(4));
}
