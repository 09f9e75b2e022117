/*
 * Installs the clear operation (which always asks first), the load operation and the scan dialog
 * maker; nothing is installed without DataModHead and its WorkValue.
 */
#include "uIntakeOperations.h"

#include "dmHead.h"
#include "scango.h"
#include "uClearWorkspace.h"
#include "uImport.h"

void InstallIntakeOperations() {
  if (!DataModHead || !DataModHead->WorkValue) return;
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  wv->Operations.ClearWorkspace = [] { return ClearWorkspace(true); };
  wv->Operations.LoadImages = [wv](int mode) { LoadImages(wv, mode); };
  DataModHead->CreateScanDialog = ::CreateScanDialog;
}
