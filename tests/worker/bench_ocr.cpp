// One dense A4 page at 300 dpi, recognised by pagereader and by the tesseract command-line
// program in the same run. Goal: pagereader within 1.1 times the command-line program's time.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

#include "OcrTestPages.h"

namespace {

// Path of the rendered page. main sets it before any benchmark runs, and every benchmark passes it
// to its child as the input image.
QString PagePath;
// Mean seconds per page, keyed by the name given to RunChild. main reads it only after all
// benchmarks have finished.
std::map<std::string, double> SecondsPerPage;

// Runs one recognition as a child process and records the wall time per page.
void RunChild(benchmark::State& state, const std::string& name, const QString& program,
              const QStringList& arguments) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Every child gets the C locale and a limit of one OpenMP thread, so pagereader and the
  // command-line program are timed under the same conditions.
  env.insert("LC_ALL", "C");
  env.insert("OMP_THREAD_LIMIT", "1");
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // A run longer than ten minutes, or one printing under 1000 bytes, ends this benchmark with an
    // error. The early return leaves its name out of SecondsPerPage, so no ratio is printed with
    // it.
    if (!process.waitForFinished(600'000) || process.readAllStandardOutput().size() < 1000) {
      state.SkipWithError("no text recognised");
      return;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The iteration time is the wall time of the whole child, start-up included. main turns on
    // UseManualTime so that this value is the one reported.
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  if (runs) SecondsPerPage[name] = total / runs;
}

void BM_Pagereader(benchmark::State& state) {
  RunChild(state, "pagereader", QCoreApplication::applicationDirPath() + "/pagereader",
           {"getOCR4text", PagePath, "eng"});
}

void BM_TesseractCli(benchmark::State& state) {
  RunChild(state, "tesseract", "tesseract", {PagePath, "stdout", "-l", "eng"});
}

void BM_TesseractCliSingleBlock(benchmark::State& state) {
  RunChild(state, "tesseract --psm 6", "tesseract",
           {PagePath, "stdout", "-l", "eng", "--psm", "6"});
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // QGuiApplication is needed for the QPainter and QFont text rendering, and for
  // applicationDirPath, which finds pagereader beside this program.
  QGuiApplication app(argc, argv);
  QTemporaryDir dir;
  PagePath = dir.filePath("a4-300dpi.png");
  // A4 at 300 dpi is 2480 x 3508 pixels. The 52 lines of 42-pixel text at 63-pixel spacing reach a
  // last baseline of 84 + 51 x 63 = 3297, inside the page. If rendering fails the program exits
  // with 1.
  if (!RenderTextPage(PagePath, DenseTextLines(), 42, QSize(2480, 3508), 300)) return 1;

  // Each benchmark runs exactly five iterations, timed manually and reported in milliseconds.
  for (auto* b :
       {benchmark::RegisterBenchmark("pagereader getOCR4text", BM_Pagereader),
        benchmark::RegisterBenchmark("tesseract page stdout", BM_TesseractCli),
        benchmark::RegisterBenchmark("tesseract page stdout --psm 6", BM_TesseractCliSingleBlock)})
    b->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (SecondsPerPage.count("pagereader") && SecondsPerPage.count("tesseract")) {
    // The goal compares mean times: 2.2 s against 2.0 s gives 1.10x, right at the limit.
    const double ratio = SecondsPerPage["pagereader"] / SecondsPerPage["tesseract"];
    std::printf("pagereader / tesseract per page: %.3f s / %.3f s = %.2fx (goal <= 1.10x)\n",
                SecondsPerPage["pagereader"], SecondsPerPage["tesseract"], ratio);
    if (SecondsPerPage.count("tesseract --psm 6"))
      std::printf("pagereader / tesseract --psm 6: %.2fx\n",
                  SecondsPerPage["pagereader"] / SecondsPerPage["tesseract --psm 6"]);
  }
  // The exit status is 0 whether or not the goal is met; the ratio is only printed.
  return 0;
}
