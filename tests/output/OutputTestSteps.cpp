#include "OutputTestSteps.h"

#include "tesseractocr.h"
#include "uAssembly.h"
#include "uIntakeOperations.h"

TCodeModuleSteps OutputTestSteps(const std::array<TAppModuleClass, 4>& modules) {
  TCodeModuleSteps steps = IntakeTestSteps(modules);
  steps.InstallOperations = [] {
    InstallIntakeOperations();
    InstallAssemblyOperations();
  };
  steps.LoadOcrLibraries = LoadOcrLibraries;
  steps.UnloadOcrLibraries = UnloadOcrLibraries;
  return steps;
}
