// PDF import at 150 dpi, side by side in one run with poppler's pdftoppm -r 150 on the same
// files (wall-clock time; pdftoppm runs as a child process):
//  - BM_PdfPass: the import's PDF pass alone (rasterise, write the BMP page files), on a 20-page
//    A4 PDF;
//  - BM_PdfImport: the whole import from the open dialog with the real gallery and footer
//    (rasterise, page files, records, thumbnails) of two manuals of 36 and 17 letter pages of
//    vector text;
//  - BM_PdfImportEarlierWay: what the import did before on the same manuals: the PDF pass, then
//    every page file read back for its thumbnail (without records);
//  - BM_Pdftoppm and BM_PdftoppmManuals: pdftoppm on the same files.

#include <benchmark/benchmark.h>

#include <FreeImage.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <sys/resource.h>

#include "IntakeTestSteps.h"
#include "PdfFixtures.h"
#include "PdfiumCore.h"
#include "TestDialogs.h"
#include "dmHead.h"
#include "footer.h"
#include "imagegalleryf.h"
#include "uApplication.h"
#include "uClearWorkspace.h"
#include "uImport.h"
#include "uPdfImport.h"

namespace {

QString Pdf;
QStringList Manuals;
QString WorkDir;
TRecordingDialogs* RecordingDialogs = nullptr;
constexpr int ManualPages = 36 + 17;

void EmptyFolder(const QString& dir) {
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
}

void Pdftoppm(benchmark::State& state, const QStringList& pdfs) {
  const QString out = WorkDir + "/ppm/";
  for (auto _ : state) {
    state.PauseTiming();
    EmptyFolder(out);
    state.ResumeTiming();
    for (int i = 0; i < pdfs.size(); ++i) {
      const int rc =
          QProcess::execute("pdftoppm", {"-r", "150", pdfs[i], out + QString("doc%1-").arg(i)});
      if (rc != 0) state.SkipWithError("pdftoppm failed (is poppler-utils installed?)");
    }
  }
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
  Pdftoppm(state, {Pdf});
}

void BM_PdfImport(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ClearWorkspace(false);
    EmptyFolder(DataModHead->WorkValue->ScanDocsDir);
    RecordingDialogs->FilesToOpen = Manuals;
    state.ResumeTiming();
    DataModHead->acnOpenExecute();
    if (DataModHead->mdImages->RecordCount() != ManualPages)
      state.SkipWithError("the import did not give every page");
  }
}

void BM_PdfImportEarlierWay(benchmark::State& state) {
  const QString out = WorkDir + "/earlier/";
  for (auto _ : state) {
    state.PauseTiming();
    EmptyFolder(out);
    state.ResumeTiming();
    int thumbnails = 0;
    for (const QString& file : ExpandPdfFiles(Manuals, out, 150)) {
      FIBITMAP* page = FreeImage_Load(FIF_BMP, QFile::encodeName(file).constData(), 0);
      thumbnails += !MakeThumbnail(page).isNull();
      FreeImage_Unload(page);
    }
    if (thumbnails != ManualPages) state.SkipWithError("a page file could not be read back");
  }
}

void BM_PdftoppmManuals(benchmark::State& state) {
  Pdftoppm(state, Manuals);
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

// A manual: letter pages of a few dozen lines of text and a drawing each.
bool WriteManual(const QString& path, int pages) {
  TFixturePage page;
  page.Width = 612;
  page.Height = 792;
  page.Text = true;
  return WritePdf(path, QVector<TFixturePage>(pages, page));
}

}  // namespace

BENCHMARK(BM_PdfPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Pdftoppm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PdfImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PdfImportEarlierWay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PdftoppmManuals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TSkaloApplication app(argc, argv);
  QTemporaryDir dir;
  WorkDir = dir.path();
  qputenv("TEMP", WorkDir.toUtf8());
  qputenv("XDG_CONFIG_HOME", (WorkDir + "/config").toUtf8());
  Pdf = WorkDir + "/twenty.pdf";
  Manuals = {WorkDir + "/manual-a.pdf", WorkDir + "/manual-b.pdf"};
  if (!WriteA4Pdf(Pdf, 20, true) || !WriteManual(Manuals[0], 36) || !WriteManual(Manuals[1], 17)) {
    std::fprintf(stderr, "cannot write the test PDFs\n");
    return 1;
  }
  TRecordingDialogs dialogs;
  RecordingDialogs = &dialogs;
  const TCodeModuleSteps steps = IntakeTestSteps(
      {[](QObject* o) -> TAppModule* { return new TImageGalleryAppModule(o); }, nullptr,
       [](QObject* o) -> TAppModule* { return new Tfooterappmodule(o); }, nullptr});
  InitCodeModules(steps);
  StartUp(steps);

  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* ours, const char* poppler, const char* what, double goal,
                   int pages) {
    const double a = reporter.Seconds[ours], b = reporter.Seconds[poppler];
    if (a > 0 && b > 0)
      std::printf("%s / pdftoppm -r 150 = %.2f (goal: at most %.2f); %.1f ms vs %.1f ms a page\n",
                  what, a / b, goal, a * 1e3 / pages, b * 1e3 / pages);
  };
  ratio("BM_PdfPass", "BM_Pdftoppm", "PDF pass", 1.2, 20);
  ratio("BM_PdfImport", "BM_PdftoppmManuals", "whole PDF import", 1.5, ManualPages);
  ratio("BM_PdfImportEarlierWay", "BM_PdftoppmManuals", "earlier way (page files read back)", 1.5,
        ManualPages);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);  // pdftoppm runs as a child and is not counted here
  std::printf("peak resident memory of this program: %.1f MB\n", usage.ru_maxrss / 1024.0);
  DoneCodeModules(steps);
  FreeApplicationObjects();
  benchmark::Shutdown();
  return 0;
}
