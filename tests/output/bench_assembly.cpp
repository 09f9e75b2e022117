// Edit and Recognize with the real gallery, footer and main window.
//   Edit of 20 colour A4 pages (JPEG, 300 dpi) to 96-dpi PNG result pages: ms a page, and the
//   renderer's and the thumbnail's share of it. Goal: under 100 ms a page. Beside it the earlier
//   way (FreeImage's rescale, each page read when it is rendered), and how far the result pages
//   and thumbnails are from it. Goal: at most one grey level.
//   Recognize of 5 dense A4 pages (grey page images at 200 dpi), in process and through
//   pagereader, beside `tesseract PAGE stdout` on the same page images. Goal: at most 1.10x.
//   Peak memory of an Edit of 100 pages (in a child run of this program). Goal: under 400 MB.

#include <FreeImage.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>

#include "CustomTypes.h"
#include "FreeImageQt.h"
#include "HostilePages.h"
#include "OcrTestPages.h"
#include "OutputTestSteps.h"
#include "TestDialogs.h"
#include "dmHead.h"
#include "footer.h"
#include "imagegalleryf.h"
#include "tesseractocr.h"
#include "uApplication.h"
#include "uAssembly.h"
#include "uPageFile.h"
#include "uImport.h"
#include "uPageRenderer.h"
#include "uProgram.h"

namespace {

// A colour A4 page at 300 dpi: text lines, coloured boxes and a shaded band, as a JPEG.
void WriteColourPage(const QString& path, int number) {
  QImage page(2480, 3508, QImage::Format_RGB888);
  page.fill(QColor(250, 248, 240));
  {
    QPainter p(&page);
    QLinearGradient band(0, 0, 2480, 0);
    band.setColorAt(0, QColor(30, 80, 160));
    band.setColorAt(1, QColor(200, 60, 40));
    p.fillRect(150, 150, 2180, 400, band);
    p.setFont(QFont("DejaVu Sans", 36));
    for (int y = 700; y < 3300; y += 80)
      p.drawText(150, y,
                 QString("Page %1: the quick brown fox jumps over the lazy dog").arg(number));
    for (int i = 0; i < 6; ++i)
      p.fillRect(200 + i * 350, 3350, 300, 100, QColor::fromHsv(i * 60, 200, 220));
  }
  page.setDotsPerMeterX(11811);
  page.setDotsPerMeterY(11811);
  const TFreeImageBitmap dib = QImageToFreeImage(page);
  FreeImage_Save(FIF_JPEG, dib.get(), QFile::encodeName(path).constData(), JPEG_QUALITYGOOD);
}

// The program's modules that the assembly speaks to, started for one phase and stopped after it.
class TApp {
 public:
  TApp() {
    Program.Start(OutputTestSteps({ModuleClass<TImageGalleryAppModule>(), nullptr,
                                   ModuleClass<Tfooterappmodule>(), nullptr}));
    WV = Program.WV;
    WV->ConfigDir.clear();
    WV->AssemblyParams->format_out = 0;
    WV->OutputDpi = 96;
    WV->OutputPageWidth = 794;
  }
  ~TApp() { Program.Stop(); }
  void Open(const QStringList& files) {
    Dialogs.FilesToOpen = files;
    DataModHead->acnOpenExecute();
  }
  // Seconds of one call.
  static double Time(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e9;
  }
  TProgramHarness Program;
  TRecordingDialogs Dialogs;
  TmdSkaloWorkValue* WV = nullptr;
};

QStringList ColourPages(const QString& folder, int count) {
  QStringList files;
  const QString first = folder + "/page000.jpg";
  WriteColourPage(first, 1);
  files << first;
  for (int i = 1; i < count; ++i) {
    files << folder + QString("/page%1.jpg").arg(i, 3, 10, QChar('0'));
    QFile::copy(first, files.last());
  }
  return files;
}

int EditMemoryChild(const QString& folder) {
  const QStringList files = ColourPages(folder, 100);
  TApp app;
  app.Open(files);
  ResetPeakMemory();
  const long before = PeakMemoryKilobytes();
  app.WV->BuildAssembly();
  std::printf("%d %ld %ld\n", DataModHead->mdAssembly->RecordCount(), before,
              PeakMemoryKilobytes());
  return 0;
}

// The earlier way of one result page, which FreeImage's own rescale made: the source decoded,
// scaled with FreeImage_Rescale, written as PNG with the default settings.
TFreeImageBitmap EarlierResultPage(const TImageRecord& page) {
  const TDecodedPage decoded = DecodePageFile(page.image_path);
  const TOutputSize size = OutputSizeFor(decoded.Width, decoded.Height, 96, page.img_dpi, 794);
  return TFreeImageBitmap(FreeImage_Rescale(decoded.Bitmap(), size.Width, size.Height, FILTER_BOX));
}

// The earlier thumbnail of a result page file: FreeImage's rescale drawn into the white square.
QImage EarlierThumbnail(const QString& path) {
  const TFreeImageBitmap dib = LoadFreeImage(path, FileTypeByContent(path));
  const QSize size =
      ThumbnailScaledSize(int(FreeImage_GetWidth(dib.get())), int(FreeImage_GetHeight(dib.get())));
  const TFreeImageBitmap scaled(
      FreeImage_Rescale(dib.get(), size.width(), size.height(), FILTER_BOX));
  QImage thumb(170, 170, QImage::Format_RGB32);
  thumb.fill(Qt::white);
  const QImage picture = FreeImageToQImage(scaled.get());
  QPainter(&thumb).drawImage(ThumbnailLeft(picture.width()), 0, picture);
  return thumb;
}

// The largest difference of two pictures of the same size in any channel; 256 for other sizes.
int LargestDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 256;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  int largest = 0;
  for (int row = 0; row < x.height(); ++row) {
    const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col)
      largest = std::max({largest, std::abs(qRed(p[col]) - qRed(q[col])),
                          std::abs(qGreen(p[col]) - qGreen(q[col])),
                          std::abs(qBlue(p[col]) - qBlue(q[col]))});
  }
  return largest;
}

