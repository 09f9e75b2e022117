#pragma once
// The language editor's question for the language of a new language file. Fixed English
// captions; not localised.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

class TfrmSelectLang : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelectLang(QWidget* parent = nullptr);

  // The list's items: every language of LanguageCodes but the first (ab), as the code, two
  // blanks and the name.
  static QStringList LanguageItems();
  // The code chosen the last time the dialog closed with OK; kept until the program ends.
  static QString ChosenCode();

  // With an item chosen: its code becomes the chosen code and the dialog closes with OK; with
  // none: a message, and the dialog stays open.
  void Button1Click();

  QLabel* Label1;
  QComboBox* cbSelectLanguage;
  QPushButton* Button1;
  QPushButton* Button2;
};
