/*
 * Edits a translation of the interface texts. The grid lists every key of the interface dictionary
 * that has a non-empty value; each row carries the block named by the last BlockFRM key before it,
 * the reference text in quotes, and an editable translation. The combo lists the languages that
 * have a file in the editor folder and a name in the language-code list; choosing one loads that
 * file into the translation column. The toggle button adds a language through the selection dialog
 * and creates an empty file for it when none exists. Save writes the grid back as key='text' lines
 * under //block headers, and falls back to the work value's temporary folder when the file cannot
 * be written.
 */
#include "frmLang.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "SkaloConfig.h"
#include "dmHead.h"
#include "frmSelectLang.h"
#include "ProjectWorkValue.h"
#include "uApplication.h"
#include "uDialogs.h"
#include "uDictionary.h"
#include "uErrors.h"
#include "uLanguageFiles.h"
#include "uSettingsList.h"

namespace {

const QString EditorFolderName = QStringLiteral("lang/");

QString& LastSaved() {
  // A function-local static, so the path of the last save outlives each dialog; LastSavedPath
  // exposes it.
  static QString path;
  return path;
}

// Strips the characters with codes 0 to 32 from both ends.
QString Stripped(const QString& s) {
  // For example " \tab\n" becomes "ab".
  qsizetype b = 0;
  qsizetype e = s.size();
  while (b < e && s[b].unicode() <= 32) ++b;
  while (e > b && s[e - 1].unicode() <= 32) --e;
  return s.mid(b, e - b);
}

QString CurrentLanguageName() {
  // The fallback name is used to preselect a language in the combo when there is no work value.
  if (DataModHead && DataModHead->WorkValue) return DataModHead->WorkValue->LanguageName;
  return QStringLiteral("english");
}

// Paints the untranslated cells of the translation column light yellow.
class TTranslationDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the translation column is marked, and a cell counts as untranslated when nothing but
    // characters up to code 32 remain.
    if (index.column() == TfrmLang::colLocalization &&
        TfrmLang::IsUntranslated(index.data().toString()))
      option->backgroundBrush = QColor(255, 255, 128);
  }
};

QTableWidgetItem* ReadOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // Without ItemIsEditable these cells cannot be edited, which leaves the translation column as
  // the only editable one.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

QString TfrmLang::EditorFolder() {
  return EditorFolderName;
}
QString TfrmLang::LastSavedPath() {
  return LastSaved();
}

TfrmLang::TfrmLang(QWidget* parent) : QDialog(parent) {
  setObjectName("frmLang");
  setWindowTitle("Language");
  resize(990, 577);

  lbLang = new QLabel("Select the Language:", this);
  lbLang->setObjectName("lbLang");
  lbLang->setTextFormat(Qt::PlainText);

  cbLang = new QComboBox(this);
  cbLang->setObjectName("cbLang");
  cbLang->setEditable(false);
  // activated fires only on a user's choice, not on setCurrentIndex, so code that selects an item
  // calls cbLangChange itself.
  connect(cbLang, &QComboBox::activated, this, Guarded([this] { cbLangChange(); }));

  ToggleBox1 = new QPushButton("New Language", this);
  ToggleBox1->setObjectName("ToggleBox1");
  ToggleBox1->setCheckable(true);
  ToggleBox1->setAutoDefault(false);
  connect(ToggleBox1, &QPushButton::clicked, this, Guarded(this, &TfrmLang::ToggleBox1Change));

  asg = new QTableWidget(this);
  asg->setObjectName("asg");
  asg->setColumnCount(4);
  asg->setHorizontalHeaderLabels({"FormName", "Name", "EtalonLanguage", "LangLocalization"});
  asg->verticalHeader()->hide();
  asg->setItemDelegate(new TTranslationDelegate(asg));
  asg->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);

  gbSaveLoc = new QGroupBox("Save the localization", this);
  gbSaveLoc->setObjectName("gbSaveLoc");

  Button1 = new QPushButton("Save", gbSaveLoc);
  Button1->setObjectName("Button1");
  Button1->setAutoDefault(false);
  QFont big = Button1->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  Button1->setFont(big);
  connect(Button1, &QPushButton::clicked, this, Guarded(this, &TfrmLang::Button1Click));

  Memo1 = new QPlainTextEdit(gbSaveLoc);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setPlainText(
      QString("1. Save the localization to the program's folder (/usr/share/skalodesk/lang/)\n"
              "2. Send the file to %1\n"
              "3. It will be published in the next release of the program")
          .arg(SKALO_SUPPORT_ADDRESS));

  CheckBox1 = new QCheckBox("Open the localization folder after saving", gbSaveLoc);
  CheckBox1->setObjectName("CheckBox1");

  StBar = new QStatusBar(this);
  StBar->setObjectName("StBar");
  StBar->setSizeGripEnabled(false);
  StBarPanel0 = new QLabel(StBar);
  StBarPanel0->setObjectName("StBarPanel0");
  StBarPanel0->setTextFormat(Qt::PlainText);
  StBar->addWidget(StBarPanel0, 1);

  // The controls are placed before centring so that the dialog's size is settled first.
  PlaceControls();
  CentreOnDesktop(this);
  RunCreationHandler([this] { FormCreate(); });
}

