// The program block of Skalodesk: one-time initialisation, start-up, the event loop and
// shut-down, in this order.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "assemblyOptionF.h"
#include "dmHead.h"
#include "footer.h"
#include "frmDPI.h"
#include "frmMain.h"
#include "imagegalleryf.h"
#include "imageviewerf.h"
#include "ImgOptionsF.h"
#include "PdfiumCore.h"
#include "SetCropForAll.h"
#include "tesseractocr.h"
#include "uApplication.h"
#include "uAssembly.h"
#include "uCoreDialogs.h"
#include "uDialogs.h"
#include "uIntakeOperations.h"
#include "uModuleFactory.h"
#include "uNewThread.h"
#include "uOutputOperations.h"
#include "uPageFile.h"
#include "uProgram.h"

namespace {

// The OCR engine's OpenMP runtime reads OMP_THREAD_LIMIT once, when it is loaded, which is
// before main() runs. A program that finds it unset starts itself again with it set.
void EnsureOmpThreadLimit(char** argv) {
  if (std::getenv("OMP_THREAD_LIMIT")) return;
  setenv("OMP_THREAD_LIMIT", "1", 1);
  execv("/proc/self/exe", argv);
  // If the program cannot be started again it goes on with the limit unset.
}

TCodeModuleSteps ProgramSteps() {
  TCodeModuleSteps steps;
  steps.InitPdfium = InitPdfium;
  steps.DonePdfium = DonePdfium;
  steps.InstallOperations = [] {
    InstallIntakeOperations();
    InstallAssemblyOperations();
    InstallCoreDialogs();
    InstallSetCropForAllDialog();
    InstallOutputOperations();
    OutputDpiDialogFactory() = [] {
      TmdSkaloWorkValue* wv = DataModHead->WorkValue;
      return new TfrmDPI(wv, wv->MainForm);
    };
  };
  steps.LoadOcrLibraries = LoadOcrLibraries;
  steps.UnloadOcrLibraries = UnloadOcrLibraries;
  steps.RegisterModules = [] {
    ModuleFactory->RegisterModuleClass(0, [](QObject* o) { return new TImageGalleryAppModule(o); });
    ModuleFactory->RegisterModuleClass(1, [](QObject* o) { return new TImageViewerAppModule(o); });
    ModuleFactory->RegisterModuleClass(2, [](QObject* o) { return new Tfooterappmodule(o); });
    ModuleFactory->RegisterModuleClass(3,
                                       [](QObject* o) { return new TAssemblyOptionAppModule(o); });
  };
  return steps;
}

}  // namespace

int main(int argc, char** argv) {
  EnsureOmpThreadLimit(argv);
  TSkaloApplication app(argc, argv);
  // No display name: the platform would append it to every window's caption.
  QApplication::setApplicationName("skalodesk");
  InitPageDecoding();

  const TCodeModuleSteps steps = ProgramSteps();
  try {
    InitCodeModules(steps);
  } catch (const EOcrError& e) {
    // A library without one of its entry points ends the program before any window exists.
    std::fprintf(stderr, "skalodesk: %s\n", e.what());
    return 217;
  }
  InstallNetworkChecks();
  try {
    StartUp(steps);
    InstallImgOptionsDialog();
    app.exec();
  } catch (...) {
    ShowMessage("error 0");
  }
  DoneCodeModules(steps);
  FreeApplicationObjects();
  return 0;
}
