#pragma once
// Makes the four app modules by index: 0 gallery, 1 viewer, 2 footer, 3 options panel.
// The program block tells the factory which class stands behind each index.

#include <array>
#include <functional>

class QObject;
class TAppModule;
class TMediator;

using TAppModuleClass = std::function<TAppModule*(QObject* owner)>;

class TModuleFactory {
 public:
  static constexpr int ModuleCount = 4;
  void RegisterModuleClass(int index, TAppModuleClass moduleClass);
  // Creates the module through the application object (which owns it), runs its creation
  // handler and sets its bus and owner. An index outside 0..3 is an error.
  TAppModule* CreateModule(int index, TMediator* bus);

 private:
  std::array<TAppModuleClass, ModuleCount> FClasses;
};

extern TModuleFactory* ModuleFactory;

void CreateModuleFactory();
void FreeModuleFactory();
