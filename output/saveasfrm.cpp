/*
 * Builds the save-as dialog's widgets in code, fills them from the work value and its settings
 * list, and keeps a preview of the first output file's name current. Each control's change signal
 * leads to UpdateFileNamePreview, which gathers the name parts, asks FirstFileName for the name,
 * stores it in SaveFileName and checks through OutputFilePath whether that file exists. The two
 * memos hold single-line text that wraps: TidyMemo strips line breaks and fits their height, and
 * the event filter reruns it when a viewport's width changes. OK checks the inputs and stores the
 * choices in the settings list; Cancel and reject end with mrCancel.
 */
#include "saveasfrm.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTextCursor>
#include <QTextLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "ProjectWorkValue.h"
#include "uApplication.h"
#include "uDictionary.h"
#include "uOutputNames.h"
#include "uSettingsList.h"

namespace {

// Function-local statics are built on first use, so the setters below work whenever they are
// called; an empty std::function tests false, which selects the default.
TFolderChooser& FolderChooser() {
  static TFolderChooser chooser;
  return chooser;
}

TExportPixelMapper& ExportPixelMapper() {
  static TExportPixelMapper mapper;
  return mapper;
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& startDir) {
  // Any installed chooser replaces the file dialog; SpeedButton3Click reads its empty answer as
  // cancelled.
  if (FolderChooser()) return FolderChooser()(parent, title, startDir);
  return QFileDialog::getExistingDirectory(parent, title, startDir);
}

// The quality list, index = TAssemblyParams::PdfJpegQuality.
const char* const kQualityKeys[] = {"NO_compression", "qualHigh",   "qualGood",
                                    "qualNormal",     "qualMedium", "qualLow"};

// Memos never scroll: both bars are off, and TidyMemo grows the height to the wrapped text
// instead. Tab moves focus rather than inserting a tab character.
QPlainTextEdit* NewMemo(const char* name, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setFrameShape(QFrame::NoFrame);
  QFont font = memo->font();
  font.setPixelSize(15);
  memo->setFont(font);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setTabChangesFocus(true);
  return memo;
}

// The height of the memo's text as the memo draws it at its viewport's present width: with the
// memo's font, its wrap mode (at word boundaries such as after a hyphen, a word longer than the
// line anywhere) and its document's margins.
int DrawnTextHeight(const QPlainTextEdit* memo) {
  const QTextDocument* doc = memo->document();
  const QString text = memo->toPlainText();
  // An empty memo is measured as one line of "X", so it keeps the height of one line rather than
  // collapsing to zero.
  QTextLayout layout(text.isEmpty() ? QString("X") : text, doc->defaultFont());
  layout.setTextOption(doc->defaultTextOption());
  // The layout width is the viewport's minus the document margin on both sides, floored at 1 so a
  // collapsed memo still lays out: viewport 300 and margin 4 give 292.
  const qreal width = std::max<qreal>(memo->viewport()->width() - 2 * doc->documentMargin(), 1);
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLeadingIncluded(true);
    line.setLineWidth(width);
    height += line.height();
    // A negative leading is added once more, rounded toward zero: a leading of -1.6 takes 1 off
    // the sum.
    if (line.leading() < 0) height += std::ceil(line.leading());
  }
  layout.endLayout();
  return int(std::ceil(height));
}

QToolButton* NewButton(const char* name, const QString& text, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  return button;
}

}  // namespace

void SetFolderChooser(TFolderChooser chooser) {
  FolderChooser() = std::move(chooser);
}

void SetExportPixelMapper(TExportPixelMapper mapper) {
  ExportPixelMapper() = std::move(mapper);
}