void BenchEdit(const QString& folder) {
  constexpr int Pages = 20;
  const QStringList files = ColourPages(folder, Pages);
  TApp app;
  app.Open(files);
  app.WV->BuildAssembly();  // warms the caches
  const auto& records = DataModHead->mdImages->Records();
  // The machine is shared: each figure is the best of three runs.
  constexpr int Runs = 3;
  double total = 1e9, earlier = 1e9;
  for (int run = 0; run < Runs; ++run) {
    total = std::min(total, TApp::Time([&] { app.WV->BuildAssembly(); }));
    // The earlier way in the same run, page after page on this thread: FreeImage's rescale, the
    // page file written, read back for its thumbnail.
    earlier = std::min(earlier, TApp::Time([&] {
                         for (int i = 0; i < Pages; ++i) {
                           const TFreeImageBitmap page = EarlierResultPage(records[size_t(i)]);
                           const QImage render = FreeImageToQImage(page.get());
                           const TFreeImageBitmap copy = QImageToFreeImage(render);
                           const QString path = folder + QString("/earlier%1.png").arg(i + 1);
                           FreeImage_Save(FIF_PNG, copy.get(), QFile::encodeName(path).constData(),
                                          PNG_DEFAULT);
                           EarlierThumbnail(path);
                         }
                       }));
  }

  // Every result page and thumbnail beside the earlier way's.
  int pageDifference = 0, thumbnailDifference = 0;
  for (int i = 0; i < Pages; ++i) {
    const QString path = app.WV->AssemblyDir + QString("Assembly_%1.png").arg(i + 1);
    const TFreeImageBitmap now = LoadFreeImage(path, FIF_PNG);
    const TFreeImageBitmap before = EarlierResultPage(records[size_t(i)]);
    pageDifference = std::max(pageDifference, LargestDifference(FreeImageToQImage(now.get()),
                                                                FreeImageToQImage(before.get())));
    thumbnailDifference =
        std::max(thumbnailDifference,
                 LargestDifference(DataModHead->imgAssembly->Image(i), EarlierThumbnail(path)));
  }
  // A JPEG decoded at half its size before the box filter, against the whole decode.
  int halfScaleDifference = 0;
  {
    const TImageRecord& page = records[0];
    const TFreeImageBitmap half = LoadFreeImage(page.image_path, FIF_JPEG, 1754 << 16);
    const TFreeImageBitmap halfScaled(FreeImage_Rescale(half.get(), 794, 1123, FILTER_BOX));
    const TFreeImageBitmap whole = EarlierResultPage(page);
    halfScaleDifference =
        LargestDifference(FreeImageToQImage(halfScaled.get()), FreeImageToQImage(whole.get()));
  }

  // The parts alone, page by page.
  double decode = 1e9, render = 1e9, renderAhead = 1e9, thumbnail = 1e9;
  TResizeResult result;
  for (int run = 0; run < Runs; ++run) {
    double d = 0, r = 0, a = 0, t = 0;
    for (int i = 0; i < Pages; ++i) {
      const TImageRecord& page = records[size_t(i)];
      d += TApp::Time([&] { ReadSourcePage(page.image_path, page.MultiIndex); });
      r += TApp::Time([&] {
        RenderAssemblyPage(app.WV, result, page.image_path, page.MultiIndex, page.img_height,
                           page.img_width, page.pos_x, page.pos_y, page.pos1_x, page.pos1_y,
                           page.img_dpi, i + 1);
      });
      TSourcePage source = ReadSourcePage(page.image_path, page.MultiIndex);
      a += TApp::Time([&] {
        RenderAssemblyPage(app.WV, result, page.image_path, page.MultiIndex, page.img_height,
                           page.img_width, page.pos_x, page.pos_y, page.pos1_x, page.pos1_y,
                           page.img_dpi, i + 1, std::move(source));
      });
      const QString path = app.WV->AssemblyDir + result.FileName;
      t += TApp::Time([&] {
        const TFreeImageBitmap dib = LoadFreeImage(path, FileTypeByContent(path));
        MakeThumbnail(dib.get());
      });
    }
    decode = std::min(decode, d);
    render = std::min(render, r);
    renderAhead = std::min(renderAhead, a);
    thumbnail = std::min(thumbnail, t);
  }
  const double ms = 1e3 / Pages;
  std::printf(
      "Edit of %d colour A4 pages (JPEG 2480 x 3508, 300 dpi) to 96-dpi PNG: %.1f ms a page "
      "(goal: under 100 ms); the earlier way in the same run: %.1f ms a page\n"
      "  renderer %.1f ms a page (%.0f %%) with its page read ahead, %.1f ms reading the page "
      "itself (decoding it %.1f ms); thumbnail %.1f ms a page (%.0f %%)\n"
      "  against the earlier way: result pages differ by at most %d grey levels (goal: at most "
      "1), thumbnails by %d; a JPEG decoded at half size would differ by %d (not used)\n",
      DataModHead->mdAssembly->RecordCount(), total * ms, earlier * ms, renderAhead * ms,
      100 * renderAhead / total, render * ms, decode * ms, thumbnail * ms, 100 * thumbnail / total,
      pageDifference, thumbnailDifference, halfScaleDifference);
}

