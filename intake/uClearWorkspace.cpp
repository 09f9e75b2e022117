/*
 * Reopens the page and result tables while the gallery's data source is detached, deletes any
 * remaining records, reattaches the source, tells the gallery and viewer to clear and redraw, and
 * then deletes the work files.
 */
#include "uClearWorkspace.h"

#include "dmHead.h"
#include "frmMain.h"
#include "uCommands.h"
#include "uDialogs.h"
#include "uDictionary.h"

namespace {

template <class Table>
void DeleteAllRecords(Table* table, TmdSkaloWorkValue* wv) {
  table->First();
  // Deletes from the first record until none is left, raising the guard for each single deletion.
  while (!table->IsEmpty()) {
    TGuardRaised guard(wv);
    table->Delete();
  }
}

}  // namespace

bool ClearWorkspace(bool ask) {
  TDataModHead* head = DataModHead;
  if (!head || !head->WorkValue || !head->mdImages->Active()) return false;
  TmdSkaloWorkValue* wv = head->WorkValue;
  if (ask && Dialogs()->AskYesNo(UiText("msgClearImageGallerey")) != mrYes) return false;

  {
    TGuardRaised guard(wv);
    head->dsImages->DataSet = nullptr;
    head->mdImages->Close();
    head->mdImages->Open();
    head->mdAssembly->Close();
    head->mdAssembly->Open();
  }
  DeleteAllRecords(head->mdImages, wv);
  DeleteAllRecords(head->mdAssembly, wv);
  head->dsImages->DataSet = head->mdImages;
  Broadcast<TImageen_ClearImageGalery>();
  Broadcast<TImageen_ClearImageAssembly>();
  SendMainMessage(UM_SHOW_GALLERY_PAGE, 0);
  // The guard is forced to zero once every guard raised above has ended, before the viewer
  // redraws.
  wv->Guard = 0;
  Broadcast<TImageViewer_ShowCurImage>();
  wv->DeleteWorkFiles();
  return true;
}
