#pragma once
// A dialog service that answers instead of the user and records what the program showed, and
// answers to the program's own modal dialogs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>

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

// What WhenModal does when no dialog of its class comes within its time.
enum class TIfNoDialog { Fail, Ignore };

// Runs `act` on the next modal dialog of class T as soon as its modal loop runs: it looks at
// once and then every 10 ms for up to timeoutMs. A modal dialog of another class is a failure
// and is rejected, so that no test hangs; a dialog that does not come is a failure unless
// `ifNone` says Ignore. The answer is dropped when `context` (if given) goes first.
template <class T>
void WhenModal(std::function<void(T*)> act, const QObject* context = nullptr,
               TIfNoDialog ifNone = TIfNoDialog::Fail, int timeoutMs = 10'000);

namespace TestDialogsDetail {
template <class T>
void LookForModal(std::function<void(T*)> act, const QObject* context, TIfNoDialog ifNone,
                  QDeadlineTimer deadline, int delayMs) {
  QTimer::singleShot(delayMs, context ? context : qApp, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<T*>(modal)) {
      act(dialog);
    } else if (modal) {
      ADD_FAILURE() << "another dialog is on show: " << modal->objectName().toStdString();
      if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
    } else if (!deadline.hasExpired()) {
      LookForModal<T>(act, context, ifNone, deadline, 10);
    } else if (ifNone == TIfNoDialog::Fail) {
      ADD_FAILURE() << "the dialog " << T::staticMetaObject.className() << " did not open";
    }
  });
}
}  // namespace TestDialogsDetail

template <class T>
void WhenModal(std::function<void(T*)> act, const QObject* context, TIfNoDialog ifNone,
               int timeoutMs) {
  TestDialogsDetail::LookForModal<T>(std::move(act), context, ifNone, QDeadlineTimer(timeoutMs), 0);
}
