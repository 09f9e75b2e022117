/*
 * Creates the main window (owned by the application when one exists), runs its FormCreate guarded
 * and shows it, then makes each factory module by index and registers it on the bus in that order.
 */
#include "uAppConsole.h"

#include "frmMain.h"
#include "uAppModule.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uModuleFactory.h"

TAppConsole::TAppConsole() { setObjectName("AppConsole"); }

void TAppConsole::DataModuleCreate() {
  MainF = Application ? Application->CreateForm<TMainF>() : new TMainF;
  RunCreationHandler([this] { MainF->FormCreate(); });
  MainF->show();
  RegisterModules();
}

void TAppConsole::RegisterModules() {
  for (int i = 0; i < TModuleFactory::ModuleCount; ++i) {
    TAppModule* module = ModuleFactory->CreateModule(i, Mediator);
    (void)module->ModuleName();
    Mediator->Register(module);
  }
}
