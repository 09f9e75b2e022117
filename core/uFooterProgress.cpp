/*
 * Drives the footer's progress bar for one writer; FShown makes each step do nothing until Start,
 * and makes the destructor hide only a bar this object showed.
 */
#include "uFooterProgress.h"

#include <QProgressBar>
#include <algorithm>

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
  // The bar may be absent; a position is clamped, so 12 on a range of 0..10 shows 10.
  if (QProgressBar* bar = FWv->ProgressBar)
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
  Broadcast<TFooterWindow_Refresh>();
}

void TFooterProgress::Advance() {
  if (!FShown) return;
  if (QProgressBar* bar = FWv->ProgressBar) SetPosition(bar->value() + 1);
}

void TFooterProgress::AddToMaximum(int n) {
  if (!FShown) return;
  if (QProgressBar* bar = FWv->ProgressBar) bar->setMaximum(bar->maximum() + n);
  Broadcast<TFooterWindow_Refresh>();
}

void TFooterProgress::Reset() {
  if (FShown) Hide();
}

void TFooterProgress::Hide() {
  // Cleared before hiding, so a throwing hide still leaves later steps inert.
  FShown = false;
  HideFooterProgress(FWv);
}