void TfrmLang::PlaceControls() {
  const int w = width();
  const int h = height();
  // The save group's column, wide enough for the whole caption of the check box.
  const int right = std::max(270, CheckBox1->sizeHint().width() + 32);
  const int top = 40;
  const int status = 24;
  lbLang->setGeometry(8, 9, 150, 22);
  cbLang->setGeometry(160, 6, 240, 28);
  ToggleBox1->setGeometry(410, 6, 150, 28);
  asg->setGeometry(0, top, w - right, h - top - status);
  gbSaveLoc->setGeometry(w - right + 6, top, right - 12, 300);
  Button1->setGeometry(10, 24, right - 32, 64);
  Memo1->setGeometry(10, 96, right - 32, 150);
  CheckBox1->setGeometry(10, 254, right - 32, 30);
  StBar->setGeometry(0, h - status, w, status);
}

void TfrmLang::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  RunGuarded([this] { PlaceControls(); });
}

void TfrmLang::FormCreate() {
  FillGrid();
  LoadLanguageList();
}

void TfrmLang::SetColumnWidths() {
  // Four equal columns fill the grid minus 20 pixels: a grid 720 wide gives (700 × 0.25) = 175
  // each.
  const int width = static_cast<int>(std::nearbyint((asg->width() - 20) * 0.25));
  for (int c = 0; c < asg->columnCount(); ++c) asg->setColumnWidth(c, width);
}

void TfrmLang::FillGrid() {
  // The codes are loaded before the grid is built.
  FillLanguageCodes();
  asg->setRowCount(0);
  SetColumnWidths();
  QString block;
  for (const QString& line : UiDictionary->Lines()) {
    // Dictionary lines read key=value; a line without '=' is skipped.
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) continue;
    const QString key = line.left(eq);
    // A key that contains the marker adds no row. It sets the block name to the text after the
    // marker's 8 characters, so "xBlockFRMfrmMain" starts block "frmMain".
    const qsizetype marker = key.indexOf(QLatin1String("BlockFRM"));
    if (marker >= 0) {
      block = key.mid(marker + 8);
      continue;
    }
    // Keys whose value is blank get no row.
    if (Stripped(line.mid(eq + 1)).isEmpty()) continue;
    const int row = asg->rowCount();
    asg->insertRow(row);
    asg->setItem(row, colFormName, ReadOnlyItem(block));
    asg->setItem(row, colName, ReadOnlyItem(key));
    // The first line of a key gives the text, also for a key met twice.
    asg->setItem(row, colEtalon, ReadOnlyItem("'" + UiDictionary->Value(key) + "'"));
    asg->setItem(row, colLocalization, new QTableWidgetItem(QString()));
  }
}

QString TfrmLang::CodeOfName(const QString& name) {
  QString code;
  if (!LanguageCodes) return code;
  for (const QString& line : LanguageCodes->Lines()) {
    const qsizetype eq = line.indexOf('=');
    // A reverse lookup over code=name lines. The last matching line wins, and the code is empty
    // when there is no list or no match.
    if (eq >= 0 && line.mid(eq + 1) == name) code = line.left(eq);
  }
  return code;
}

QString TfrmLang::EditorFilePath(const QString& code) {
  // A code that IsSafeLanguageCode rejects gives the empty path; "de" would give
  // "lang/language.de".
  return IsSafeLanguageCode(code) ? EditorFolderName + "language." + code : QString();
}

void TfrmLang::LoadLanguageList() {
  // Translations shown before are cleared first, so nothing from the earlier language remains if
  // none is selected again.
  for (int r = 0; r < asg->rowCount(); ++r) asg->item(r, colLocalization)->setText(QString());
  const QSignalBlocker block(cbLang);
  cbLang->clear();
  for (const QString& entry : LanguageFileEntries(EditorFolderName)) {
    const QString code = LanguageCodeOfFileName(entry);
    const QString name = code.isEmpty() || !LanguageCodes ? QString() : LanguageCodes->Value(code);
    // Files whose code has no known name are left out, so every entry can be turned back into a
    // code by CodeOfName.
    if (!name.isEmpty()) cbLang->addItem(name);
  }
  // MatchFixedString compares without regard to case. With no match the index is -1, the combo
  // shows nothing and nothing is loaded.
  const int current = cbLang->findText(CurrentLanguageName(), Qt::MatchFixedString);
  cbLang->setCurrentIndex(current);
  if (current >= 0) cbLangChange();
}

