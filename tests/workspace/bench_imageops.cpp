// Speed of the image operations on a user's typical page (A4 at 300 dpi, 2480 x 3508, 24-bit),
// each beside FreeImage's nearest operation in the same run. Prints the ratios at the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "CustomTypes.h"
#include "ImageContaner.h"
#include "uBoxFilter.h"
#include "FreeImageQt.h"

namespace {

// A4 at 300 dpi: 210 mm / 25.4 × 300 = 2480.3 and 297 mm / 25.4 × 300 = 3507.9.
constexpr int kWidth = 2480, kHeight = 3508;

// A page with content in every channel: gradients and a little noise.
const QImage& Page() {
  // Built once, on the first call, and then shared by every benchmark.
  static const QImage page = [] {
    QImage image(kWidth, kHeight, QImage::Format_BGR888);
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
      uchar* p = image.scanLine(y);
      for (int x = 0; x < kWidth; ++x, p += 3) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = int(seed >> 28);
        // With BGR888, byte 0 is blue. Each channel is a gradient plus noise masked to a byte: x
        // up to 2479 gives 247, plus up to 15 of noise, wrapping past 255.
        p[0] = uchar((x / 10 + noise) & 0xFF);
        p[1] = uchar((y / 14 + noise) & 0xFF);
        p[2] = uchar(((x + y) / 24 + noise) & 0xFF);
      }
    }
    return image;
  }();
  return page;
}

TFreeImageBitmap PageBitmap() {
  return QImageToFreeImage(Page());
}

// A single const instance serves every benchmark, so only its const operations are used.
const TDrawCurrentImage Ops;

void BrightnessContrastOurs(benchmark::State& state) {
  // A private copy receives the in-place adjustment, and the effect builds up on it from one
  // iteration to the next.
  QImage page = Page().copy();
  for (auto _ : state) {
    Ops.BrightnessContrast(page, 0, kWidth, 0, kHeight, 20, 10, 4);
    benchmark::DoNotOptimize(page.constBits());
  }
}
void BrightnessContrastFreeImage(benchmark::State& state) {
  const TFreeImageBitmap dib = PageBitmap();
  // FreeImage_AdjustColors changes the bitmap in place, so this side also adjusts the same pixels
  // again on each iteration.
  for (auto _ : state)
    benchmark::DoNotOptimize(FreeImage_AdjustColors(dib.get(), 10, 20, 1.0, FALSE));
}

void RotateOurs(benchmark::State& state) {
  for (auto _ : state) {
    // The page shares Page()'s data until it is written, so any detach cost falls inside the timed
    // loop.
    QImage page = Page();
    Ops.RotateBitmap(page, 90);
    benchmark::DoNotOptimize(page.constBits());
  }
}
void RotateFreeImage(benchmark::State& state) {
  const TFreeImageBitmap dib = PageBitmap();
  for (auto _ : state) {
    // Each rotated result is freed at the end of its iteration.
    const TFreeImageBitmap turned(FreeImage_Rotate(dib.get(), 90));
    benchmark::DoNotOptimize(turned.get());
  }
}

void ShadeOurs(benchmark::State& state) {
  QImage page = Page().copy();
  for (auto _ : state) {
    Ops.ShadeOutside(page, 10, 20, 10, 20, false);  // nearly the whole page is shaded
    benchmark::DoNotOptimize(page.constBits());
  }
}
void ShadeFreeImage(benchmark::State& state) {
  const TFreeImageBitmap dib = PageBitmap();
  for (auto _ : state) {
    // The counterpart converts the whole page to grey and frees the result each iteration.
    const TFreeImageBitmap grey(FreeImage_ConvertToGreyscale(dib.get()));
    benchmark::DoNotOptimize(grey.get());
  }
}

void WatermarkOurs(benchmark::State& state) {
  // work is kept across iterations and handed to every call.
  QImage page = Page().copy(), work;
  for (auto _ : state) {
    Ops.DrawWatermark(page, work, 0, kWidth, 0, kHeight, 100, 4, 0x204080, 3, true, 100);
    benchmark::DoNotOptimize(page.constBits());
  }
}
void BlendOurs(benchmark::State& state) {
  QImage page = Page().copy();
  // The source is mirrored horizontally, so it differs from the destination pixel by pixel.
  const QImage src = Page().mirrored(true, false);
  for (auto _ : state) {
    Ops.BlendBitmaps(page, src, 0, 0, 100, true);
    benchmark::DoNotOptimize(page.constBits());
  }
}
void BlendFreeImage(benchmark::State& state) {
  const TFreeImageBitmap dst = PageBitmap();
  const TFreeImageBitmap src = QImageToFreeImage(Page().mirrored(true, false));
  // An alpha below 256 makes FreeImage_Paste blend, here at 100 out of 255, instead of copying the
  // source.
  for (auto _ : state) benchmark::DoNotOptimize(FreeImage_Paste(dst.get(), src.get(), 0, 0, 100));
}

