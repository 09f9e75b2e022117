#pragma once
// The program's start-up steps as the intake tests and benchmarks run them: the PDF binding, the
// intake's operations, and app modules of the test's choice (a module that does nothing where
// none is given).

#include "ProgramHarness.h"

// modules[i] is the class behind factory index i (0 gallery, 1 viewer, 2 footer, 3 options).
TCodeModuleSteps IntakeTestSteps(const std::array<TAppModuleClass, 4>& modules = {});
