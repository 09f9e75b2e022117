#include "uApplication.h"

#include "uDialogs.h"
#include "uErrors.h"

TSkaloApplication* Application = nullptr;

TSkaloApplication::TSkaloApplication(int& argc, char** argv) : QApplication(argc, argv) {
  Application = this;
}

TSkaloApplication::~TSkaloApplication() {
  FreeComponents();
  if (Application == this) Application = nullptr;
}

bool TSkaloApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(ESkaloError("Exception", "Unknown error"));
  }
  return false;
}

void TSkaloApplication::AddComponent(QObject* component) { FComponents.append(component); }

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

void ShowException(const std::exception& e) { Dialogs()->ShowError(ExceptionText(e)); }

void RunCreationHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e);
  }
}
