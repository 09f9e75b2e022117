/*
 * Installs two dialog factories; each looks up the main window only when it makes its dialog and
 * gives no parent when the head module or its work value is missing.
 */
#include "uCoreDialogs.h"

#include "dmHead.h"
#include "frmMain.h"
#include "frmOptions.h"
#include "frmSetLangFirst.h"
#include "ProjectWorkValue.h"
#include "uStartHooks.h"

namespace {

// Dialogs are centred on the main window.
QWidget* MainWindow() {
  return DataModHead && DataModHead->WorkValue ? DataModHead->WorkValue->MainForm : nullptr;
}

}  // namespace

void InstallCoreDialogs() {
  if (DataModHead)
    DataModHead->CreateOptionsDialog = []() -> QDialog* { return new TfrmOptions(MainWindow()); };
  StartHooks().CreateFirstLanguageDialog = []() -> QDialog* {
    return new TfrmSetLangFirst(MainWindow());
  };
}
