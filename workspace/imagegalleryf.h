#pragma once
// The gallery module: the page list and the result list.

#include <QWidget>

#include "uAppModule.h"

class TfrmImageGallery : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmImageGallery(QWidget* parent = nullptr);
};

class TImageGalleryAppModule : public TAppModule {
  Q_OBJECT
 public:
  using TAppModule::TAppModule;
  QString ModuleName() const override { return "ImageGallery"; }
  void DataModuleCreate() override;
  TfrmImageGallery* Form() const { return FForm; }

 private:
  TfrmImageGallery* FForm = nullptr;
};
