// The page views on large pages, each measured beside the way they worked when they held the
// whole display at the zoom as one bitmap (FullBitmapView.h), in the same run:
// - the main viewer showing a 4960 x 7016 page (a 600-dpi A4 scan kept as a PNG without a
//   resolution, so 96 dpi) at 400 %, and scrolling it by a screen's height;
// - the image settings dialog's view at 400 % on a 2480 x 3508 page: one brightness step, and
//   twenty steps queued by a drag of the slider (the dialog's handlers set the view's Brightness
//   and call RefreshView; the repaints of one pass of the event loop coalesce into one);
// - the main viewer showing the 2480 x 3508 page at 100 %.
// Times are per operation; "rss_growth_MB" is what stays resident after showing the page,
// "peak_growth_MB" the highest resident memory during it, both above what was resident before.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "CustomTypes.h"
#include "FullBitmapView.h"
#include "HostilePages.h"
#include "ImageContaner.h"

namespace {

QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

// A page of printed text: dark strokes in lines on white, 24-bit or (Mono) 1-bit, written twice
// (two files, so that each show decodes its file as a new selection does).
QString PageFile(int width, int height, int copy, bool mono = false) {
  const QString path = Dir().filePath(
      QString("page-%1x%2-%3%4.png").arg(width).arg(height).arg(copy).arg(mono ? "-mono" : ""));
  if (QFile::exists(path)) return path;
  QImage page(width, height, QImage::Format_RGB888);
  page.fill(Qt::white);
  QPainter painter(&page);
  const int line = height / 70;
  for (int y = height / 12; y < height - height / 12; y += line)
    for (int x = width / 10; x < width - width / 10; x += line / 2 + (x * 7 + y) % (line / 2 + 1))
      painter.fillRect(x, y, line / 3, line / 2, QColor(20, 20 + (x % 40), 30));
  painter.end();
  if (mono)
    page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).save(path, "PNG", 90);
  else
    page.save(path, "PNG", 90);
  return path;
}

struct TMemory {
  long Before = ResidentMemoryKilobytes();
  TMemory() { ResetPeakMemory(); }
  void Report(benchmark::State& state) const {
    state.counters["rss_growth_MB"] = double(ResidentMemoryKilobytes() - Before) / 1024;
    state.counters["peak_growth_MB"] = double(PeakMemoryKilobytes() - Before) / 1024;
  }
};

// A view of the main viewer's or the dialog's size with a page's fields set as its owner sets
// them, a stored frame inside the page, brightness and contrast set.
std::unique_ptr<TViewImageContaner> MakeView(QSize client, long double zoom) {
  auto view = std::make_unique<TViewImageContaner>();
  view->SetBorderStyle(TBorderStyle::bsNone);
  view->resize(client);
  view->show();
  QApplication::processEvents();
  view->SetZoom(zoom);
  view->Margin = 0;
  view->WatermarkOn = false;
  view->Brightness = 10;
  view->Contrast = 15;
  view->SplitMode = 2;
  return view;
}

void SetPage(TViewImageContaner& view, const QString& file, int width, int height) {
  view.FileName = file;
  view.CropRect = {10, 10, PixelsToMillimetres(width, 96) - 10,
                   PixelsToMillimetres(height, 96) - 10};
  view.SetCropMode(true);
}

void Paint(TViewImageContaner& view) {
  benchmark::DoNotOptimize(view.viewport()->grab());
}

constexpr QSize kViewer(1100, 850), kDialog(536, 540);

// Showing a page (decoding it, making the view) and painting what is in view.
void Show(benchmark::State& state, int width, int height, long double zoom, bool full,
          bool mono = false) {
  const QString files[] = {PageFile(width, height, 0, mono), PageFile(width, height, 1, mono)};
  auto view = MakeView(kViewer, zoom);
  const TMemory memory;
  int i = 0;
  for (auto _ : state) {
    SetPage(*view, files[i++ % 2], width, height);
    if (full) {
      view->CropRect = {10, 10, PixelsToMillimetres(width, 96) - 10,
                        PixelsToMillimetres(height, 96) - 10};
      view->PlaceCropCell();
      const QImage display = FullBitmapDisplay(*view, width, height, 96);
      benchmark::DoNotOptimize(FullBitmapClient(*view, display, QImage::Format_RGB32));
      memory.Report(state);  // while the display is held
    } else {
      view->SetImage(width, height, 96);
      Paint(*view);
      memory.Report(state);
    }
  }
}

