/*
 * DockForm turns a form into a frameless child inside the panel's layout, adding a margin-free
 * vertical layout when the panel has none.
 */
#include "uAppModule.h"

#include <QLayout>
#include <QVBoxLayout>

TAppModule::TAppModule(QObject* owner) : QObject(nullptr), FOwner(owner) {}

// The QPointer is null once the form was deleted elsewhere, and the delete then does nothing.
TAppModule::~TAppModule() { delete FForm.data(); }

void TAppModule::HandleCommand(TCustomCommand*) {}

void TAppModule::DockForm(QWidget* form, QWidget* panel) {
  FForm = form;
  form->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
  if (panel) {
    QLayout* layout = panel->layout();
    if (!layout) {
      layout = new QVBoxLayout(panel);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(0);
    }
    form->setParent(panel);
    layout->addWidget(form);
  }
  form->show();
}
