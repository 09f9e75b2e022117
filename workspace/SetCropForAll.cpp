/*
 * A small fixed-size dialog with two radio buttons that, on OK, records which pages should get the
 * crop frame by setting the work value's CropForAllMode to 1 or 2. Cancel rejects and leaves the
 * mode as it was. InstallSetCropForAllDialog registers a factory that builds the dialog over the
 * main form each time it is called.
 */
#include "SetCropForAll.h"

#include "dmHead.h"
#include "frmMain.h"
#include "imageviewerf.h"
#include "ProjectWorkValue.h"
#include "uApplication.h"
#include "uDictionary.h"
#include "uDialogs.h"

TfrmSetCropForAll::TfrmSetCropForAll(TmdSkaloWorkValue* workValue, QWidget* parent)
    : QDialog(parent), FWorkValue(workValue) {
  setObjectName("frmSetCropForAll");
  setFixedSize(492, 120);

  rbSetCropForAll = new QRadioButton(this);
  rbSetCropForAll->setObjectName("rbSetCropForAll");
  rbSetCropForAll->setGeometry(16, 12, 460, 26);
  // Both radio buttons share this parent and are auto-exclusive, so exactly one of them is
  // checked, starting with this one.
  rbSetCropForAll->setChecked(true);

  rbSetCropForNoCrop = new QRadioButton(this);
  rbSetCropForNoCrop->setObjectName("rbSetCropForNoCrop");
  rbSetCropForNoCrop->setGeometry(16, 42, 460, 26);

  btnfrmSetCropForAllOK = new QPushButton(this);
  btnfrmSetCropForAllOK->setObjectName("btnfrmSetCropForAllOK");
  btnfrmSetCropForAllOK->setDefault(true);
  // Both buttons are 110 px wide, with a 16 px right margin: Cancel sits at 492 - 16 - 110 = 366,
  // and OK 8 px left of it at 248.
  btnfrmSetCropForAllOK->setGeometry(492 - 16 - 2 * 110 - 8, 80, 110, 30);
  connect(btnfrmSetCropForAllOK, &QPushButton::clicked, this,
          Guarded(this, &TfrmSetCropForAll::btnfrmSetCropForAllOKClick));

  btnfrmSetCropForAllCancel = new QPushButton(this);
  btnfrmSetCropForAllCancel->setObjectName("btnfrmSetCropForAllCancel");
  btnfrmSetCropForAllCancel->setAutoDefault(false);
  btnfrmSetCropForAllCancel->setGeometry(492 - 16 - 110, 80, 110, 30);
  connect(btnfrmSetCropForAllCancel, &QPushButton::clicked, this, &QDialog::reject);

  CentreOnDesktop(this);
  RunCreationHandler([this] { FormCreate(); });
}

void TfrmSetCropForAll::FormCreate() {
  GoLocalize();
}

void TfrmSetCropForAll::GoLocalize() {
  setWindowTitle(UiText("frmSetCropforAllCaption"));
  rbSetCropForNoCrop->setText(UiText("rbSetCropForNoCrop"));
  rbSetCropForAll->setText(UiText("rbSetCropForAll"));
  btnfrmSetCropForAllCancel->setText(UiText("btnfrmSetCropForAllCancel"));
  btnfrmSetCropForAllOK->setText(UiText("SOKButton"));
}

void TfrmSetCropForAll::btnfrmSetCropForAllOKClick() {
  // Without a work value the choice is dropped, but the dialog still closes with accept.
  if (FWorkValue) {
    if (rbSetCropForNoCrop->isChecked()) FWorkValue->CropForAllMode = 1;
    if (rbSetCropForAll->isChecked()) FWorkValue->CropForAllMode = 2;
  }
  accept();
}

void InstallSetCropForAllDialog() {
  CreateSetCropForAllDialog = []() -> QDialog* {
    // The work value is looked up each time a dialog is made, not when the hook is installed;
    // without one the dialog has no parent.
    TmdSkaloWorkValue* wv = DataModHead ? DataModHead->WorkValue : nullptr;
    return new TfrmSetCropForAll(wv, wv ? static_cast<QWidget*>(wv->MainForm) : nullptr);
  };
}
