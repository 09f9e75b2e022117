#pragma once
// The status footer: six status panels and the progress bar that long operations drive.

#include <QLabel>
#include <QProgressBar>
#include <QVector>
#include <QWidget>

#include "uAppModule.h"

// The footer's status bar: a row of text panels.
class TStatusBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int PanelCount = 6;
  explicit TStatusBar(QWidget* parent = nullptr);
  void SetPanelText(int index, const QString& text);
  QString PanelText(int index) const;

 private:
  QVector<QLabel*> FPanels;
};

class TfrmFooter : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmFooter(QWidget* parent = nullptr);
  TStatusBar* StatusBar1;
  QProgressBar* ProgressBar1;
};

class Tfooterappmodule : public TAppModule {
  Q_OBJECT
 public:
  using TAppModule::TAppModule;
  QString ModuleName() const override { return "Footer"; }
  void DataModuleCreate() override;
  void HandleCommand(TCustomCommand* cmd) override;
  TfrmFooter* Form() const { return FForm; }

 private:
  TfrmFooter* FForm = nullptr;
};
