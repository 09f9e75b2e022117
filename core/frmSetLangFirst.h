#pragma once
// The first-language dialog: shown once per configuration while the main window is created,
// before any language file has been read. The user chooses the user-interface language, applied
// at once, and whether the program checks for new versions.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

class TfrmSetLangFirst : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSetLangFirst(QWidget* parent = nullptr);

  void FormCreate();
  void GoLocalize();
  void LoadOptions();
  void LoadListLang();
  // Applies the selected language at once.
  void cbLangChange();
  void Button1Click();
  void SaveOptions();
  // Returns to the language in force when the dialog was created; stores nothing.
  void btnCancelClick();

  QLabel* lbLang;
  QComboBox* cbLang;
  QLabel* Label1;
  QCheckBox* cbCheckNewVersion;
  QPushButton* Button1;
  QPushButton* btnCancel;

 private:
  QString FLanguageAtStart;
};
