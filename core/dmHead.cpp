/*
 * Builds the global data module: the toolbar actions, page and assembly tables, image lists, open
 * dialog and zoom menu, and routes each action to the work value's installed operations or to a
 * modal dialog. Each action handler is wrapped by Guarded. DataModuleCreate makes the work value
 * and DataModuleDestroy saves the settings and deletes it; the destructor calls DataModuleDestroy
 * before freeing the rest. EditPagesDetached lets code edit mdImages with the data source cut off
 * and the guard raised, then puts back the current record and the shown data set.
 */
#include "dmHead.h"

#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <optional>

#include "uApplication.h"
#include "uCommands.h"
#include "uDialogs.h"
#include "uDictionary.h"

TDataModHead* DataModHead = nullptr;

namespace {
// The index matches the popSize item. Index 2 is 50, the item checked at start, which matches
// SetScale(50) in DataModuleCreate.
const int ZoomSteps[] = {10, 25, 50, 75, 100, 200, 400};

// Runs the assembly in OCR mode `mode`; a run that declines (no page ticked) leaves the mode of
// the result on hand, so that Save, PDF and RTF go on acting on that result. True for a run.
bool BuildAssemblyInMode(TmdSkaloWorkValue* wv, uint8_t mode) {
  // The mode is restored only when the run declines. Example: a result was made in mode 1 and Edit
  // is pressed with no page ticked, so OcrMode goes back to 1, Save still writes the OCR text, and
  // PDF stays refused.
  const uint8_t kept = wv->OcrMode;
  wv->OcrMode = mode;
  // BuildAssembly also answers false when no operation is installed.
  if (wv->BuildAssembly()) return true;
  wv->OcrMode = kept;
  return false;
}
}  // namespace

int TImageList::Add(const QImage& image) {
  FImages.append(image);
  // The answer is the new image's index; the first Add gives 0.
  return Count() - 1;
}

void TImageList::Replace(int index, const QImage& image) {
  // An index out of range is ignored.
  if (index >= 0 && index < Count()) FImages[index] = image;
}

bool TOpenDialog::Execute(QWidget* parent) {
  QString dir = InitialDir;
  // With a FileName set, the dialog starts at that file inside InitialDir.
  if (!FileName.isEmpty()) dir = QDir(dir).filePath(FileName);
  Files = Dialogs()->GetOpenFileNames(parent, Title, dir, FilterString());
  // The first chosen file is remembered, so the next dialog starts there.
  if (!Files.isEmpty()) FileName = Files.first();
  return !Files.isEmpty();
}

