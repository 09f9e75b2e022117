#include "uApplication.h"

#include <QKeyEvent>

#include "uDialogs.h"
#include "uDictionary.h"
#include "uErrors.h"

TSkaloApplication* Application = nullptr;

TSkaloApplication::TSkaloApplication(int& argc, char** argv) : QApplication(argc, argv) {
  Application = this;
}

TSkaloApplication::~TSkaloApplication() {
  FreeComponents();
  if (Application == this) Application = nullptr;
}

// A key press reaches notify several times: for the platform window, for the focus widget, and
// again when a widget hands the same event on to another. Only the first delivery to a widget
// counts as the key-down message.
void TSkaloApplication::UserInput(QObject* receiver, QEvent* event) {
  if (FKeysInFlight.contains(event) || !OnUserInput) return;
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Qt's arrow keys (left, up, right, down in this order) as the platform's codes 37 to 40.
  const int code = key >= Qt::Key_Left && key <= Qt::Key_Down ? 37 + (key - Qt::Key_Left)
                                                              : (key < 0x80 ? key : 0);
  (void)receiver;
  OnUserInput(256, code);
}

bool TSkaloApplication::notify(QObject* receiver, QEvent* event) {
  try {
    if (event->type() == QEvent::KeyPress && receiver->isWidgetType()) {
      UserInput(receiver, event);
      FKeysInFlight.append(event);
      struct TInFlight {
        QList<QEvent*>& L;
        ~TInFlight() { L.removeLast(); }
      } inFlight{FKeysInFlight};
      return QApplication::notify(receiver, event);
    }
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(ESkaloError("Exception", UiTextOrBuiltIn("msgUnknownError")));
  }
  return false;
}

void TSkaloApplication::AddComponent(QObject* component) {
  FComponents.append(component);
}

QObject* TSkaloApplication::FindComponent(const QString& name) const {
  for (const auto& c : FComponents)
    if (c && c->objectName() == name) return c.data();
  return nullptr;
}

void TSkaloApplication::FreeComponent(QObject* component) {
  for (qsizetype i = FComponents.size() - 1; i >= 0; --i)
    if (FComponents[i].data() == component) FComponents.removeAt(i);
  delete component;
}

void TSkaloApplication::FreeComponents() {
  while (!FComponents.isEmpty()) {
    QPointer<QObject> c = FComponents.takeLast();
    delete c.data();
  }
}

void ShowException(const std::exception& e) {
  Dialogs()->ShowError(ExceptionText(e));
}

void RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(ESkaloError("Exception", UiTextOrBuiltIn("msgUnknownError")));
  }
}
