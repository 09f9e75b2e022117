#pragma once
// The application object: owns the data modules, the main window, the app modules and each
// modal dialog while it is shown, frees them last-created first, and is the standard handler
// for exceptions that escape an event handler.

#include <QApplication>
#include <QList>
#include <QPointer>
#include <functional>

class TSkaloApplication : public QApplication {
  Q_OBJECT
 public:
  TSkaloApplication(int& argc, char** argv);
  ~TSkaloApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Receives every key-down message (WM_KEYDOWN with the key's platform code) once, before the
  // widget that has the focus gets it.
  std::function<void(int message, int key)> OnUserInput;

  // Takes ownership of the object; FreeComponents frees it in reverse order of addition.
  void AddComponent(QObject* component);
  // The owned component with this object name, or null.
  QObject* FindComponent(const QString& name) const;
  // Frees one owned component now.
  void FreeComponent(QObject* component);
  // Frees every owned component, the last added first.
  void FreeComponents();

  // Creates an object of class T, owned by the application.
  template <class T, class... Args>
  T* CreateForm(Args&&... args) {
    T* obj = new T(std::forward<Args>(args)...);
    AddComponent(obj);
    return obj;
  }

 private:
  void UserInput(QObject* receiver, QEvent* event);
  QList<QPointer<QObject>> FComponents;
  QList<QEvent*> FKeysInFlight;  // key presses being delivered to widgets now
};

// The one application object, or null when none of this class exists (plain QApplication).
extern TSkaloApplication* Application;

// The standard handler: shows the exception's text in the standard error dialog.
void ShowException(const std::exception& e);
// Runs a creation handler; an exception skips the rest of it and is shown by the standard handler.
void RunCreationHandler(const std::function<void()>& handler);
