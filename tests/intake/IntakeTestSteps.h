#pragma once
// The program's start-up steps as the intake tests and benchmarks run them: the PDF binding, the
// intake's operations, and app modules of the test's choice (a module that does nothing where
// none is given).

#include <array>

#include "uAppModule.h"
#include "uModuleFactory.h"
#include "uProgram.h"

class TQuietModule : public TAppModule {
 public:
  explicit TQuietModule(QObject* owner) : TAppModule(owner) {}
  QString ModuleName() const override { return "quiet"; }
};

// modules[i] is the class behind factory index i (0 gallery, 1 viewer, 2 footer, 3 options).
TCodeModuleSteps IntakeTestSteps(const std::array<TAppModuleClass, 4>& modules = {});