// Creates every widget and the layout, connects each change signal through Guarded, and calls
// FormCreate last, so the fills in FormCreate already reach the handlers.
TfrmSaveAs::TfrmSaveAs(TmdSkaloWorkValue* wv, QWidget* parent) : QDialog(parent), FWorkValue(wv) {
  setObjectName("frmSaveAs");
  resize(635, 504);
  CentreOnDesktop(this);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("ScrollBox1");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* rows = new QWidget(scroll);
  scroll->setWidget(rows);

  memoSaveSelectFolder = NewMemo("memoSaveSelectFolder", rows);
  memoSaveSelectFolder->setReadOnly(true);
  // The folder memo is read-only and opened by a click: the filter turns a left release on its
  // viewport into the folder chooser. Both memos' viewports are filtered so that a width change
  // rewraps their text.
  memoSaveSelectFolder->viewport()->installEventFilter(this);
  memoSaveSelectFolder->viewport()->setCursor(Qt::PointingHandCursor);
  SpeedButton3 = NewButton("SpeedButton3", "...", rows);
  memoSaveFileName = NewMemo("memoSaveFileName", rows);
  memoSaveFileName->viewport()->installEventFilter(this);
  SpeedButton1 = NewButton("SpeedButton1", "-", rows);
  SpeedButton4 = NewButton("SpeedButton4", "+", rows);
  lbSavePreviewFileName = new QLabel(rows);
  lbSavePreviewFileName->setObjectName("lbSavePreviewFileName");
  lbSavePreviewFileName->setTextFormat(Qt::PlainText);

  pnlFileExists = new QWidget(rows);
  pnlFileExists->setObjectName("pnlFileExists");
  Image1 = new QLabel(pnlFileExists);
  Image1->setObjectName("Image1");
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  lbSaveMessageFileExists = new QLabel("A file with the same name already exists", pnlFileExists);
  lbSaveMessageFileExists->setObjectName("lbSaveMessageFileExists");
  lbSaveMessageFileExists->setTextFormat(Qt::PlainText);
  lbSaveMessageFileExists->setCursor(Qt::PointingHandCursor);
  lbSaveMessageFileExists->setStyleSheet("color: rgb(0, 102, 204); text-decoration: underline;");
  // The warning label acts as a link: the event filter opens the existing file's folder on a left
  // click.
  lbSaveMessageFileExists->installEventFilter(this);
  auto* existsRow = new QHBoxLayout(pnlFileExists);
  existsRow->setContentsMargins(0, 0, 0, 0);
  existsRow->addWidget(Image1);
  existsRow->addWidget(lbSaveMessageFileExists, 1);

  cbSaveUseDateTime = new QCheckBox(rows);
  cbSaveUseDateTime->setObjectName("cbSaveUseDateTime");
  cbSaveUseNumberPagesValuesFileName = new QCheckBox(rows);
  cbSaveUseNumberPagesValuesFileName->setObjectName("cbSaveUseNumberPagesValuesFileName");
  edtSavePages = new QLineEdit(rows);
  edtSavePages->setObjectName("edtSavePages");
  edtSavePages->setAlignment(Qt::AlignRight);

  gbSaveMode = new QGroupBox(rows);
  gbSaveMode->setObjectName("gbSaveMode");
  rbt0 = new QRadioButton(gbSaveMode);
  rbt0->setObjectName("rbt0");
  rbt1 = new QRadioButton(gbSaveMode);
  rbt1->setObjectName("rbt1");
  auto* modes = new QVBoxLayout(gbSaveMode);
  modes->addWidget(rbt0);
  modes->addWidget(rbt1);

  lbJpgQuality = new QLabel("Image quality", rows);
  lbJpgQuality->setObjectName("lbJpgQuality");
  lbJpgQuality->setTextFormat(Qt::PlainText);
  cbJpgQuality = new QComboBox(rows);
  cbJpgQuality->setObjectName("cbJpgQuality");

  // Rows 1 and 3 hold no widget and only keep gaps; row 10 takes the spare height so the rows stay
  // at the top, and column 0 takes the spare width.
  auto* grid = new QGridLayout(rows);
  grid->addWidget(memoSaveSelectFolder, 0, 0, 1, 2);
  grid->addWidget(SpeedButton3, 0, 2, Qt::AlignTop);
  grid->setRowMinimumHeight(1, 8);
  grid->addWidget(memoSaveFileName, 2, 0, 1, 2);
  auto* steps = new QHBoxLayout;
  steps->addWidget(SpeedButton1);
  steps->addWidget(SpeedButton4);
  grid->addLayout(steps, 2, 2, Qt::AlignTop);
  grid->setRowMinimumHeight(3, 5);
  grid->addWidget(lbSavePreviewFileName, 4, 0, 1, 3);
  grid->addWidget(pnlFileExists, 5, 0, 1, 3);
  grid->addWidget(cbSaveUseDateTime, 6, 0, 1, 3);
  grid->addWidget(cbSaveUseNumberPagesValuesFileName, 7, 0);
  grid->addWidget(edtSavePages, 7, 1, 1, 2);
  grid->addWidget(gbSaveMode, 8, 0, 1, 3);
  grid->addWidget(lbJpgQuality, 9, 0);
  grid->addWidget(cbJpgQuality, 9, 1, 1, 2);
  grid->setRowStretch(10, 1);
  grid->setColumnStretch(0, 1);

  btnSaveOk = new QPushButton(this);
  btnSaveOk->setObjectName("btnSaveOk");
  btnSaveOk->setDefault(true);
  btnSaveCancel = new QPushButton(this);
  btnSaveCancel->setObjectName("btnSaveCancel");
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnSaveOk);
  buttons->addWidget(btnSaveCancel);
  buttons->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(scroll, 1);
  layout->addLayout(buttons);

  connect(memoSaveFileName, &QPlainTextEdit::textChanged, this,
          Guarded(this, &TfrmSaveAs::memoSaveFileNameChange));
  connect(memoSaveSelectFolder, &QPlainTextEdit::textChanged, this,
          Guarded(this, &TfrmSaveAs::memoSaveSelectFolderChange));
  connect(cbSaveUseDateTime, &QCheckBox::toggled, this,
          Guarded(this, &TfrmSaveAs::cbSaveUseDateTimeClick));
  connect(cbSaveUseNumberPagesValuesFileName, &QCheckBox::toggled, this,
          Guarded(this, &TfrmSaveAs::cbSaveUseNumberPagesValuesFileNameClick));
  connect(edtSavePages, &QLineEdit::textChanged, this,
          Guarded(this, &TfrmSaveAs::edtSavePagesChange));
  connect(rbt0, &QRadioButton::toggled, this, Guarded(this, &TfrmSaveAs::rbt0Change));
  connect(rbt1, &QRadioButton::toggled, this, Guarded(this, &TfrmSaveAs::rbt1Change));
  connect(cbJpgQuality, &QComboBox::currentIndexChanged, this,
          Guarded(this, &TfrmSaveAs::cbJpgQualityChange));
  connect(SpeedButton1, &QToolButton::clicked, this, Guarded(this, &TfrmSaveAs::SpeedButton1Click));
  connect(SpeedButton3, &QToolButton::clicked, this, Guarded(this, &TfrmSaveAs::SpeedButton3Click));
  connect(SpeedButton4, &QToolButton::clicked, this, Guarded(this, &TfrmSaveAs::SpeedButton4Click));
  connect(btnSaveOk, &QPushButton::clicked, this, Guarded(this, &TfrmSaveAs::btnSaveOkClick));
  connect(btnSaveCancel, &QPushButton::clicked, this,
          Guarded(this, &TfrmSaveAs::btnSaveCancelClick));

  FormCreate();
}

