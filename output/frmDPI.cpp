/*
 * Builds the output-resolution dialog: three radio choices in a group, a spin box for the custom
 * resolution, and OK and Cancel buttons. The constructor lays out the widgets and wires the
 * handlers, then FormCreate translates the texts and selects the choice stored in the work value.
 * A radio click only enables or disables the spin box. The work value and its settings keys change
 * only in btnOkClick, and Cancel rejects without writing anything.
 */
#include "frmDPI.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "ProjectWorkValue.h"
#include "uApplication.h"
#include "uDictionary.h"

namespace {

// The stored DpiMode values; FormCreate and btnOkClick must agree on them.
constexpr int32_t kModeDpi72 = 1;
constexpr int32_t kModeDpi96 = 2;
constexpr int32_t kModeCustom = 4;
// The spin box shows this until a stored custom resolution replaces it, so any non-custom mode
// opens with 200 in the box.
constexpr int32_t kInitialCustomDpi = 200;

}  // namespace

// For 200 dpi: 200 x 8.27 gives 1654 and 200 x 11.729 = 2345.8 rounds to 2346, so the page is 1654
// x 2346.
TOutputPageSize CustomPageSize(int32_t dpi) {
  // The page's width and height in inches, in extended precision.
  return {int32_t(std::nearbyint(dpi * 8.27L)), int32_t(std::nearbyint(dpi * 11.729L))};
}

TfrmDPI::TfrmDPI(TSkaloWorkValue* wv, QWidget* parent) : QDialog(parent), FWorkValue(wv) {
  setObjectName("frmDPI");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  rgDpi = new QGroupBox(this);
  rgDpi->setObjectName("rgDpi");
  rd1 = new QRadioButton("72 dpi", rgDpi);
  rd1->setObjectName("rd1");
  rd2 = new QRadioButton("96 dpi", rgDpi);
  rd2->setObjectName("rd2");
  rd4 = new QRadioButton(rgDpi);
  rd4->setObjectName("rd4");
  speDPI = new QSpinBox(rgDpi);
  speDPI->setObjectName("speDPI");
  // The stored custom resolution passed to setValue in FormCreate is clamped into this range.
  speDPI->setRange(50, 600);
  speDPI->setSingleStep(50);
  speDPI->setValue(kInitialCustomDpi);

  auto* custom = new QHBoxLayout;
  custom->addWidget(rd4);
  custom->addWidget(speDPI);
  custom->addStretch();
  auto* group = new QVBoxLayout(rgDpi);
  group->addWidget(rd1);
  group->addWidget(rd2);
  group->addLayout(custom);

  btnOk = new QPushButton(this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName("btnCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rgDpi);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(rd1, &QRadioButton::clicked, this, Guarded(this, &TfrmDPI::rd1Click));
  connect(rd2, &QRadioButton::clicked, this, Guarded(this, &TfrmDPI::rd2Click));
  connect(rd4, &QRadioButton::clicked, this, Guarded(this, &TfrmDPI::rd4Click));
  connect(btnOk, &QPushButton::clicked, this, Guarded(this, &TfrmDPI::btnOkClick));
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  FormCreate();
}

void TfrmDPI::FormCreate() {
  GoLocalize();
  // None selected first; the stored mode then picks one (or none for an unknown mode).
  for (QRadioButton* rd : {rd1, rd2, rd4}) rd->setAutoExclusive(false);
  // This clearing works only because exclusivity was switched off just before: Qt will not uncheck
  // the checked button of an auto-exclusive set.
  for (QRadioButton* rd : {rd1, rd2, rd4}) rd->setChecked(false);
  for (QRadioButton* rd : {rd1, rd2, rd4}) rd->setAutoExclusive(true);
  switch (FWorkValue->DpiMode) {
    case kModeDpi72:
      rd1->setChecked(true);
      break;
    case kModeDpi96:
      rd2->setChecked(true);
      break;
    case kModeCustom:
      rd4->setChecked(true);
      // Only the custom mode restores the stored resolution into the spin box.
      speDPI->setValue(FWorkValue->OutputDpi);
      break;
    default:
      break;
  }
  // Runs after the selection because the spin box is enabled only while rd4 is checked; for an
  // unknown mode it stays disabled.
  UpdateSpinEnabled();
}

void TfrmDPI::GoLocalize() {
  setWindowTitle(UiText("frmDPICaption"));
  rgDpi->setTitle(UiText("rgDpi"));
  rd4->setText(UiText("rd4"));
  btnCancel->setText(UiText("btnCancel"));
  btnOk->setText(UiText("SOKButton"));
}

void TfrmDPI::UpdateSpinEnabled() {
  speDPI->setEnabled(rd4->isChecked());
}

void TfrmDPI::rd1Click() {
  UpdateSpinEnabled();
}
void TfrmDPI::rd2Click() {
  UpdateSpinEnabled();
}
void TfrmDPI::rd4Click() {
  UpdateSpinEnabled();
}

void TfrmDPI::btnOkClick() {
  // Mode 0 means no button is checked. This can happen when the stored mode was unknown and the
  // user picked nothing.
  int32_t dpi = 0, mode = 0;
  TOutputPageSize size;
  if (rd1->isChecked()) {
    dpi = 72, mode = kModeDpi72, size = {595, 844};
  } else if (rd2->isChecked()) {
    dpi = 96, mode = kModeDpi96, size = {794, 1126};
  } else if (rd4->isChecked()) {
    dpi = speDPI->value(), mode = kModeCustom, size = CustomPageSize(dpi);
  }
  // With no choice nothing is written, yet the dialog still accepts.
  if (mode != 0) {
    FWorkValue->OutputPageWidth = size.Width;
    FWorkValue->OutputPageHeight = size.Height;
    FWorkValue->DpiMode = mode;
    FWorkValue->OutputDpi = dpi;
    // The settings keys receive the same numbers as decimal text.
    FWorkValue->Params->SetValue("dpi_def", QString::number(dpi));
    FWorkValue->Params->SetValue("dpi_width", QString::number(size.Width));
    FWorkValue->Params->SetValue("dpi_height", QString::number(size.Height));
  }
  accept();
}
