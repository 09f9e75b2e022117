#include "uFooterProgress.h"

#include <QProgressBar>

#include "ProjectWorkValue.h"
#include "footer.h"
#include "uCommands.h"

namespace {
constexpr int kProgressPanel = 4;
}

TFooterProgress::~TFooterProgress() {
  try {
    Reset();
  } catch (...) {
    // A failing refresh of the footer must not end the program while an error unwinds.
  }
}

void TFooterProgress::Start(int maximum) {
  FShown = true;
  if (QProgressBar* bar = FWv->ProgressBar) {
    bar->setRange(0, maximum);
    bar->setValue(0);
    bar->show();
  }
  if (FWv->StatusBar) FWv->StatusBar->SetPanelOwnerDraw(kProgressPanel, true);
  Broadcast<TFooterWindow_Refresh>();
}

void TFooterProgress::SetPosition(int position) {
  if (!FShown) return;
  if (QProgressBar* bar = FWv->ProgressBar) bar->setValue(position);
  Broadcast<TFooterWindow_Refresh>();
}

void TFooterProgress::Reset() {
  if (!FShown) return;
  FShown = false;
  if (QProgressBar* bar = FWv->ProgressBar) {
    bar->hide();
    bar->setValue(0);
  }
  if (FWv->StatusBar) FWv->StatusBar->SetPanelOwnerDraw(kProgressPanel, false);
  Broadcast<TFooterWindow_Refresh>();
}
