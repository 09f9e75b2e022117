#pragma once
// The crop-for-all dialog: asks which pages receive the current page's crop frame and leaves the
// answer in the work value's CropForAllMode (1 = only pages whose frame was never set, 2 = all
// pages). The viewer opens it and copies the frame when it closes with OK.

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

class TmdSkaloWorkValue;

class TfrmSetCropForAll : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSetCropForAll(TmdSkaloWorkValue* workValue, QWidget* parent = nullptr);

  void FormCreate();
  void GoLocalize();
  void btnfrmSetCropForAllOKClick();

  QRadioButton* rbSetCropForAll;
  QRadioButton* rbSetCropForNoCrop;
  QPushButton* btnfrmSetCropForAllOK;
  QPushButton* btnfrmSetCropForAllCancel;

 private:
  TmdSkaloWorkValue* FWorkValue;
};

// Sets the viewer's hook so that its crop-for-all button opens this dialog over the main window.
void InstallSetCropForAllDialog();