void TfrmSaveAs::FormCreate() {
  GoLocalize();

  TmdSkaloWorkValue& wv = *FWorkValue;
  TAssemblyParams& ap = *wv.AssemblyParams;
  const bool documentExport = wv.ExportPdf || wv.ExportRtf;
  // TIFF output (any letter case) and PDF or RTF export offer one file or one file per page,
  // starting at one file; other formats hide the choice and fix it to one file per page.
  if (ap.FileExt.toUpper() == "TIFF" || documentExport) {
    gbSaveMode->setVisible(true);
    rbt0->setChecked(true);
  } else {
    gbSaveMode->setVisible(false);
    // rbt0 starts unchecked, so checking rbt1 here does not toggle rbt0 and rbt0Change does not
    // run; the assignment below sets OneFile in every case.
    rbt1->setChecked(true);
  }
  // OneFile follows the choice shown, also when the choice did not change from the last save.
  wv.OneFile = rbt0->isChecked() ? 1 : 0;

  // The quality list shows for PDF, and for RTF only when OcrMode is 0: RTF with OcrMode 1 hides
  // it.
  const bool quality = wv.ExportPdf || (wv.ExportRtf && wv.OcrMode == 0);
  lbJpgQuality->setVisible(quality);
  cbJpgQuality->setVisible(quality);
  if (wv.OcrMode == 0) {
    // The mapper runs only when OcrMode is 0, and before ExportLossless is read.
    if (ExportPixelMapper()) ExportPixelMapper()(wv);
    // Lossless output hides the list again and points it at the first entry of kQualityKeys.
    if (wv.ExportLossless) {
      lbJpgQuality->setVisible(false);
      cbJpgQuality->setVisible(false);
      TGuardRaised guard(FWorkValue,
                         TGuardRaised::Restore);  // shown only; the chosen quality stays
      cbJpgQuality->setCurrentIndex(0);
    }
  }

  const TSettingsList& params = *wv.Params;
  const QString folder = params.Value("SaveCurFolder");
  const QString name = params.Value("SaveCurNameFile");
  // A folder of only blanks becomes empty, which OK then refuses; a blank name becomes "image".
  memoSaveSelectFolder->setPlainText(folder.trimmed().isEmpty() ? QString() : folder);
  {
    // The name memo's change step runs once below, after every control is filled.
    QSignalBlocker block(memoSaveFileName);
    memoSaveFileName->setPlainText(name.trimmed().isEmpty() ? QString("image") : name);
  }
  // Only the stored text "1" checks a box. Each setChecked and setText here already runs
  // UpdateFileNamePreview through its signal; the final call below settles the preview.
  cbSaveUseDateTime->setChecked(params.Value("SaveUseDateTime") == "1");
  cbSaveUseNumberPagesValuesFileName->setChecked(params.Value("SaveUseNumberPages") == "1");
  edtSavePages->setText(params.Value("SavePagesCaption"));

  // The folder memo is tidied here whether or not its change handler ran; the name memo's handler
  // then tidies that memo and builds the final preview with every control filled.
  TidyMemo(memoSaveSelectFolder);
  memoSaveFileNameChange();
}

