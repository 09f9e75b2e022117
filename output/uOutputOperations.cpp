#include "uOutputOperations.h"

#include "dmHead.h"
#include "saveasfrm.h"
#include "uExport.h"
#include "uSaveFiles.h"

void InstallOutputOperations() {
  if (!DataModHead || !DataModHead->WorkValue) return;
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  wv->Operations.ExportDocument = [wv] { ExportDocument(wv); };
  wv->Operations.SaveImageFiles = [wv] { SaveImageFiles(wv); };
  wv->Operations.SaveTiffFiles = [wv] { SaveTiffFiles(wv); };
  wv->Operations.SaveOcrText = [wv] { SaveOcrText(wv); };
  // Opening the dialog learns whether the pages are lossless and changes no stored setting.
  SetExportPixelMapper(
      [](TmdSkaloWorkValue& value) { value.ExportLossless = MapExportPixelMode(value).Lossless; });
}
