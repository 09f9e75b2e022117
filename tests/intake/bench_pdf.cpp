// Rasterising a 20-page A4 PDF at 150 dpi: the import's PDF pass beside poppler's pdftoppm on the
// same file in the same run (wall-clock time; pdftoppm runs as a child process).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <sys/resource.h>

#include "PdfFixtures.h"
#include "PdfiumCore.h"
#include "uPdfImport.h"

namespace {

QString Pdf;
QString WorkDir;

void EmptyFolder(const QString& dir) {
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
}

void BM_PdfPass(benchmark::State& state) {
  const QString out = WorkDir + "/scandocs/";
  for (auto _ : state) {
    state.PauseTiming();
    EmptyFolder(out);
    state.ResumeTiming();
    const QStringList pages = ExpandPdfFiles({Pdf}, out, 150);
    if (pages.size() != 20) state.SkipWithError("the PDF pass did not give 20 pages");
  }
}

void BM_Pdftoppm(benchmark::State& state) {
  const QString out = WorkDir + "/ppm/";
  for (auto _ : state) {
    state.PauseTiming();
    EmptyFolder(out);
    state.ResumeTiming();
    const int rc = QProcess::execute("pdftoppm", {"-r", "150", Pdf, out + "page"});
    if (rc != 0) state.SkipWithError("pdftoppm failed (is poppler-utils installed?)");
  }
}

// Keeps the wall-clock time of each benchmark for the closing comparison.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        Seconds[r.run_name.function_name] = r.GetAdjustedRealTime() / 1e3;  // ms -> s
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Seconds;
};

}  // namespace

BENCHMARK(BM_PdfPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Pdftoppm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);  // Qt PDF needs one
  QTemporaryDir dir;
  WorkDir = dir.path();
  Pdf = WorkDir + "/twenty.pdf";
  if (!WriteA4Pdf(Pdf, 20, true)) {
    std::fprintf(stderr, "cannot write the test PDF\n");
    return 1;
  }
  InitPdfium();
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.Seconds["BM_PdfPass"], poppler = reporter.Seconds["BM_Pdftoppm"];
  if (ours > 0 && poppler > 0)
    std::printf("PDF pass / pdftoppm = %.2f (goal: at most 1.20); %.1f ms vs %.1f ms per page\n",
                ours / poppler, ours * 1e3 / 20, poppler * 1e3 / 20);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);  // pdftoppm runs as a child and is not counted here
  std::printf("peak resident memory of this program: %.1f MB\n", usage.ru_maxrss / 1024.0);
  DonePdfium();
  benchmark::Shutdown();
  return 0;
}