TDataModHead::TDataModHead() {
  setObjectName("DataModHead");
  // The global is set here and cleared in the destructor only while it still points at this
  // object.
  DataModHead = this;

  auto action = [this](const char* name, const char* caption, QStyle::StandardPixmap icon,
                       void (TDataModHead::*handler)()) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(name);
    // SP_CustomBase marks "no icon"; only actionOption uses it.
    if (icon != QStyle::SP_CustomBase) a->setIcon(QApplication::style()->standardIcon(icon));
    connect(a, &QAction::triggered, this, Guarded(this, handler));
    return a;
  };
  acnOpen = action("acnOpen", "Open", QStyle::SP_DialogOpenButton, &TDataModHead::acnOpenExecute);
  acnClear = action("acnClear", "Clear", QStyle::SP_TrashIcon, &TDataModHead::acnClearExecute);
  acnScaner =
      action("acnScaner", "Scaner", QStyle::SP_ComputerIcon, &TDataModHead::acnScanerExecute);
  acnToFasten = action("acnToFasten", "Edit", QStyle::SP_FileDialogContentsView,
                       &TDataModHead::acnToFastenExecute);
  acnRecog = action("acnRecog", "Recognize", QStyle::SP_FileDialogDetailedView,
                    &TDataModHead::acnRecogExecute);
  acnSave = action("acnSave", "Save", QStyle::SP_DialogSaveButton, &TDataModHead::acnSaveExecute);
  acnPDF = action("acnPDF", "PDF", QStyle::SP_FileIcon, &TDataModHead::acnPDFExecute);
  acnMSWord = action("acnMSWord", "RTF", QStyle::SP_FileLinkIcon, &TDataModHead::acnMSWordExecute);
  actionOption =
      action("actionOption", "Option", QStyle::SP_CustomBase, &TDataModHead::actionOptionExecute);

  mdImages = new TImagesTable("mdImages");
  mdAssembly = new TAssemblyTable("mdAssembly");
  dsImages = new TDataSource;
  imgLST = new TImageList(170, 170);
  imgAssembly = new TImageList(170, 170);

  od = new TOpenDialog;
  od->Filters = {
      "BMP;JPEG;JPG;PNG;TIFF;PDF (*.bmp *.BMP *.jpeg *.JPEG *.jpg *.JPG *.png *.PNG *.tiff "
      "*.TIFF *tif *TIF *.pdf *.PDF)",
      "JPEG (*.JPEG; *.JPG) (*.JPEG *.JPG *.jpeg *.jpg)",
      "PNG (*.PNG) (*.PNG *.png)",
      "TIFF (*.TIF;*.TIFF) (*.TIF *.TIFF *.tif *.tiff)",
      "BMP (*.BMP) (*.BMP *.bmp)",
      "PDF (*.PDF) (*.pdf)",
  };

  popSize = new QMenu;
  popSize->setObjectName("popSize");
  for (int i = 0; i < int(std::size(ZoomSteps)); ++i) {
    QAction* item = popSize->addAction(QString("%1%").arg(ZoomSteps[i]));
    item->setCheckable(true);
    // i is captured by value, so each item sets its own zoom and then leaves only itself checked.
    connect(item, &QAction::triggered, this, Guarded([this, i] {
              WorkValue->SetScale(ZoomSteps[i]);
              CheckZoomMenuItem(i);
            }));
  }
  // Item 2 is 50%, the scale DataModuleCreate sets.
  popSize->actions().at(2)->setChecked(true);
}

TDataModHead::~TDataModHead() {
  // The work value is saved and deleted while mdImages, which its page accessors read, still
  // exists.
  DataModuleDestroy();
  delete popSize;
  delete od;
  delete imgAssembly;
  delete imgLST;
  delete dsImages;
  delete mdAssembly;
  delete mdImages;
  if (DataModHead == this) DataModHead = nullptr;
}

void TDataModHead::DataModuleCreate() {
  // WorkValue stays null until this call, so the action handlers rely on it having run.
  WorkValue = new TmdSkaloWorkValue;
  WorkValue->ProductName = "Skalodesk";
  WorkValue->SetScale(50);
  WorkValue->PdfRasterDpi = 150;
}

void TDataModHead::DataModuleDestroy() {
  if (!WorkValue) return;
  TmdSkaloWorkValue* wv = WorkValue;
  // WorkValue is cleared before saving, so a second call does nothing and code reached through the
  // error dialog finds no work value.
  WorkValue = nullptr;
  const bool saved = wv->SaveParams();
  const QString path = wv->ParamsPath();
  // This is the same condition on which SaveParams skips the file. With an unreadable params.ini,
  // saved is false and hadConfig is false, so no message appears.
  const bool hadConfig = !wv->ConfigDir.isEmpty() && wv->ParamsReadable;
  delete wv;
  // The path was copied before the delete, because wv is gone by now.
  if (!saved && hadConfig) Dialogs()->ShowError(UiTextOrBuiltIn("msgSettingsNotSaved").arg(path));
}

int TDataModHead::ZoomOfItem(int n) {
  // There is no range check: n must lie in 0..6.
  return ZoomSteps[n];
}

