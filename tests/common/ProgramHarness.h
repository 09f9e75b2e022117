#pragma once
// The program's objects for the tests, started and stopped in the program's own order
// (uProgram.h): the bus, the libraries' steps, the dictionaries and the module factory with the
// test's app modules; the head data module and its operations; the console with the main window
// and the four app modules from the factory, registered on the bus in index order. The main
// window reads its settings and makes its work folders where HOME, XDG_CONFIG_HOME and TEMP
// point, so a test that starts it holds a TTestHome.

#include <array>
#include <initializer_list>

#include "uAppModule.h"
#include "uModuleFactory.h"
#include "uProgram.h"

class TDataModHead;
class TMainF;
class TmdSkaloWorkValue;

// Stands at a factory index the test leaves empty: a module that does nothing.
class TQuietModule : public TAppModule {
 public:
  explicit TQuietModule(QObject* owner) : TAppModule(owner) {}
  QString ModuleName() const override { return "quiet"; }
};

// A module of the test's own, registered on the bus behind the program's modules (not owned by
// the program): it sees the commands in HandleCommand.
class TProbeModule : public TAppModule {
 public:
  explicit TProbeModule(QString name = "Probe") : TAppModule(nullptr), FName(std::move(name)) {}
  QString ModuleName() const override { return FName; }

 private:
  QString FName;
};

// The factory's class for app modules of class T.
template <class T>
TAppModuleClass ModuleClass() {
  return [](QObject* owner) -> TAppModule* { return new T(owner); };
}

// The steps that register the app modules: modules[i] is the class behind factory index i
// (0 gallery, 1 viewer, 2 footer, 3 options panel), a quiet module where none is given.
TCodeModuleSteps ModuleSteps(const std::array<TAppModuleClass, 4>& modules = {});

class TProgramHarness {
 public:
  // How far the start-up goes: to the head data module and its operations (no main window and
  // no app modules; the test adds the modules it wants), or the whole start-up.
  enum TStartUpTo { HeadDataModule, MainWindow };

  ~TProgramHarness();
  // Starts the program's objects; `after` (not owned) are registered on the bus behind them.
  void Start(const TCodeModuleSteps& steps = ModuleSteps(), TStartUpTo upTo = MainWindow,
             std::initializer_list<TAppModule*> after = {});
  // Stops them in the program's order: the code modules, then every object the application
  // owns (the app modules, the main window, the console, the head data module), the last
  // created first. Does nothing when nothing was started.
  void Stop();
  // Creates the app module of this class through the factory at index `index`, as the console
  // does at the start, and registers it on the bus behind those there already.
  TAppModule* AddModule(int index, const TAppModuleClass& moduleClass);
  template <class T>
  T* AddModule(int index) {
    return static_cast<T*>(AddModule(index, ModuleClass<T>()));
  }
  // The app module at this place on the bus: after the whole start-up, place i holds the
  // module of factory index i.
  TAppModule* AppModule(int place) const;
  template <class T>
  T* AppModule(int place) const {
    return dynamic_cast<T*>(AppModule(place));
  }

  TDataModHead* Head = nullptr;
  TmdSkaloWorkValue* WV = nullptr;
  TMainF* Main = nullptr;  // null when started up to the head data module

 private:
  TCodeModuleSteps FSteps;
  bool FStarted = false;
};
