#pragma once
// An app module: a non-visual owner of one form that it docks into one main-window panel.
// Modules are made by the module factory, registered with the bus and reached only through it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class TCustomCommand;
class TMediator;

class TAppModule : public QObject {
  Q_OBJECT
 public:
  explicit TAppModule(QObject* owner);
  ~TAppModule() override;

  virtual QString ModuleName() const = 0;
  // Receives every broadcast command; the base ignores them all.
  virtual void HandleCommand(TCustomCommand* cmd);
  // The creation handler: the module creates its form and docks it (see DockForm).
  virtual void DataModuleCreate() {}

  TMediator* Mediator = nullptr;  // the bus, set by the factory (the same object as ::Mediator)
  QObject* Owner() const { return FOwner; }
  void SetOwner(QObject* owner) { FOwner = owner; }

 protected:
  // Makes the form borderless and client-aligned inside the panel, shows it and keeps it as the
  // module's own form (freed with the module).
  void DockForm(QWidget* form, QWidget* panel);
  QWidget* DockedForm() const { return FForm; }

 private:
  QObject* FOwner;
  QPointer<QWidget> FForm;
};
