#pragma once
// The output options panel module.

#include <QWidget>

#include "uAppModule.h"

class TfrmAssemblyOption : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmAssemblyOption(QWidget* parent = nullptr);
};

class TAssemblyOptionAppModule : public TAppModule {
  Q_OBJECT
 public:
  using TAppModule::TAppModule;
  // Nothing reads module names; this one answers as the options panel.
  QString ModuleName() const override { return "AssemblyOption"; }
  void DataModuleCreate() override;
  TfrmAssemblyOption* Form() const { return FForm; }

 private:
  TfrmAssemblyOption* FForm = nullptr;
};
