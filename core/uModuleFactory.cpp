/*
 * Keeps one creation function per app module index in a global factory and builds a module through
 * it. It wires the module to the application, its creation handler, the bus and its owner.
 */
#include "uModuleFactory.h"

#include "uAppModule.h"
#include "uApplication.h"
#include "uErrors.h"

TModuleFactory* ModuleFactory = nullptr;

void TModuleFactory::RegisterModuleClass(int index, TAppModuleClass moduleClass) {
  if (index < 0 || index >= ModuleCount)
    throw ESkaloError("ERangeError", QString("No app module has the index %1").arg(index));
  FClasses[index] = std::move(moduleClass);
}

TAppModule* TModuleFactory::CreateModule(int index, TMediator* bus) {
  // An index whose class was never registered throws the same error as one out of range.
  if (index < 0 || index >= ModuleCount || !FClasses[index])
    throw ESkaloError("ERangeError", QString("No app module has the index %1").arg(index));
  TAppModule* module = FClasses[index](Application);
  if (Application) Application->AddComponent(module);
  // The creation handler runs before Mediator and the owner are assigned.
  RunCreationHandler([module] { module->DataModuleCreate(); });
  module->Mediator = bus;
  module->SetOwner(Application);
  return module;
}

void CreateModuleFactory() {
  // A second call keeps the existing factory.
  if (!ModuleFactory) ModuleFactory = new TModuleFactory;
}

void FreeModuleFactory() {
  delete ModuleFactory;
  ModuleFactory = nullptr;
}
