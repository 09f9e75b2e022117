/*
 * Builds the options dialog in code. Through RunCreationHandler it then runs FormCreate, which
 * captions the controls and fills them from the settings list. A language picked from the list is
 * applied at once through ApplyLanguage, which this dialog shares with others. The other choices,
 * and the stored "lang" setting, are written to Params and to the work value only by SaveOptions
 * when OK is pressed; Cancel only rejects, so a language already applied stays in use but is not
 * stored.
 */
#include "frmOptions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "dmHead.h"
#include "frmLang.h"
#include "frmMain.h"
#include "ProjectWorkValue.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uDictionary.h"
#include "uLanguageFiles.h"

namespace {

QFrame* HorizontalRule(QWidget* parent) {
  auto* rule = new QFrame(parent);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  return rule;
}

QLabel* PlainLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Flags are stored as "true" or "false" text and read back with TSkaloWorkValue::ParamToBool.
const char* FlagText(bool on) {
  return on ? "true" : "false";
}

}  // namespace

// For example, "german" gives "GERMAN", and an empty value gives "ENGLISH".
QString StoredLanguageItem(const QString& value) {
  return value.isEmpty() ? QStringLiteral("ENGLISH") : value.toUpper();
}

void ApplyLanguage(const QString& name, const std::function<void()>& localizeDialog) {
  // LoadLanguage takes no name, so the name goes into the work value first. The main window is
  // re-captioned last, through UM_RELOCALIZE, which Perform runs before SendMainMessage returns.
  DataModHead->WorkValue->LanguageName = name;
  LoadLanguage();
  localizeDialog();
  Broadcast<TChangeLanguage>();
  SendMainMessage(UM_RELOCALIZE);
}

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent) {
  setObjectName("frmOptions");
  resize(675, 453);

  lbLang = PlainLabel("lbLang", this);
  cbLang = new QComboBox(this);
  cbLang->setObjectName("cbLang");
  cbLang->setEditable(false);
  cbLang->setMinimumWidth(220);
  // activated fires only for a choice made by the user, so the selection set in LoadOptions
  // applies no language.
  connect(cbLang, &QComboBox::activated, this, Guarded([this] { cbLangChange(); }));
  btnNewEditLang = new QPushButton(this);
  btnNewEditLang->setObjectName("btnNewEditLang");
  // With autoDefault off, Enter does not press this button just because it has the focus.
  btnNewEditLang->setAutoDefault(false);
  connect(btnNewEditLang, &QPushButton::clicked, this,
          Guarded(this, &TfrmOptions::btnNewEditLangClick));

  lbOrgName = PlainLabel("lbOrgName", this);
  txtOrgName = new QLineEdit(this);
  txtOrgName->setObjectName("txtOrgName");
  cbAddOrg = new QCheckBox(this);
  cbAddOrg->setObjectName("cbAddOrg");

  lbPageNumber = PlainLabel("lbPageNumber", this);
  txtPageNumber = new QLineEdit(this);
  txtPageNumber->setObjectName("txtPageNumber");
  cbAddPageNumber = new QCheckBox(this);
  cbAddPageNumber->setObjectName("cbAddPageNumber");

  cbDeleteTempFilesAtEndWork = new QCheckBox(this);
  cbDeleteTempFilesAtEndWork->setObjectName("cbDeleteTempFilesAtEndWork");
  cbCheckNewVersion = new QCheckBox(this);
  cbCheckNewVersion->setObjectName("cbCheckNewVersion");

  Button1 = new QPushButton("Ok", this);
  Button1->setObjectName("Button1");
  connect(Button1, &QPushButton::clicked, this, Guarded(this, &TfrmOptions::Button1Click));
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* left = new QVBoxLayout;
  left->addWidget(lbLang);
  auto* langRow = new QHBoxLayout;
  langRow->addWidget(cbLang, 1);
  langRow->addWidget(btnNewEditLang);
  left->addLayout(langRow);
  left->addWidget(HorizontalRule(this));
  left->addWidget(lbOrgName);
  left->addWidget(txtOrgName);
  left->addWidget(cbAddOrg);
  left->addWidget(HorizontalRule(this));
  left->addWidget(lbPageNumber);
  left->addWidget(txtPageNumber);
  left->addWidget(cbAddPageNumber);
  left->addWidget(HorizontalRule(this));
  left->addWidget(cbDeleteTempFilesAtEndWork);
  left->addWidget(HorizontalRule(this));
  left->addWidget(cbCheckNewVersion);
  left->addStretch(1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(btnCancel);
  buttons->addStretch(1);
  auto* all = new QHBoxLayout(this);
  all->setContentsMargins(16, 16, 16, 16);
  all->setSpacing(24);
  all->addLayout(left, 1);
  all->addLayout(buttons);

  // FormCreate runs only once every control it captions and fills exists.
  RunCreationHandler([this] { FormCreate(); });
}

void TfrmOptions::FormCreate() {
  GoLocalize();
  LoadOptions();
}

void TfrmOptions::GoLocalize() {
  setWindowTitle(UiText("frmSetupCaption"));
  lbLang->setText(UiText("lbSetupLang"));
  btnNewEditLang->setText(UiText("btnNewEditLang"));
  lbOrgName->setText(UiText("lbSetupOrgName"));
  cbAddOrg->setText(UiText("cbSetupAddOrg"));
  lbPageNumber->setText(UiText("lbPageNumber"));
  cbAddPageNumber->setText(UiText("cbAddPageNumber"));
  cbDeleteTempFilesAtEndWork->setText(UiText("cbDeleteTempFilesAtEndWork"));
  cbCheckNewVersion->setText(UiText("cbCheckNewVersion"));
  btnCancel->setText(UiText("btnSetupCancel"));
}

void TfrmOptions::LoadOptions() {
  const TSettingsList* params = DataModHead->WorkValue->Params;
  cbAddOrg->setChecked(TSkaloWorkValue::ParamToBool(params->Value("addorg")));
  txtOrgName->setText(params->Value("org"));
  txtPageNumber->setText(params->Value("PageNumberName"));
  cbAddPageNumber->setChecked(TSkaloWorkValue::ParamToBool(params->Value("cbAddPageNumber")));
  cbDeleteTempFilesAtEndWork->setChecked(
      TSkaloWorkValue::ParamToBool(params->Value("DeleteTempFilesAtEndWork")));
  cbCheckNewVersion->setChecked(TSkaloWorkValue::ParamToBool(params->Value("check_newversion")));
  LoadListLang();
  // findText needs an exact match with the upper-cased setting. With none, the index is -1,
  // nothing is selected and btnNewEditLangClick applies nothing again.
  cbLang->setCurrentIndex(cbLang->findText(StoredLanguageItem(params->Value("lang"))));
}

void TfrmOptions::LoadListLang() {
  // The list sends no signals while it is emptied and refilled.
  const QSignalBlocker block(cbLang);
  cbLang->clear();
  cbLang->addItems(ProgramLanguageNames());
}

void TfrmOptions::cbLangChange() {
  ApplyLanguage(cbLang->currentText(), [this] { GoLocalize(); });
}

void TfrmOptions::btnNewEditLangClick() {
  DataModHead->RunModalDialog([this]() -> QDialog* { return new TfrmLang(this); }, "frmLang");
  // The editor left UiDictionary holding the built-in English texts. Without any language in
  // the list there is nothing to apply again, and English is what the program can show.
  if (cbLang->currentIndex() >= 0) cbLangChange();
}

void TfrmOptions::Button1Click() {
  SaveOptions();
  accept();
}

void TfrmOptions::SaveOptions() {
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  TSettingsList* params = wv->Params;
  // With no language selected, the stored text is empty, and StoredLanguageItem later turns it
  // into "ENGLISH".
  params->SetValue("lang", cbLang->currentText());
  params->SetValue("addorg", FlagText(cbAddOrg->isChecked()));
  // Each choice also goes into the work value, so the rest of this run uses it without reading the
  // settings again.
  wv->AddOrg = cbAddOrg->isChecked();
  // Typed texts as the settings list keeps them (on one line), for this run as for the next.
  params->SetValue("org", txtOrgName->text());
  wv->OrgText = params->Value("org");
  params->SetValue("PageNumberName", txtPageNumber->text());
  wv->PageNumberName = params->Value("PageNumberName");
  params->SetValue("cbAddPageNumber", FlagText(cbAddPageNumber->isChecked()));
  wv->AddPageNumber = cbAddPageNumber->isChecked();
  params->SetValue("DeleteTempFilesAtEndWork", FlagText(cbDeleteTempFilesAtEndWork->isChecked()));
  wv->DeleteTempFilesAtEndWork = cbDeleteTempFilesAtEndWork->isChecked();
  params->SetValue("check_newversion", FlagText(cbCheckNewVersion->isChecked()));
  wv->CheckNewVersion = cbCheckNewVersion->isChecked();
}
