// How long the page list takes to scroll by one wheel step and draw itself, with thirty pages.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <cstdlib>

#include "GalleryPages.h"
#include "dmHead.h"
#include "imagegalleryf.h"
#include "uCommands.h"

// Creates the mediator, the head data module, a 250 x 760 left panel and the gallery module, in
// that order, and imports thirty pages. Each iteration scrolls by three single steps, one wheel
// step, and grabs the viewport so that it paints. Teardown runs in the reverse order of setup.
static void BM_GalleryScrollStep(benchmark::State& state) {
  CreateMediator();
  auto* head = new TDataModHead;
  head->DataModuleCreate();
  head->WorkValue->ConfigDir.clear();
  auto* panel = new QWidget;
  panel->resize(250, 760);
  head->PanelLeft = panel;
  auto* module = new TImageGalleryAppModule(nullptr);
  module->DataModuleCreate();
  Mediator->Register(module);
  panel->show();
  ImportTestPages(30);
  TGalleryListView* list = module->GalleryForm->ListView1;
  QScrollBar* bar = list->verticalScrollBar();
  const int step = 3 * bar->singleStep();
  for (auto _ : state) {
    // When the next step would reach the maximum, the list goes back to the top, so every
    // iteration moves and repaints.
    bar->setValue(bar->value() + step >= bar->maximum() ? 0 : bar->value() + step);
    benchmark::DoNotOptimize(list->viewport()->grab());
  }
  delete module;
  delete panel;
  delete head;
  FreeMediator();
}
BENCHMARK(BM_GalleryScrollStep)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
