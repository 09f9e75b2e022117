#include "imageviewerf.h"

#include "dmHead.h"

TfrmImageViewer::TfrmImageViewer(QWidget* parent) : QWidget(parent) {
  setObjectName("frmImageViewer");
}

void TImageViewerAppModule::DataModuleCreate() {
  FForm = new TfrmImageViewer;
  DockForm(FForm, DataModHead->PanelCentre);
}
