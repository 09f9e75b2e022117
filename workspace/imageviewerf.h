#pragma once
// The viewer module: the page on show.

#include <QWidget>

#include "uAppModule.h"

class TfrmImageViewer : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmImageViewer(QWidget* parent = nullptr);
};

class TImageViewerAppModule : public TAppModule {
  Q_OBJECT
 public:
  using TAppModule::TAppModule;
  QString ModuleName() const override { return "ImageViewer"; }
  void DataModuleCreate() override;
  TfrmImageViewer* Form() const { return FForm; }

 private:
  TfrmImageViewer* FForm = nullptr;
};