void TfrmSaveAs::GoLocalize() {
  setWindowTitle(UiText("frmSaveAssembly"));
  gbSaveMode->setTitle(UiText("gbSaveMode"));
  rbt0->setText(UiText("rbt1"));
  rbt1->setText(UiText("rbt0"));
  btnSaveOk->setText(UiText("btnSaveOk"));
  btnSaveCancel->setText(UiText("btnSaveCancel"));
  cbSaveUseDateTime->setText(UiText("cbSaveUseDateTime"));
  cbSaveUseNumberPagesValuesFileName->setText(UiText("cbSaveUseNumberPagesValuesFileName"));

  // Refilling the list moves its selection; that is no choice of the user.
  TGuardRaised guard(FWorkValue, TGuardRaised::Restore);
  cbJpgQuality->clear();
  for (const char* key : kQualityKeys) cbJpgQuality->addItem(UiText(key));
  // The stored quality is an index into kQualityKeys: 2 selects the entry of "qualGood".
  cbJpgQuality->setCurrentIndex(FWorkValue->AssemblyParams->PdfJpegQuality);
}

void TfrmSaveAs::TidyMemo(QPlainTextEdit* memo) {
  const QString text = memo->toPlainText();
  if (text.contains('\n') || text.contains('\r')) {
    // While FTidying is set, the two change handlers and the resize filter return at once.
    FTidying = true;
    QTextCursor cursor = memo->textCursor();
    const int position = cursor.position();
    // The caret moves back by the breaks before it: in "ab\ncd" with the caret at 5, one break
    // precedes it, so it lands at 4, the end of "abcd".
    const int removedBefore =
        int(text.left(position).count('\n') + text.left(position).count('\r'));
    QString flat = text;
    flat.remove('\r').remove('\n');
    {
      // Blocked so this rewrite fires no second change handler; the caller goes on with the flat
      // text.
      QSignalBlocker block(memo);
      memo->setPlainText(flat);
    }
    cursor = memo->textCursor();
    cursor.setPosition(std::min(int(flat.size()), position - removedBefore));
    memo->setTextCursor(cursor);
    FTidying = false;
  }
  // The height is the wrapped text plus the document margin on both sides plus an allowance of 1
  // below a width of 10, else 4: text 40 high with margin 4 gives 40 + 4 + 8 = 52.
  const int margin = memo->width() < 10 ? 1 : 4;
  memo->setFixedHeight(DrawnTextHeight(memo) + margin +
                       int(2 * memo->document()->documentMargin()));
}