// Second argument: 0 a 24-bit page, 1 a 1-bit page (the usual 600-dpi scan of a document).
void MainViewer4960At400(benchmark::State& state) {
  Show(state, 4960, 7016, 400, state.range(0) != 0, state.range(1) != 0);
}
// Of that: the decoding of the page file alone, which both ways do once per show.
void Decode4960(benchmark::State& state) {
  const QString file = PageFile(4960, 7016, 0, state.range(0) != 0);
  for (auto _ : state) {
    TImageFileInfo info;
    benchmark::DoNotOptimize(DecodePageImage(info, file, 0));
  }
}
// Showing the page on show again (a redraw of the viewer, a zoom change): decoded already.
void MainViewer4960At400Again(benchmark::State& state) {
  auto view = MakeView(kViewer, 400);
  const QString file = PageFile(4960, 7016, 0, state.range(0) != 0);
  SetPage(*view, file, 4960, 7016);
  view->SetImage(4960, 7016, 96);
  for (auto _ : state) {
    SetPage(*view, file, 4960, 7016);
    view->SetImage(4960, 7016, 96);
    Paint(*view);
  }
}
void MainViewer2480At400(benchmark::State& state) {
  Show(state, 2480, 3508, 400, state.range(0) != 0);
}
void MainViewer2480At100(benchmark::State& state) {
  Show(state, 2480, 3508, 100, state.range(0) != 0);
}

// Scrolling down by a screen's height (back to the top at the end), on the 1-bit page.
void MainViewer4960At400Scroll(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  auto view = MakeView(kViewer, 400);
  SetPage(*view, PageFile(4960, 7016, 0, true), 4960, 7016);
  view->SetImage(4960, 7016, 96);
  QImage display;
  if (full) display = FullBitmapDisplay(*view, 4960, 7016, 96);
  const int32_t screen = int32_t(view->PixelsToMM(view->viewport()->height()));
  for (auto _ : state) {
    const int32_t next = view->VScrollPos + screen;
    view->SetVScrollPos(next > view->LastVScrollPos() ? 0 : next);
    if (full)
      benchmark::DoNotOptimize(FullBitmapClient(*view, display, QImage::Format_RGB32));
    else
      Paint(*view);
  }
}

// The dialog's view at 400 % on the 2480 x 3508 page: each step sets the next brightness and
// refreshes; Steps steps are refreshed before the one paint that follows them.
void DialogSteps(benchmark::State& state, int steps) {
  const bool full = state.range(0) != 0;
  auto view = MakeView(kDialog, 400);
  SetPage(*view, PageFile(2480, 3508, 0), 2480, 3508);
  const TMemory memory;
  view->SetImage(2480, 3508, 96);
  Paint(*view);
  QImage unadjusted, display;
  if (full) {
    const int32_t brightness = view->Brightness, contrast = view->Contrast;
    view->Brightness = view->Contrast = 0;
    unadjusted = FullBitmapDisplay(*view, 2480, 3508, 96);  // shaded only, as each refresh began
    view->Brightness = brightness;
    view->Contrast = contrast;
  }
  int brightness = 0;
  for (auto _ : state) {
    for (int s = 0; s < steps; ++s) {
      brightness = brightness >= 100 ? -100 : brightness + 5;
      view->Brightness = brightness;
      if (full)
        FullBitmapRefresh(*view, unadjusted, display);
      else
        view->RefreshView();
    }
    if (full)
      benchmark::DoNotOptimize(FullBitmapClient(*view, display, QImage::Format_RGB32));
    else
      Paint(*view);
  }
  memory.Report(state);
}
void DialogBrightnessStep(benchmark::State& state) {
  DialogSteps(state, 1);
}
void DialogDragOfTwentySteps(benchmark::State& state) {
  DialogSteps(state, 20);
}

}  // namespace

// Argument 0: the views as they are; 1: the whole-bitmap way.
BENCHMARK(MainViewer4960At400)->Args({0, 1})->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(MainViewer4960At400)->Args({1, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MainViewer4960At400)->Args({0, 0})->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(Decode4960)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(Decode4960)->Arg(0)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(MainViewer4960At400Again)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(MainViewer4960At400Again)->Arg(0)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(MainViewer4960At400Scroll)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(MainViewer4960At400Scroll)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(DialogBrightnessStep)->Arg(0)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(DialogBrightnessStep)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(DialogDragOfTwentySteps)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(DialogDragOfTwentySteps)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MainViewer2480At400)->Arg(0)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(MainViewer2480At400)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(MainViewer2480At100)->Arg(0)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(MainViewer2480At100)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
