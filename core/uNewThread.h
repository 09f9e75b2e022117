#pragma once
// The new-version check: a thread of its own fetches the maker's news feed, and the text it
// found is handed back to the GUI thread in one blocking call, which writes the work value.

#include <QString>
#include <QThread>
#include <atomic>

#include "uHttpClient.h"

// The feed is stored under this name in the tmp work folder, replaced by each check.
inline constexpr char HeadlinesFileName[] = "temp.rivororurava.xml";

class TNewThread : public QThread {
  Q_OBJECT
 public:
  // Made on the GUI thread, which hands it everything it needs: the thread itself never reads
  // the head data module.
  TNewThread(const QString& tmpDir, const TNetSettings& net);

  // Runs on the thread: fetches the headline, then hands it to the GUI thread.
  void Execute();
  // Runs on the GUI thread: the footer's text and flag from HeadlineText.
  void ShowVersionCheckResult();
  // Stops a running check without waiting for it; its result is then dropped.
  void Cancel();

  QString HeadlineText;

 protected:
  void run() override { Execute(); }

 private:
  const QString FTmpDir;
  const TNetSettings FNet;
  std::atomic<bool> FCancelled{false};
};

// The footer's text for a fetched version: the new-version text when the fetched version,
// read as a number without its dots, is above the program's own, else the latest-version
// text. False (and no text) when the fetched text is no number.
bool VersionCheckText(const QString& fetched, QString* text);

// Starts a check (at the lowest priority, freeing itself when it ends; stopped, not waited
// for, when the program quits). Needs the head data module.
TNewThread* StartNewVersionThread();

// Installs the first-run report and the new-version check into the main window's start-up.
void InstallNetworkChecks();