// Each edit of the name, typed or set by code, removes line breaks such as a typed Enter, refits
// the height and rebuilds the preview.
void TfrmSaveAs::memoSaveFileNameChange() {
  if (FTidying) return;
  TidyMemo(memoSaveFileName);
  UpdateFileNamePreview();
}

void TfrmSaveAs::memoSaveSelectFolderChange() {
  if (FTidying) return;
  TidyMemo(memoSaveSelectFolder);
  UpdateFileNamePreview();
}

void TfrmSaveAs::cbSaveUseDateTimeClick() {
  UpdateFileNamePreview();
}
void TfrmSaveAs::cbSaveUseNumberPagesValuesFileNameClick() {
  UpdateFileNamePreview();
}
void TfrmSaveAs::edtSavePagesChange() {
  UpdateFileNamePreview();
}

void TfrmSaveAs::rbt0Change() {
  // Only rbt0's handler stores OneFile: changing the choice toggles both buttons, so this one
  // signal sees every change.
  FWorkValue->OneFile = rbt0->isChecked() ? 1 : 0;
  UpdateFileNamePreview();
}

void TfrmSaveAs::rbt1Change() {
  UpdateFileNamePreview();
}

// Collects the name parts from the controls and lets FirstFileName build the first file's name. It
// stores that name in FPreviewName and SaveFileName before the label and the existing-file check
// use it.
void TfrmSaveAs::UpdateFileNamePreview() {
  TFileNameChoice choice;
  choice.BaseName = memoSaveFileName->toPlainText();
  choice.UseDateTime = cbSaveUseDateTime->isChecked();
  choice.UseNumberPages = cbSaveUseNumberPagesValuesFileName->isChecked();
  choice.PagesCaption = edtSavePages->text();
  choice.OneFile = rbt0->isChecked();
  FPreviewName = FirstFileName(*FWorkValue, choice);
  FWorkValue->SaveFileName = FPreviewName;
  // The label shows ShortenedPreview's form; PreviewFileName keeps the full name.
  lbSavePreviewFileName->setText(ShortenedPreview(FPreviewName));
  ShowFileExists(memoSaveSelectFolder->toPlainText());
}

void TfrmSaveAs::ShowFileExists(const QString& folder) {
  QString path;
  try {
    path = OutputFilePath(folder, FPreviewName);
  } catch (const EOutputNameError&) {
    path.clear();  // a name no file of the folder can have
  }
  const QFileInfo info(path);
  // An empty folder, an unbuildable name or a path naming a folder rather than a file hides the
  // warning.
  const bool exists = !folder.isEmpty() && !path.isEmpty() && info.exists() && info.isFile();
  // The link's folder is the path up to and including its last "/": "/data/out/image.tif" gives
  // "/data/out/". While no file exists, the folder found last stays stored.
  if (exists) FExistingFolder = path.left(path.lastIndexOf('/') + 1);
  pnlFileExists->setVisible(exists);
}

void TfrmSaveAs::cbJpgQualityChange() {
  // Index changes while the guard is raised come from code, not from the user, and are not stored.
  if (FWorkValue->Guard) return;
  FWorkValue->AssemblyParams->PdfJpegQuality = cbJpgQuality->currentIndex();
}

void TfrmSaveAs::StepBaseName(const QString& direction) {
  // NameCounter steps the name in the given direction; setPlainText then runs
  // memoSaveFileNameChange, which rebuilds the preview.
  memoSaveFileName->setPlainText(NameCounter(memoSaveFileName->toPlainText(), direction));
}

