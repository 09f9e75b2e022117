#pragma once
// The footer's progress bar as a long writer drives it: shown at position 0 with its range,
// panel 4 of the status bar switched to owner drawing (the footer draws the bar there), and
// TFooterWindow_Refresh broadcast after each step. The bar is hidden again and the panel given
// back its text when the object goes, also when the work ended with an error.

class TSkaloWorkValue;

class TFooterProgress {
 public:
  explicit TFooterProgress(TSkaloWorkValue* wv) : FWv(wv) {}
  ~TFooterProgress();
  TFooterProgress(const TFooterProgress&) = delete;
  TFooterProgress& operator=(const TFooterProgress&) = delete;

  // Shows the bar at 0 with the range 0..maximum (again at 0 when it is shown already).
  void Start(int maximum);
  // Moves the bar, kept within its range; nothing when it is not shown.
  void SetPosition(int position);
  // One step on; nothing when the bar is not shown.
  void Advance();
  // Widens the range by n steps; nothing when the bar is not shown.
  void AddToMaximum(int n);
  // Hides the bar at 0 and gives panel 4 its text back; nothing when it is not shown.
  void Reset();
  // Hides the bar at 0 and gives panel 4 its text back, also when another writer showed it.
  void Hide();

 private:
  TSkaloWorkValue* FWv;
  bool FShown = false;
};
