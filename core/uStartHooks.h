#pragma once
// Call points of the main window's start-up for steps that are not built yet. Each hook does
// nothing until the code of its step installs itself here.

#include <functional>

class QDialog;

struct TStartHooks {
  // The first-run report to the maker's server; blocks until answered. Does nothing yet.
  std::function<void()> FirstRunReport;
  // Creates the first-language dialog (form name "frmSetLangFirst"); none yet, so the first
  // start shows no dialog.
  std::function<QDialog*()> CreateFirstLanguageDialog;
  // Starts the new-version thread at the lowest priority. Does nothing yet.
  std::function<void()> StartNewVersionThread;

  void RunFirstRunReport() const {
    if (FirstRunReport) FirstRunReport();
  }
  void RunStartNewVersionThread() const {
    if (StartNewVersionThread) StartNewVersionThread();
  }
};

TStartHooks& StartHooks();
