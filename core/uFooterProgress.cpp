#include "uFooterProgress.h"

#include <QProgressBar>

#include "ProjectWorkValue.h"
#include "footer.h"
#include "uCommands.h"

TFooterProgress::~TFooterProgress() {
  try {
    Reset();
  } catch (...) {
    // A failing refresh of the footer must not end the program while an error unwinds.
  }
}

void TFooterProgress::Start(int maximum) {
  FShown = true;
  ShowFooterProgress(FWv, maximum);
}

void TFooterProgress::SetPosition(int position) {
  if (!FShown) return;
  if (QProgressBar* bar = FWv->ProgressBar) bar->setValue(position);
  Broadcast<TFooterWindow_Refresh>();
}

void TFooterProgress::Reset() {
  if (!FShown) return;
  FShown = false;
  HideFooterProgress(FWv);
}
