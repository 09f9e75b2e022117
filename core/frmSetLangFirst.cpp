/*
 * Asks for the interface language and the new-version check. The constructor builds the widgets,
 * then FormCreate localises the captions, loads both options from the settings and remembers the
 * language in force. Choosing an item applies that language at once; OK writes both choices into
 * the settings and the work value, and Cancel reapplies the remembered language.
 */
#include "frmSetLangFirst.h"

#include <QFrame>

#include "dmHead.h"
#include "frmOptions.h"
#include "ProjectWorkValue.h"
#include "uApplication.h"
#include "uDictionary.h"
#include "uLanguageFiles.h"

TfrmSetLangFirst::TfrmSetLangFirst(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSetLangFirst");
  setFixedSize(498, 178);

  lbLang = new QLabel(this);
  lbLang->setObjectName("lbLang");
  lbLang->setTextFormat(Qt::PlainText);
  lbLang->setGeometry(16, 12, 300, 22);

  cbLang = new QComboBox(this);
  cbLang->setObjectName("cbLang");
  cbLang->setEditable(false);
  cbLang->setMaxVisibleItems(4);
  cbLang->setGeometry(16, 38, 300, 28);
  // activated fires only on the user's choice, not on setCurrentIndex, so LoadOptions can select
  // the stored item without applying a language.
  connect(cbLang, &QComboBox::activated, this, Guarded([this] { cbLangChange(); }));

  Label1 = new QLabel(
      QString::fromUtf8("Изменить язык / Sprache wechsenln / Changer de langue / 更改语言"), this);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(true);
  QPalette grey = Label1->palette();
  grey.setColor(QPalette::WindowText, Qt::gray);
  Label1->setPalette(grey);
  Label1->setGeometry(16, 70, 300, 40);

  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  rule->setGeometry(16, 116, 466, 4);

  cbCheckNewVersion = new QCheckBox(this);
  cbCheckNewVersion->setObjectName("cbCheckNewVersion");
  cbCheckNewVersion->setGeometry(16, 128, 320, 28);

  Button1 = new QPushButton("Ok", this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  Button1->setGeometry(498 - 16 - 120, 12, 120, 30);
  connect(Button1, &QPushButton::clicked, this, Guarded(this, &TfrmSetLangFirst::Button1Click));

  btnCancel = new QPushButton(this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  btnCancel->setGeometry(498 - 16 - 120, 50, 120, 30);
  connect(btnCancel, &QPushButton::clicked, this, Guarded(this, &TfrmSetLangFirst::btnCancelClick));

  // Runs after every widget exists, since FormCreate writes into them; an exception is shown and
  // skips the rest of FormCreate.
  RunCreationHandler([this] { FormCreate(); });
}

void TfrmSetLangFirst::FormCreate() {
  GoLocalize();
  LoadOptions();
  // Read after LoadOptions and before any choice in the box; btnCancelClick returns to this
  // language.
  FLanguageAtStart = DataModHead->WorkValue->LanguageName;
}

void TfrmSetLangFirst::GoLocalize() {
  setWindowTitle(UiText("frmSetupCaptionFirst"));
  lbLang->setText(UiText("lbSetupLangFirst"));
  cbCheckNewVersion->setText(UiText("cbCheckNewVersion"));
  btnCancel->setText(UiText("btnSetupCancelFirst"));
}

void TfrmSetLangFirst::LoadOptions() {
  const TSettingsList* params = DataModHead->WorkValue->Params;
  cbCheckNewVersion->setChecked(TSkaloWorkValue::ParamToBool(params->Value("check_newversion")));
  LoadListLang();
  // findText gives -1 when no item has that text, which leaves the box with nothing selected.
  cbLang->setCurrentIndex(cbLang->findText(StoredLanguageItem(params->Value("lang"))));
}

void TfrmSetLangFirst::LoadListLang() {
  // Keeps clear and addItems from emitting the box's signals while the list is rebuilt.
  const QSignalBlocker block(cbLang);
  cbLang->clear();
  cbLang->addItems(ProgramLanguageNames());
}

void TfrmSetLangFirst::cbLangChange() {
  ApplyLanguage(cbLang->currentText(), [this] { GoLocalize(); });
}

void TfrmSetLangFirst::Button1Click() {
  SaveOptions();
  accept();
}

void TfrmSetLangFirst::SaveOptions() {
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  wv->Params->SetValue("lang", cbLang->currentText());
  // The setting is stored as the text true or false, and the work value takes the same choice as a
  // flag.
  wv->Params->SetValue("check_newversion", cbCheckNewVersion->isChecked() ? "true" : "false");
  wv->CheckNewVersion = cbCheckNewVersion->isChecked();
}

void TfrmSetLangFirst::btnCancelClick() {
  // The dialog closes with Cancel also when the language of its start cannot be read again.
  reject();
  ApplyLanguage(FLanguageAtStart, [this] { GoLocalize(); });
}