void ResizeOurs(benchmark::State& state) {
  const bool caption = state.range(0) != 0;
  for (auto _ : state) {
    QImage page = Page(), result;
    // 794 pixels is the A4 width at 96 dpi: 210 / 25.4 × 96 = 793.7.
    Ops.ResizeForOutput(std::move(page), result, 96, 300, 794, false, "", caption, "page", 3);
    benchmark::DoNotOptimize(result.constBits());
  }
}
void RescaleBoxOurs(benchmark::State& state) {
  const TFreeImageBitmap dib = PageBitmap();
  for (auto _ : state) {
    // 794 x 1123 is A4 at 96 dpi, the same target as FreeImage_Rescale below.
    const TFreeImageBitmap scaled = RescaleBox(dib.get(), 794, 1123);
    benchmark::DoNotOptimize(scaled.get());
  }
}
void ResizeFreeImage(benchmark::State& state) {
  const TFreeImageBitmap dib = PageBitmap();
  for (auto _ : state) {
    const TFreeImageBitmap scaled(FreeImage_Rescale(dib.get(), 794, 1123, FILTER_BOX));
    benchmark::DoNotOptimize(scaled.get());
  }
}

// The page as a PNG result page file, written once.
const QString& ResultPageFile() {
  // The directory is a function static declared before path, so it exists before the file is
  // written and keeps the file until the program exits.
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString file = dir.filePath("result.png");
    const TFreeImageBitmap dib = PageBitmap();
    FreeImage_Save(FIF_PNG, dib.get(), QFile::encodeName(file).constData(), PNG_Z_BEST_SPEED);
    return file;
  }();
  return path;
}

// The result view loading its page file: whether it can be loaded, its size and its picture
// from one decode, beside drawing the file once into a bitmap of the page's size (goal: the
// same time, the cost of one decode).
void LoadAssembledFileOurs(benchmark::State& state) {
  TViewAssemblyImageContaner view;
  view.FileName = ResultPageFile();
  for (auto _ : state) {
    view.LoadAssembledFile();
    // Reading Generation keeps the load from being optimised away.
    benchmark::DoNotOptimize(view.Page.Generation());
  }
}
void LoadAssembledFileDrawnOnce(benchmark::State& state) {
  for (auto _ : state) {
    // The target is allocated and filled inside the loop, so that cost counts toward this side.
    QImage target(kWidth, kHeight, QImage::Format_RGB32);
    target.fill(Qt::white);
    TImageFileInfo info;
    Ops.RenderFileToBitmap(info, kWidth, kHeight, target, ResultPageFile(), 0);
    benchmark::DoNotOptimize(target.constBits());
  }
}

// The console output, and the ratio of each of our operations to its counterpart (FreeImage's
// nearest operation, or the one step it should cost).
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Only per-iteration runs are recorded, not aggregates, keyed by the full benchmark name. Every
  // benchmark here uses milliseconds, so the times in a pair share a unit.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        Times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // DrawWatermark and RescaleBox have no counterpart of their own, so they are measured against
    // the nearest FreeImage operation: Paste and Rescale respectively.
    const std::pair<const char*, const char*> pairs[] = {
        {"BrightnessContrast/ours", "BrightnessContrast/FreeImage_AdjustColors"},
        {"RotateBitmap90/ours", "RotateBitmap90/FreeImage_Rotate"},
        {"ShadeOutside/ours", "ShadeOutside/FreeImage_ConvertToGreyscale"},
        {"DrawWatermark/ours", "BlendBitmaps/FreeImage_Paste"},
        {"BlendBitmaps/ours", "BlendBitmaps/FreeImage_Paste"},
        {"ResizeForOutput/ours/0", "ResizeForOutput/FreeImage_Rescale"},
        {"ResizeForOutput/ours/1", "ResizeForOutput/FreeImage_Rescale"},
        {"RescaleBox/ours", "ResizeForOutput/FreeImage_Rescale"},
        {"LoadAssembledFile/ours", "LoadAssembledFile/RenderFileToBitmap"},
    };
    std::printf("\nRatio to the counterpart (goal: at most 1.5)\n");
    for (const auto& [ours, theirs] : pairs)
      if (Times.count(ours) && Times.count(theirs))
        std::printf("  %-28s %-44s %.2f\n", ours, theirs, Times[ours] / Times[theirs]);
  }

 private:
  std::map<std::string, double> Times;
};

}  // namespace

BENCHMARK(BrightnessContrastOurs)->Name("BrightnessContrast/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BrightnessContrastFreeImage)
    ->Name("BrightnessContrast/FreeImage_AdjustColors")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RotateOurs)->Name("RotateBitmap90/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RotateFreeImage)->Name("RotateBitmap90/FreeImage_Rotate")->Unit(benchmark::kMillisecond);
BENCHMARK(ShadeOurs)->Name("ShadeOutside/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ShadeFreeImage)
    ->Name("ShadeOutside/FreeImage_ConvertToGreyscale")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WatermarkOurs)->Name("DrawWatermark/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BlendOurs)->Name("BlendBitmaps/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BlendFreeImage)->Name("BlendBitmaps/FreeImage_Paste")->Unit(benchmark::kMillisecond);
BENCHMARK(ResizeOurs)->Name("ResizeForOutput/ours")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RescaleBoxOurs)->Name("RescaleBox/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ResizeFreeImage)
    ->Name("ResizeForOutput/FreeImage_Rescale")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAssembledFileOurs)->Name("LoadAssembledFile/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAssembledFileDrawnOnce)
    ->Name("LoadAssembledFile/RenderFileToBitmap")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Uses the offscreen platform unless one is set already, so the benchmarks run without a
  // display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);  // fonts and the screen's resolution for the caption
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
