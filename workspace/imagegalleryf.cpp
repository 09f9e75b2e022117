#include "imagegalleryf.h"

#include "dmHead.h"

TfrmImageGallery::TfrmImageGallery(QWidget* parent) : QWidget(parent) {
  setObjectName("frmImageGallery");
}

void TImageGalleryAppModule::DataModuleCreate() {
  FForm = new TfrmImageGallery;
  DockForm(FForm, DataModHead->PanelLeft);
}
