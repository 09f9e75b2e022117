#pragma once
// The console data module: creates the main window and then the four app modules.

#include <QObject>

class TMainF;

class TAppConsole : public QObject {
  Q_OBJECT
 public:
  TAppConsole();
  void DataModuleCreate();
  void RegisterModules();
  TMainF* MainF = nullptr;
};
