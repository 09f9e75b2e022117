/*
 * Starts and stops the program's objects for tests, and adds app modules to the bus or looks them
 * up there.
 */
#include "ProgramHarness.h"

#include "dmHead.h"
#include "frmMain.h"
#include "uCommands.h"

TCodeModuleSteps ModuleSteps(const std::array<TAppModuleClass, 4>& modules) {
  TCodeModuleSteps steps;
  // The array is captured by value, so the step can run after the call returns. An empty class at
  // an index is filled with a quiet module.
  steps.RegisterModules = [modules] {
    for (int i = 0; i < TModuleFactory::ModuleCount; ++i)
      ModuleFactory->RegisterModuleClass(i, modules[i] ? modules[i] : ModuleClass<TQuietModule>());
  };
  return steps;
}

TProgramHarness::~TProgramHarness() {
  Stop();
}

void TProgramHarness::Start(const TCodeModuleSteps& steps, TStartUpTo upTo,
                            std::initializer_list<TAppModule*> after) {
  // The same steps are kept so that Stop can pass them to DoneCodeModules.
  FSteps = steps;
  FStarted = true;
  InitCodeModules(FSteps);
  StartHeadDataModule(FSteps);
  if (upTo == MainWindow) StartConsole();
  Head = DataModHead;
  WV = Head->WorkValue;
  Main = upTo == MainWindow ? WV->MainForm : nullptr;
  for (TAppModule* module : after) Mediator->Register(module);
}

void TProgramHarness::Stop() {
  // The guard lets the destructor call Stop safely after the test has already stopped the program.
  if (!FStarted) return;
  FStarted = false;
  DoneCodeModules(FSteps);
  FreeApplicationObjects();
  Head = nullptr;
  WV = nullptr;
  Main = nullptr;
}

TAppModule* TProgramHarness::AddModule(int index, const TAppModuleClass& moduleClass) {
  ModuleFactory->RegisterModuleClass(index, moduleClass);
  TAppModule* module = ModuleFactory->CreateModule(index, Mediator);
  Mediator->Register(module);
  return module;
}

TAppModule* TProgramHarness::AppModule(int place) const {
  return Mediator->Module(place);
}
