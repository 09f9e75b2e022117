#pragma once
// A dialog service that answers instead of the user and records what the program showed.

#include <QList>
#include <QStringList>
#include <QUrl>

#include "uDialogs.h"

class TRecordingDialogs : public TDialogService {
 public:
  TRecordingDialogs() { SetDialogService(this); }
  ~TRecordingDialogs() override { SetDialogService(nullptr); }

  void ShowMessage(const QString& text) override { Messages << text; }
  TModalResult AskYesNo(const QString& text) override {
    Questions << text;
    return Answer;
  }
  void ShowError(const QString& text) override { Errors << text; }
  QStringList GetOpenFileNames(QWidget*, const QString&, const QString&, const QString&) override {
    return FilesToOpen;
  }
  bool OpenUrl(const QUrl& url) override {
    Opened << url;
    return true;
  }

  QStringList Messages;
  QStringList Questions;
  QStringList Errors;
  QStringList FilesToOpen;
  QList<QUrl> Opened;
  TModalResult Answer = mrNo;
};
