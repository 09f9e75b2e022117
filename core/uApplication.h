#pragma once
// The application object: owns the data modules, the main window, the app modules and each
// modal dialog while it is shown, frees them last-created first, and is the standard handler
// for exceptions that escape an event handler.

#include <QApplication>
#include <QList>
#include <QPointer>
#include <concepts>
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
// Runs code that Qt calls (a slot, an event handler, a timer, an action, a creation handler): an
// exception skips the rest of it and is shown by the standard handler, so none crosses Qt's frames.
void RunGuarded(const std::function<void()>& handler);
// A creation handler is run the same way.
inline void RunCreationHandler(const std::function<void()>& handler) {
  RunGuarded(handler);
}

// Wraps a slot for connect(): the slot runs through RunGuarded. It takes as many of the signal's
// arguments as the wrapped code does (Qt tries the longest list first).
//   connect(button, &QPushButton::clicked, this, Guarded([this] { Go(); }));
template <class F>
auto Guarded(F f) {
  return [f = std::move(f)](auto&&... args) requires std::invocable<F&, decltype(args)...> {
    RunGuarded([&] { f(std::forward<decltype(args)>(args)...); });
  };
}
// The same for a member function of an object:
//   connect(button, &QPushButton::clicked, this, Guarded(this, &TfrmX::btnGoClick));
template <class O, class T, class R, class... A>
auto Guarded(O* object, R (T::*method)(A...)) {
  return Guarded([object, method](A... args) { (object->*method)(std::forward<A>(args)...); });
}