void TfrmLang::cbLangChange() {
  // With nothing chosen the user is told to choose a language, and the grid keeps what it shows.
  if (cbLang->currentIndex() < 0) {
    ShowMessage(UiText("LanguageIsEmptySelectLanguage"));
    return;
  }
  FillLanguageCodes();
  const QString code = CodeOfName(cbLang->currentText());
  StBarPanel0->setText("path: " + EditorFolderName + "language." + code);
  TSettingsList file;
  // An invalid code gives an empty path. Each row then takes the value that the settings list
  // holds for its key.
  for (const QString& line : ReadTextFileLines(EditorFilePath(code))) file.AddLine(line);
  for (int r = 0; r < asg->rowCount(); ++r)
    asg->item(r, colLocalization)->setText(file.Value(asg->item(r, colName)->text()));
}

void TfrmLang::ToggleBox1Change() {
  {
    TfrmSelectLang dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  FillLanguageCodes();
  const QString code = TfrmSelectLang::ChosenCode();
  const QString path = EditorFilePath(code);
  if (path.isEmpty()) return;
  bool exists = false;
  for (const QString& entry : LanguageFileEntries(EditorFolderName))
    if (LanguageCodeOfFileName(entry) == code) exists = true;
  // Looks up the name that the combo shows for the new code.
  const QString name = LanguageCodes->Value(code);
  if (exists) {
    int i = cbLang->findText(name);
    if (i < 0) {  // the file came after the list was filled
      cbLang->addItem(name);
      i = cbLang->count() - 1;
    }
    cbLang->setCurrentIndex(i);
  } else {
    QFile file(path);
    // NewOnly refuses to overwrite, so the open fails if a file of that name appeared meanwhile,
    // as well as when the folder cannot be written.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      file.close();
      cbLang->addItem(name);
      cbLang->setCurrentIndex(cbLang->count() - 1);
    } else {
      ShowMessage(UiText("TheFileCannotBeCreated"));
    }
  }
  // Loads the chosen file, which is empty for a language just created.
  cbLangChange();
}

bool TfrmLang::IsUntranslated(const QString& translation) {
  // A cell holding only spaces or control characters counts as untranslated.
  return Stripped(translation).isEmpty();
}

QString TfrmLang::FileLine(const QString& key, const QString& translation) {
  // A line break inside a cell would split the line and could make a line of another key.
  QString text = Stripped(OneLine(translation));
  if (!text.isEmpty()) {
    // Quotes are added only where missing: " Hallo" for key " hello " gives "hello='Hallo'", and a
    // blank translation gives "hello=".
    if (!text.startsWith('\'')) text.prepend('\'');
    if (!text.endsWith('\'')) text.append('\'');
  }
  return Stripped(key) + "=" + text;
}

QStringList TfrmLang::LanguageFileLines() const {
  QStringList lines;
  QString previous;
  for (int r = 0; r < asg->rowCount(); ++r) {
    const QString block = asg->item(r, colFormName)->text();
    // A //block header is written whenever the block changes. A first block with an empty name
    // gets no header, because previous starts empty.
    if (block != previous) lines << "//" + block;
    previous = block;
    lines << FileLine(asg->item(r, colName)->text(), asg->item(r, colLocalization)->text());
  }
  return lines;
}

void TfrmLang::Button1Click() {
  FillLanguageCodes();
  const QString code = CodeOfName(cbLang->currentText());
  const QString target = EditorFilePath(code);
  if (target.isEmpty()) return;  // nothing chosen
  // The path is recorded before the existence check, so it is kept even when the file has not been
  // created and nothing is written.
  LastSaved() = target;
  if (!QFileInfo::exists(target)) return;
  const QStringList lines = LanguageFileLines();
  if (!WriteTextFileLines(target, lines)) {
    ShowMessage(UiText("msgThereIsNoWriteAccessToTheFolder") + " " + EditorFolderName + "\n" +
                UiText("msgSaveTheLocalizationToAnotherFolder"));
    const QString tmpDir =
        DataModHead && DataModHead->WorkValue ? DataModHead->WorkValue->TmpDir : QString();
    const QString spare = tmpDir.isEmpty() ? QString() : tmpDir + "language." + code;
    QString error;
    // A spare file in the temporary folder, named after the code, is tried next. If there is no
    // temporary folder or that write also fails, an error is thrown.
    if (spare.isEmpty() || !WriteTextFileLines(spare, lines, &error))
      throw ESkaloError("EFCreateError",
                        QString("Unable to create file \"%1\" %2").arg(spare, error));
    // After a fallback save the folder is always opened, so the user can find the spare file.
    CheckBox1->setChecked(true);
    LastSaved() = spare;
  }
  // A relative path such as "lang/language.de" gives the folder "lang", which absoluteFilePath
  // resolves against the current directory.
  const QString folder = QFileInfo(LastSaved()).path();
  if (CheckBox1->isChecked())
    Dialogs()->OpenUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}
