#include "footer.h"

#include <QHBoxLayout>

#include "dmHead.h"
#include "uCommands.h"

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
  setObjectName("StatusBar1");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  for (int i = 0; i < PanelCount; ++i) {
    auto* panel = new QLabel(this);
    panel->setTextFormat(Qt::PlainText);
    panel->setObjectName(QString("Panel%1").arg(i));
    FPanels.append(panel);
    layout->addWidget(panel, i == PanelCount - 1 ? 1 : 0);
  }
}

void TStatusBar::SetPanelText(int index, const QString& text) {
  if (index >= 0 && index < FPanels.size()) FPanels[index]->setText(text);
}

QString TStatusBar::PanelText(int index) const {
  return index >= 0 && index < FPanels.size() ? FPanels[index]->text() : QString();
}

TfrmFooter::TfrmFooter(QWidget* parent) : QWidget(parent) {
  setObjectName("frmFooter");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  StatusBar1 = new TStatusBar(this);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setVisible(false);
  layout->addWidget(StatusBar1, 1);
  layout->addWidget(ProgressBar1);
}

void Tfooterappmodule::DataModuleCreate() {
  FForm = new TfrmFooter;
  DockForm(FForm, DataModHead->PanelFooter);
  DataModHead->WorkValue->StatusBar = FForm->StatusBar1;
  DataModHead->WorkValue->ProgressBar = FForm->ProgressBar1;
}

void Tfooterappmodule::HandleCommand(TCustomCommand* cmd) {
  if (IsCommand<TFooterWindow_Refresh>(cmd)) FForm->ProgressBar1->repaint();
}