double TesseractCli(const QString& page) {
  return TApp::Time([&] {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start("tesseract", {page, "stdout", "-l", "eng"});
    process.waitForFinished(600'000);
    process.readAllStandardOutput();
  });
}

void BenchRecognize(const QString& folder) {
  constexpr int Pages = 5;
  QStringList files;
  for (int i = 0; i < Pages; ++i) {
    files << folder + QString("/dense%1.png").arg(i);
    RenderTextPage(files.last(), DenseTextLines(), 42, QSize(2480, 3508), 300);
  }
  TApp app;
  app.Open(files);
  // The grey page images at 200 dpi in pixels as well.
  app.WV->OutputDpi = 200;
  app.WV->OutputPageWidth = 1654;
  app.WV->OcrLanguage = "eng";
  app.WV->OcrMode = 1;
  const QString inProcess = TTesseractOCR4().EngineVersion();
  const QString pageCopies = folder + "/grey/";
  QDir().mkpath(pageCopies);
  double seconds[2] = {};
  int characters[2] = {};
  const QString versions[2] = {inProcess, "4.x"};
  for (int v = 0; v < 2; ++v) {
    app.WV->TesseractVersion = versions[v];
    seconds[v] = TApp::Time([&] { app.WV->BuildAssembly(); });
    characters[v] = app.WV->OcrTextOffset;
  }
  for (int i = 1; i <= Pages; ++i)
    QFile::copy(app.WV->AssemblyDir + QString("Assembly_%1.png").arg(i),
                pageCopies + QString("page%1.png").arg(i));
  double cli = 0;
  for (int i = 1; i <= Pages; ++i) cli += TesseractCli(pageCopies + QString("page%1.png").arg(i));
  const double perPage = 1.0 / Pages;
  std::printf(
      "Recognize of %d dense A4 pages (grey, 1654 x 2339 at 200 dpi), a page:\n"
      "  in process %.3f s (%d characters), pagereader %.3f s (%d characters), tesseract "
      "PAGE stdout %.3f s\n  in process / tesseract %.2fx, pagereader / tesseract %.2fx (goal: "
      "at most 1.10x)\n",
      Pages, seconds[0] * perPage, characters[0], seconds[1] * perPage, characters[1],
      cli * perPage, seconds[0] / cli, seconds[1] / cli);
}

void BenchEditMemory(const QString& folder) {
  QProcess child;
  child.setStandardErrorFile(QProcess::nullDevice());
  child.start(QCoreApplication::applicationFilePath(), {"--edit-memory", folder});
  child.waitForFinished(600'000);
  const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
  if (values.size() != 3) {
    std::printf("Edit of 100 pages: the child run failed\n");
    return;
  }
  std::printf(
      "Edit of %d colour A4 pages: peak memory %.0f MB (%.0f MB when it began; goal: under "
      "400 MB)\n",
      values[0].toInt(), values[2].toLong() / 1024.0, values[1].toLong() / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TSkaloApplication app(argc, argv);
  QTemporaryDir dir;
  qputenv("TEMP", dir.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
  const QStringList args = QCoreApplication::arguments();
  if (args.size() == 3 && args[1] == "--edit-memory") return EditMemoryChild(args[2]);

  // One part alone when it is named (edit, recognize, memory); all of them otherwise.
  const QString only = args.size() == 2 ? args[1] : QString();
  const std::pair<const char*, void (*)(const QString&)> parts[] = {
      {"edit", BenchEdit}, {"recognize", BenchRecognize}, {"memory", BenchEditMemory}};
  for (const auto& [name, run] : parts) {
    if (!only.isEmpty() && only != name) continue;
    QDir(dir.path()).mkpath(name);
    run(dir.path() + "/" + name);
  }
  return 0;
}
