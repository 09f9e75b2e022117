/*
 * Lets the user pick a language from the code table and keeps its two-letter code after the dialog
 * is gone. LanguageItems builds the items, filling the code table first when it does not exist
 * yet; the box starts with no item chosen, and Button1Click refuses to close until one is, then
 * writes the code that ChosenCode returns.
 */
#include "frmSelectLang.h"

#include "uApplication.h"
#include "uDialogs.h"
#include "uDictionary.h"

namespace {

// A function-local static: it is empty until the first OK and is still there after the dialog is
// freed.
QString& ChosenCodeValue() {
  static QString code;
  return code;
}

// Names that the list writes otherwise than the table.
const char* const SpecialNames[][2] = {
    {"zh", "Chinese (Simplified)"},
    {"tw", "Chinese (Traditional)"},
    {"cu", "Church Slavic"},
    {"kk", "Kazakh+"},
};

}  // namespace

QStringList TfrmSelectLang::LanguageItems() {
  if (!LanguageCodes) FillLanguageCodes();
  QStringList items;
  for (const QString& line : LanguageCodes->Lines()) {
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) continue;
    const QString code = line.left(eq);
    if (code == "ab") continue;
    QString name = line.mid(eq + 1);
    name.replace('_', ' ');
    // A SpecialNames entry replaces the whole name after the underscores became blanks, e.g.
    // zh=Chinese_Simplified gives the item "zh  Chinese (Simplified)".
    for (const auto& special : SpecialNames)
      if (code == QLatin1String(special[0])) name = QString::fromUtf8(special[1]);
    items << code + "  " + name;
  }
  return items;
}

QString TfrmSelectLang::ChosenCode() {
  return ChosenCodeValue();
}

TfrmSelectLang::TfrmSelectLang(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSelectLang");
  setWindowTitle("Select Language");
  setFixedSize(382, 140);

  Label1 = new QLabel("Select Language for Localization:", this);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText);
  Label1->setGeometry(16, 14, 350, 22);

  cbSelectLanguage = new QComboBox(this);
  cbSelectLanguage->setObjectName("cbSelectLanguage");
  cbSelectLanguage->setEditable(false);
  cbSelectLanguage->addItems(LanguageItems());
  cbSelectLanguage->setCurrentIndex(-1);
  cbSelectLanguage->setGeometry(16, 42, 350, 28);

  Button1 = new QPushButton("Ok", this);
  Button1->setObjectName("Button1");
  // Ok ends 10 pixels left of Cancel: x = 382 - 16 - 2 * 90 - 10 = 176, and both stand 16 pixels
  // above the bottom edge.
  Button1->setGeometry(382 - 16 - 2 * 90 - 10, 140 - 16 - 30, 90, 30);
  connect(Button1, &QPushButton::clicked, this, Guarded(this, &TfrmSelectLang::Button1Click));

  Button2 = new QPushButton("Cancel", this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(382 - 16 - 90, 140 - 16 - 30, 90, 30);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  CentreOnDesktop(this);
}

void TfrmSelectLang::Button1Click() {
  if (cbSelectLanguage->currentIndex() < 0) {
    ShowMessage(UiText("LanguageIsEmptySelectLanguage"));
    return;
  }
  // The first two characters of the item, e.g. "de" from "de  German"; every built-in code has two
  // letters.
  ChosenCodeValue() = cbSelectLanguage->currentText().left(2);
  accept();
}
