// Importing 200 JPEG pages of 2480 x 3508 (A4 at 300 dpi) from the open dialog, with the real
// gallery and footer: wall time and the program's peak memory. The pages stay on disk; only
// their thumbnails are held in memory.
//
// Beside it, in the same run, the way pages were read before: every JPEG decoded whole and its
// thumbnail scaled from the full picture. The thumbnails of both ways are compared pixel by
// pixel (the import decodes a JPEG at a reduced DCT scale for its thumbnail).

#include <FreeImage.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

#include "FreeImageQt.h"
#include "PdfiumCore.h"
#include "IntakeTestSteps.h"
#include "TestDialogs.h"
#include "dmHead.h"
#include "footer.h"
#include "imagegalleryf.h"
#include "uAppModule.h"
#include "uImport.h"
#include "uApplication.h"
#include "uIntakeOperations.h"
#include "uModuleFactory.h"
#include "uProgram.h"

namespace {

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TSkaloApplication app(argc, argv);
  constexpr int PageCount = 200;
  QTemporaryDir dir;
  qputenv("TEMP", dir.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());

  // One page with some content, copied under 200 names.
  QImage page(2480, 3508, QImage::Format_RGB888);
  page.fill(Qt::white);
  {
    QPainter p(&page);
    p.setFont(QFont("DejaVu Sans", 40));
    for (int y = 200; y < 3400; y += 90)
      p.drawText(150, y, "The quick brown fox jumps over the lazy dog");
  }
  page.setDotsPerMeterX(11811);
  page.setDotsPerMeterY(11811);
  const QString first = dir.path() + "/page000.jpg";
  TFreeImageBitmap dib = QImageToFreeImage(page);
  FreeImage_Save(FIF_JPEG, dib.get(), QFile::encodeName(first).constData(), JPEG_QUALITYGOOD);
  dib.reset();
  page = QImage();
  TRecordingDialogs dialogs;
  dialogs.FilesToOpen << first;
  for (int i = 1; i < PageCount; ++i) {
    const QString name = dir.path() + QString("/page%1.jpg").arg(i, 3, 10, QChar('0'));
    QFile::copy(first, name);
    dialogs.FilesToOpen << name;
  }
  const long before = PeakKilobytes();

  TProgramHarness program;
  program.Start(IntakeTestSteps(
      {ModuleClass<TImageGalleryAppModule>(), nullptr, ModuleClass<Tfooterappmodule>(), nullptr}));
  QElapsedTimer timer;
  timer.start();
  DataModHead->acnOpenExecute();
  const double seconds = timer.nsecsElapsed() / 1e9;
  const int pages = DataModHead->mdImages->RecordCount();
  const long peak = PeakKilobytes();

  // The earlier way, on the same files: a whole decode and the thumbnail from the full picture.
  QElapsedTimer oldTimer;
  oldTimer.start();
  int largestDifference = 0;
  int64_t channels = 0, withinThree = 0, differenceSum = 0;
  for (int i = 0; i < dialogs.FilesToOpen.size(); ++i) {
    const QString& file = dialogs.FilesToOpen[i];
    const TFreeImageBitmap whole(FreeImage_Load(FIF_JPEG, QFile::encodeName(file).constData(), 0));
    const QImage before = MakeThumbnail(whole.get());
    const QImage now = DataModHead->imgLST->Image(i);
    for (int y = 0; y < before.height(); ++y)
      for (int x = 0; x < before.width(); ++x) {
        const QRgb a = before.pixel(x, y), b = now.pixel(x, y);
        for (const int d : {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b))}) {
          largestDifference = std::max(largestDifference, d);
          differenceSum += d;
          withinThree += d <= 3;
          ++channels;
        }
      }
  }
  const double oldSeconds = oldTimer.nsecsElapsed() / 1e9;
  program.Stop();

  std::printf(
      "import of %d JPEG pages 2480 x 3508: %.2f s (%.1f ms a page; goal: under 6 s), peak memory "
      "%.0f MB (%.0f MB before the import; goal: under 400 MB)\n",
      pages, seconds, seconds * 1e3 / pages, peak / 1024.0, before / 1024.0);
  std::printf(
      "the earlier way (whole decode and thumbnail, no records): %.2f s (%.1f ms a page); "
      "thumbnails against it: largest difference %d grey levels, mean %.2f, %.3f%% of the "
      "values within 3\n",
      oldSeconds, oldSeconds * 1e3 / PageCount, largestDifference,
      double(differenceSum) / double(std::max<int64_t>(channels, 1)),
      100.0 * double(withinThree) / double(std::max<int64_t>(channels, 1)));
  return pages == PageCount ? 0 : 1;
}
