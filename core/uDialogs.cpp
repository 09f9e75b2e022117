/*
 * Implements the default dialog service on Qt widgets and the switch behind Dialogs: the installed
 * service, or a static default when none is set. Every message box shows plain text under the
 * active window and takes its button captions from the service's Captions, keeping Qt's own
 * caption for a missing or empty entry.
 */
#include "uDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

TDialogService DefaultService;
TDialogService* Current = nullptr;

// Null when no window of the program is active; the box then has no parent.
QWidget* ActiveParent() { return QApplication::activeWindow(); }

void Caption(QMessageBox& box, QMessageBox::StandardButton button, const TDialogCaptions& c,
             const QString& key) {
  if (QAbstractButton* b = box.button(button)) {
    const QString text = c.Texts.value(key);
    if (!text.isEmpty()) b->setText(text);
  }
}

}  // namespace

TDialogService* Dialogs() { return Current ? Current : &DefaultService; }

TDialogService& DefaultDialogService() { return DefaultService; }

void SetDialogService(TDialogService* service) { Current = service; }

void TDialogService::ShowMessage(const QString& text) {
  // A plain message carries the program's name as its title.
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Skalodesk"), text, QMessageBox::Ok,
                  ActiveParent());
  box.setTextFormat(Qt::PlainText);
  Caption(box, QMessageBox::Ok, Captions, "mbOK");
  box.exec();
}

TModalResult TDialogService::AskYesNo(const QString& text) {
  QMessageBox box(QMessageBox::Question, Captions.Text("mtConfirmation", "Confirmation"), text,
                  QMessageBox::Yes | QMessageBox::No, ActiveParent());
  box.setTextFormat(Qt::PlainText);
  box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
  Caption(box, QMessageBox::Yes, Captions, "mbYes");
  Caption(box, QMessageBox::No, Captions, "mbNo");
  const int r = box.exec();
  // Yes and No count only when the clicked button and exec's result agree; every other outcome
  // gives mrCancel.
  if (box.clickedButton() == box.button(QMessageBox::Yes) && r == QMessageBox::Yes) return mrYes;
  if (box.clickedButton() == box.button(QMessageBox::No) && r == QMessageBox::No) return mrNo;
  return mrCancel;
}

void TDialogService::ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, Captions.Text("mtError", "Error"), text, QMessageBox::Ok,
                  ActiveParent());
  box.setTextFormat(Qt::PlainText);
  Caption(box, QMessageBox::Ok, Captions, "mbOK");
  box.exec();
}

QStringList TDialogService::GetOpenFileNames(QWidget* parent, const QString& title,
                                             const QString& dir, const QString& filter) {
  // Qt's own file dialog is used, not the platform's.
  return QFileDialog::getOpenFileNames(parent, title, dir, filter, nullptr,
                                       QFileDialog::DontUseNativeDialog);
}

bool TDialogService::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

void CentreOnDesktop(QWidget* window) {
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - window->rect().center());
}
