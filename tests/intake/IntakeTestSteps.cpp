#include "IntakeTestSteps.h"

#include "PdfiumCore.h"
#include "uIntakeOperations.h"

TCodeModuleSteps IntakeTestSteps(const std::array<TAppModuleClass, 4>& modules) {
  TCodeModuleSteps steps;
  steps.InitPdfium = InitPdfium;
  steps.DonePdfium = DonePdfium;
  steps.InstallOperations = InstallIntakeOperations;
  steps.RegisterModules = [modules] {
    for (int i = 0; i < 4; ++i)
      ModuleFactory->RegisterModuleClass(
          i,
          modules[i] ? modules[i] : [](QObject* o) -> TAppModule* { return new TQuietModule(o); });
  };
  return steps;
}
