#pragma once
// The options dialog: the user-interface language (applied at once), the language editor, the
// organisation text and page-number caption printed on output pages, and the flags for emptying
// the work folders at exit and for the new-version check. OK stores the choices in the settings
// list and the work value; Cancel stores nothing.

#include <QCheckBox>
#include <functional>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TfrmOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmOptions(QWidget* parent = nullptr);

  void FormCreate();
  void GoLocalize();
  // The controls from the settings list, then the language list and its selection.
  void LoadOptions();
  void LoadListLang();
  // Applies the selected language: reads its file, re-captions this dialog, the modules and the
  // main window.
  void cbLangChange();
  // Shows the language editor, then applies the selected language again.
  void btnNewEditLangClick();
  void Button1Click();
  void SaveOptions();

  QLabel* lbLang;
  QComboBox* cbLang;
  QPushButton* btnNewEditLang;
  QLabel* lbOrgName;
  QLineEdit* txtOrgName;
  QCheckBox* cbAddOrg;
  QLabel* lbPageNumber;
  QLineEdit* txtPageNumber;
  QCheckBox* cbAddPageNumber;
  QCheckBox* cbDeleteTempFilesAtEndWork;
  QCheckBox* cbCheckNewVersion;
  QPushButton* Button1;
  QPushButton* btnCancel;
};

// The language a dialog preselects for the stored setting: its upper-cased value, "ENGLISH" when
// it is empty.
QString StoredLanguageItem(const QString& value);
// The five steps of a change of language, with the dialog's own localisation as the third.
void ApplyLanguage(const QString& name, const std::function<void()>& localizeDialog);