QIcon TDataModHead::OptionIcon(int index) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QColor source(150, 150, 150), edited(70, 130, 210);
  const QRect page(2, 1, 12, 14);
  const QRect left(2, 1, 6, 14), right(8, 1, 6, 14);
  // Index 5 draws a grey page, 10 a blue page, 4 a blue left and grey right half, 3 the reverse,
  // and 2 a white page with a blue block. Any other index draws two overlapping outlined squares.
  switch (index) {
    case 5:
      p.fillRect(page, source);
      break;
    case 10:
      p.fillRect(page, edited);
      break;
    case 4:
    case 3:
      p.fillRect(left, index == 4 ? edited : source);
      p.fillRect(right, index == 4 ? source : edited);
      break;
    case 2:
      p.fillRect(page, Qt::white);
      p.fillRect(QRect(5, 4, 6, 8), edited);
      break;
    default:
      p.setPen(edited);
      p.drawRect(QRect(1, 1, 9, 9));
      p.drawRect(QRect(5, 5, 9, 9));
      break;
  }
  p.setPen(Qt::black);
  // Every index but 1 also gets a page outline, so index 1 shows only the squares.
  if (index != 1) p.drawRect(page.adjusted(0, 0, -1, -1));
  return QIcon(pixmap);
}

QToolButton* TDataModHead::AddOptionButton(QToolBar* bar, const char* name, int icon) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setIcon(OptionIcon(icon));
  b->setAutoRaise(true);
  bar->addWidget(b);
  return b;
}

void TSplitModeButtons::AddSplitModeButtons(QToolBar* bar,
                                            const std::function<void(uint8_t)>& splitMode,
                                            const std::function<void()>& showOnlyImage) {
  auto add = [bar](const char* name, int icon) {
    QToolButton* b = TDataModHead::AddOptionButton(bar, name, icon);
    b->setToolTip(PlainToolTip(UiText(name)));  // each button's key is its name
    return b;
  };
  // Button is a reference to the member, so the loop fills btnSource, btnSource21, btnSource12 and
  // btnNewSource. Each button passes its mode, 1 to 4, to splitMode.
  const struct {
    QToolButton*& Button;
    const char* Name;
    int Icon;
    uint8_t Mode;
  } modes[] = {{btnSource, "btnSource", 5, 1},
               {btnSource21, "btnSource21", 4, 2},
               {btnSource12, "btnSource12", 3, 3},
               {btnNewSource, "btnNewSource", 10, 4}};
  for (const auto& m : modes) {
    m.Button = add(m.Name, m.Icon);
    QObject::connect(m.Button, &QToolButton::clicked, m.Button,
                     Guarded([splitMode, mode = m.Mode] { splitMode(mode); }));
  }
  bar->addSeparator();
  tbShowOnlyImage = add("tbShowOnlyImage", 2);
  tbShowOnlyImage->setCheckable(true);
  QObject::connect(tbShowOnlyImage, &QToolButton::clicked, tbShowOnlyImage,
                   Guarded([showOnlyImage] { showOnlyImage(); }));
}

void TDataModHead::CheckZoomMenuItem(int n) {
  const QList<QAction*> items = popSize->actions();
  for (QAction* item : items) item->setChecked(false);
  // An n out of range leaves every item unchecked.
  if (n >= 0 && n < items.size()) items[n]->setChecked(true);
}

QList<QAction*> TDataModHead::Actions() const {
  return {acnOpen, acnClear, acnScaner, acnToFasten, acnRecog,
          acnSave, acnPDF,   acnMSWord, actionOption};
}

int TDataModHead::RunModalDialog(const std::function<QDialog*()>& create, const QString& formName) {
  if (!create) return QDialog::Rejected;  // the dialog's subsystem is not part of this build
  QDialog* dialog = create();
  if (!dialog) return QDialog::Rejected;
  // The dialog is registered so that FindComponent can find it under formName below.
  if (Application) Application->AddComponent(dialog);
  int result = QDialog::Rejected;
  try {
    result = dialog->exec();
  } catch (...) {
    // On an exception the dialog is freed and the exception passes on.
    if (Application)
      Application->FreeComponent(dialog);
    else
      delete dialog;
    throw;
  }
  QObject* found = Application ? Application->FindComponent(formName) : nullptr;
  // If a component named formName is found, that component is freed; otherwise the dialog itself
  // is freed.
  if (Application)
    Application->FreeComponent(found ? found : dialog);
  else
    delete dialog;
  return result;
}

