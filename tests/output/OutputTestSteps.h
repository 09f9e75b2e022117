#pragma once
// The program's start-up steps as the output tests and benchmarks run them: the intake's steps
// with the app modules of the test's choice, the OCR libraries, the assembly's operation and
// the writers.

#include "IntakeTestSteps.h"

TCodeModuleSteps OutputTestSteps(const std::array<TAppModuleClass, 4>& modules);
