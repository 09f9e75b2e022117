// Importing 200 JPEG pages of 2480 x 3508 (A4 at 300 dpi) from the open dialog, with the real
// gallery and footer: wall time and the program's peak memory. The pages stay on disk; only
// their thumbnails are held in memory.

#include <FreeImage.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

#include <sys/resource.h>

#include "FreeImageQt.h"
#include "PdfiumCore.h"
#include "IntakeTestSteps.h"
#include "TestDialogs.h"
#include "dmHead.h"
#include "footer.h"
#include "imagegalleryf.h"
#include "uAppModule.h"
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
  program.Stop();

  std::printf(
      "import of %d JPEG pages 2480 x 3508: %.2f s (%.1f ms a page), peak memory %.0f MB "
      "(%.0f MB before the import; goal: under 400 MB)\n",
      pages, seconds, seconds * 1e3 / pages, peak / 1024.0, before / 1024.0);
  return pages == PageCount ? 0 : 1;
}
