/*
 * Takes the intake test steps for the given modules. It installs the intake, assembly and output
 * operations in that order, and adds loading and unloading of the OCR libraries.
 */
#include "OutputTestSteps.h"

#include "tesseractocr.h"
#include "uAssembly.h"
#include "uIntakeOperations.h"
#include "uOutputOperations.h"

TCodeModuleSteps OutputTestSteps(const std::array<TAppModuleClass, 4>& modules) {
  TCodeModuleSteps steps = IntakeTestSteps(modules);
  steps.InstallOperations = [] {
    InstallIntakeOperations();
    InstallAssemblyOperations();
    InstallOutputOperations();
  };
  steps.LoadOcrLibraries = LoadOcrLibraries;
  steps.UnloadOcrLibraries = UnloadOcrLibraries;
  return steps;
}