void TDataModHead::acnOpenExecute() {
  // Open always starts with no folder and no file chosen.
  od->InitialDir.clear();
  od->FileName.clear();
  WorkValue->LoadImages(1);
}

void TDataModHead::acnClearExecute() {
  WorkValue->ClearWorkspace();
}

void TDataModHead::acnScanerExecute() {
  RunModalDialog(CreateScanDialog, "frmScan");
}

void TDataModHead::acnToFastenExecute() {
  Broadcast<TAssemblyOptionAssemblyShow>();
  BuildAssemblyInMode(WorkValue, 0);
}

void TDataModHead::acnRecogExecute() {
  Broadcast<TAssemblyOptionOCRShow>();
  // OCR runs only with a language chosen; otherwise a message asks for one.
  if (!WorkValue->OcrLanguage.isEmpty()) {
    BuildAssemblyInMode(WorkValue, 1);
  } else {
    ShowMessage(UiText("msgOCRChoiceLang"));
  }
}

void TDataModHead::acnSaveExecute() {
  // Save needs an active assembly with at least one record.
  if (!mdAssembly->Active() || mdAssembly->RecordCount() == 0) return;
  WorkValue->ExportPdf = 0;
  if (WorkValue->OcrMode == 1) WorkValue->SaveOcrText();
  const QString ext = WorkValue->AssemblyParams->FileExt.toUpper();
  // The extension is compared without regard to case: "jpg" saves image files and "tiff" saves
  // TIFF files. Any other value, such as "TIF" or an empty one, saves no image files.
  if (ext == "JPEG" || ext == "JPG" || ext == "BMP" || ext == "PNG")
    WorkValue->SaveImageFiles();
  else if (ext == "TIFF")
    WorkValue->SaveTiffFiles();
}

void TDataModHead::acnPDFExecute() {
  // PDF and RTF are refused for an OCR result. The ExportPdf and ExportRtf flags tell
  // ExportDocument which format to produce.
  if (!mdAssembly->Active() || mdAssembly->RecordCount() == 0 || WorkValue->OcrMode == 1) return;
  WorkValue->ExportPdf = 1;
  WorkValue->ExportRtf = 0;
  WorkValue->ExportDocument();
}

void TDataModHead::acnMSWordExecute() {
  if (!mdAssembly->Active() || mdAssembly->RecordCount() == 0 || WorkValue->OcrMode == 1) return;
  WorkValue->ExportPdf = 0;
  WorkValue->ExportRtf = 1;
  WorkValue->ExportDocument();
}

void TDataModHead::actionOptionExecute() {
  RunModalDialog(CreateOptionsDialog, "frmOptions");
}

void EditPagesDetached(const std::function<void(TImagesTable&)>& edit) {
  // DataModHead must exist when this is called.
  TDataModHead* head = DataModHead;
  TImagesTable* pages = head->mdImages;
  TDataSource* ds = head->dsImages;
  TDataSet* shown = ds->DataSet;
  std::optional<int> current;
  // The id of the current record is kept so restore can find that record again after the edit has
  // moved the table.
  if (pages->RecordCount() > 0) current = pages->Cur().id;
  // Cancel drops any edit not posted. The data source gets back the data set it showed, or
  // mdImages if it showed none.
  auto restore = [&] {
    pages->Cancel();
    if (current) pages->LocateId(*current);
    pages->EnableControls();
    ds->DataSet = shown ? shown : pages;
  };
  // Detaching the data source keeps controls from following record moves during the edit.
  ds->DataSet = nullptr;
  const TGuardRaised guard(head->WorkValue);  // lowered after the data source is given back
  pages->DisableControls();
  try {
    edit(*pages);
  } catch (...) {
    // On an exception the table is put back the same way before the exception passes on.
    restore();
    throw;
  }
  restore();
}
