#include "assemblyOptionF.h"

#include "dmHead.h"

TfrmAssemblyOption::TfrmAssemblyOption(QWidget* parent) : QWidget(parent) {
  setObjectName("frmAssemblyOption");
}

void TAssemblyOptionAppModule::DataModuleCreate() {
  FForm = new TfrmAssemblyOption;
  DockForm(FForm, DataModHead->PanelRight);
}
