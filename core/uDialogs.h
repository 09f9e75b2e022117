#pragma once
// The one door to message boxes, questions, the open-file dialog's choice and the desktop's
// default applications. Tests install a service of their own that answers instead of the user.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                    mrYes = 6, mrNo = 7, mrClose = 11 };

// The standard dialog texts: titles and button captions, by dictionary key.
struct TDialogCaptions {
  QMap<QString, QString> Texts;  // e.g. "mbYes" -> "Yes"; missing keys keep Qt's own
  QString Text(const QString& key, const QString& fallback) const {
    return Texts.value(key, fallback);
  }
};

class TDialogService {
 public:
  virtual ~TDialogService() = default;
  // A plain message box with one OK button.
  virtual void ShowMessage(const QString& text);
  // A Yes/No question; any way of closing other than Yes and No gives mrCancel.
  virtual TModalResult AskYesNo(const QString& text);
  // The standard error dialog for exceptions that reach the event loop.
  virtual void ShowError(const QString& text);
  // The open-file dialog: the chosen files, empty when cancelled.
  virtual QStringList GetOpenFileNames(QWidget* parent, const QString& title, const QString& dir,
                                       const QString& filter);
  // Opens a URL, a document or a folder with the desktop's default application.
  virtual bool OpenUrl(const QUrl& url);

  TDialogCaptions Captions;
};

TDialogService* Dialogs();
// The interactive service, whatever service is installed.
TDialogService& DefaultDialogService();
// Installs a service (not owned) in place of the interactive one; null restores the default.
void SetDialogService(TDialogService* service);

inline void ShowMessage(const QString& text) { Dialogs()->ShowMessage(text); }

// Places a window in the middle of the desktop's free area, wherever its parent stands.
void CentreOnDesktop(QWidget* window);
