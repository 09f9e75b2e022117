/*
 * Starts from ModuleSteps for the given modules, then adds the PDF binding's start and stop and
 * the intake operations.
 */
#include "IntakeTestSteps.h"

#include "PdfiumCore.h"
#include "uIntakeOperations.h"

TCodeModuleSteps IntakeTestSteps(const std::array<TAppModuleClass, 4>& modules) {
  TCodeModuleSteps steps = ModuleSteps(modules);
  steps.InitPdfium = InitPdfium;
  steps.DonePdfium = DonePdfium;
  steps.InstallOperations = InstallIntakeOperations;
  return steps;
}