void TfrmSaveAs::SpeedButton1Click() {
  StepBaseName("dec");
}
void TfrmSaveAs::SpeedButton4Click() {
  StepBaseName("inc");
}

void TfrmSaveAs::SpeedButton3Click() {
  // The chooser starts at the memo's folder and has no title; an empty answer leaves the folder as
  // it was.
  const QString chosen = ChooseFolder(this, QString(), memoSaveSelectFolder->toPlainText());
  if (chosen.isEmpty()) return;
  // A "/" is appended when missing, so a chosen folder always ends with one before OutputFilePath
  // joins the name to it.
  memoSaveSelectFolder->setPlainText(chosen.endsWith('/') ? chosen : chosen + "/");
}

void TfrmSaveAs::memoSaveSelectFolderClick() {
  SpeedButton3Click();
}

void TfrmSaveAs::lbSaveMessageFileExistsClick() {
  // Nothing opens until ShowFileExists has found an existing file.
  if (FExistingFolder.isEmpty()) return;
  Dialogs()->OpenUrl(QUrl::fromLocalFile(FExistingFolder));
}

bool TfrmSaveAs::eventFilter(QObject* watched, QEvent* event) {
  // The text wraps anew at the width it is drawn in: the viewport's, which the memo sets only
  // after its own resize.
  if (event->type() == QEvent::Resize && !FTidying) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    // Only a width change rewraps: TidyMemo's setFixedHeight changes the height alone, so it
    // cannot start another round.
    if (resize->size().width() != resize->oldSize().width()) {
      for (QPlainTextEdit* memo : {memoSaveSelectFolder, memoSaveFileName})
        if (watched == memo->viewport()) RunGuarded([this, memo] { TidyMemo(memo); });
    }
  }
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == memoSaveSelectFolder->viewport()) {
      RunGuarded([this] { memoSaveSelectFolderClick(); });
      return true;
    }
    if (watched == lbSaveMessageFileExists) {
      RunGuarded([this] { lbSaveMessageFileExistsClick(); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Stores the five keys as shown, the check boxes as "1" or "0", which FormCreate reads back the
// next time; OneFile is set again from the choice.
void TfrmSaveAs::SaveDialogSettings() {
  TSettingsList& params = *FWorkValue->Params;
  params.SetValue("SaveCurFolder", memoSaveSelectFolder->toPlainText());
  params.SetValue("SaveCurNameFile", memoSaveFileName->toPlainText());
  params.SetValue("SaveUseDateTime", cbSaveUseDateTime->isChecked() ? "1" : "0");
  params.SetValue("SaveUseNumberPages",
                  cbSaveUseNumberPagesValuesFileName->isChecked() ? "1" : "0");
  params.SetValue("SavePagesCaption", edtSavePages->text());
  FWorkValue->OneFile = rbt0->isChecked() ? 1 : 0;
}

void TfrmSaveAs::btnSaveOkClick() {
  // Checks the folder first, then the name: one message at a time, and the dialog stays open until
  // both are given.
  if (memoSaveSelectFolder->toPlainText().isEmpty()) {
    ShowMessage(UiText("msgFolderEmpty"));
    return;
  }
  if (memoSaveFileName->toPlainText().isEmpty()) {
    ShowMessage(UiText("msgDocNameEmpty"));
    return;
  }
  // Settings are written only on a successful OK.
  SaveDialogSettings();
  done(mrOk);
}

void TfrmSaveAs::btnSaveCancelClick() {
  FWorkValue->ExportPdf = 0;
  FWorkValue->ExportRtf = 0;
  done(mrCancel);
}

void TfrmSaveAs::reject() {
  done(mrCancel);
}

TModalResult ExecuteSaveAs(TmdSkaloWorkValue* wv, QWidget* parent) {
  TfrmSaveAs dialog(wv, parent);
  // The dialog lives on the stack and is freed on return; any result other than mrCancel is
  // answered as mrOk.
  return dialog.exec() == mrCancel ? mrCancel : mrOk;
}
