/*
 * Builds the centre viewer and the module that drives it. The form stacks three pages (result
 * image, page image, OCR text) above a footer toolbar. The module docks the form, puts a page view
 * and a result view into their panels, and fills them from the head data module's tables and work
 * values. Commands redraw or rotate the page on show. Each move of the crop frame is written back
 * to the current page record. SetAllCrop copies one record's frame to the others.
 */
#include "imageviewerf.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

#include "ImageContaner.h"
#include "dmHead.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uDictionary.h"

std::function<QDialog*()> CreateSetCropForAllDialog;
// Set by DataModuleCreate and cleared only by the destructor of the module it points to.
TImageViewerAppModule* ImageViewerAppModule = nullptr;

namespace {

// A panel that holds one client-aligned control.
QWidget* Panel(const char* name, QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return panel;
}

// The position in UTF-16 units of the code point with this index (the text's end beyond it).
int Utf16Index(const QString& text, int codePoints) {
  // Steps over code points, counting a high surrogate with a following unit as two. For "a😀b",
  // index 2 gives 3 and index 9 gives the text's size.
  int i = 0;
  for (int n = 0; n < codePoints && i < text.size(); ++n)
    i += (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
  return i;
}

}  // namespace

// ---- the form ---------------------------------------------------------------------------------

TfrmImageViewer::TfrmImageViewer(QWidget* parent) : QWidget(parent) {
  setObjectName("frmImageViewer");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  pcIMG = new QStackedWidget(this);  // a page control without tabs
  pcIMG->setObjectName("pcIMG");
  // Pages are added in order, so the assembly page is index 0, the viewer 1 and OCR 2.
  auto page = [this](const char* name) {
    auto* p = Panel(name, pcIMG);
    pcIMG->addWidget(p);
    return p;
  };
  tsIMGAssembly = page("tsIMGAssembly");
  pnlCentrImgAssembly = Panel("pnlCentrImgAssembly", tsIMGAssembly);
  tsIMGAssembly->layout()->addWidget(pnlCentrImgAssembly);
  tsIMGViewer = page("tsIMGViewer");
  pnlCentrImgViewer = Panel("pnlCentrImgViewer", tsIMGViewer);
  tsIMGViewer->layout()->addWidget(pnlCentrImgViewer);
  tsOCRViewer = page("tsOCRViewer");
  Memo1 = new QPlainTextEdit(tsOCRViewer);
  Memo1->setObjectName("Memo1");
  Memo1->setFrameStyle(QFrame::NoFrame);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tsOCRViewer->layout()->addWidget(Memo1);
  // Shown before the currentChanged connection exists, so this switch does not reach pcIMGChange.
  pcIMG->setCurrentWidget(tsOCRViewer);
  connect(pcIMG, &QStackedWidget::currentChanged, this, Guarded([this] { pcIMGChange(); }));
  layout->addWidget(pcIMG, 1);

  pnlFooterImgViewer = new QWidget(this);
  pnlFooterImgViewer->setObjectName("pnlFooterImgViewer");
  pnlFooterImgViewer->setFixedHeight(24);
  auto* footer = new QHBoxLayout(pnlFooterImgViewer);
  footer->setContentsMargins(0, 0, 0, 0);
  ToolBar1 = new QToolBar(pnlFooterImgViewer);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setIconSize(QSize(16, 16));
  footer->addWidget(ToolBar1);
  layout->addWidget(pnlFooterImgViewer);

  // The mode callback only acts while the page viewer tab is current. The show-only-image callback
  // acts on any tab.
  AddSplitModeButtons(
      ToolBar1, [this](uint8_t mode) { SetSplitMode(mode); }, [this] { tbShowOnlyImageClick(); });
  btnSetCropForAll = TDataModHead::AddOptionButton(ToolBar1, "btnSetCropForAll", 1);
  connect(btnSetCropForAll, &QToolButton::clicked, this,
          Guarded(this, &TfrmImageViewer::btnSetCropForAllClick));
  // Runs last because it needs btnSetCropForAll to exist for its tooltip.
  FormCreate();
}

void TfrmImageViewer::FormCreate() {
  btnSetCropForAll->setToolTip(PlainToolTip(UiText("frmSetCropforAllCaption")));
}

TViewImageContaner* TfrmImageViewer::PageView() const {
  // Returns null until DataModuleCreate adds the module's page view to this panel.
  return pnlCentrImgViewer->findChild<TViewImageContaner*>(QString(), Qt::FindDirectChildrenOnly);
}

void TfrmImageViewer::SetSplitMode(uint8_t Mode) {
  TViewImageContaner* view = PageView();
  if (pcIMG->currentWidget() != tsIMGViewer || !view) return;
  view->SplitMode = Mode;
  view->RefreshView();
}

void TfrmImageViewer::tbShowOnlyImageClick() {
  TViewImageContaner* view = PageView();
  if (!view) return;
  view->SetShowOnlyImage(tbShowOnlyImage->isChecked());
  view->RefreshView();
}

void TfrmImageViewer::btnSetCropForAllClick() {
  TDataModHead* head = DataModHead;
  // Does nothing without a head module or without page records.
  if (!head || head->mdImages->RecordCount() == 0) return;
  // The dialog starts from mode 1. Whatever value is in CropForAllMode after it closes is the
  // value passed to SetAllCrop.
  head->WorkValue->CropForAllMode = 1;
  if (!CreateSetCropForAllDialog) return;
  QDialog* dialog = CreateSetCropForAllDialog();
  if (!dialog) return;
  if (Application) Application->AddComponent(dialog);
  const int result = dialog->exec();
  // A dialog still registered under that name is freed through Application. Otherwise it is
  // deleted here.
  QObject* found = Application ? Application->FindComponent("frmSetCropForAll") : nullptr;
  if (found)
    Application->FreeComponent(found);
  else
    delete dialog;
  // The crop is copied only when the dialog is accepted.
  if (result == QDialog::Accepted) SetAllCrop(head->WorkValue->CropForAllMode);
}

void TfrmImageViewer::SetAllCrop(uint8_t Mode) {
  TImagesTable* pages = DataModHead->mdImages;
  if (pages->RecordCount() == 0) return;
  const TImageRecord& current = pages->Cur();
  // The corners are read before the loop, because First/Next move the cursor off the current
  // record.
  const double x0 = current.pos_x, y0 = current.pos_y, x1 = current.pos1_x, y1 = current.pos1_y;
  EditPagesDetached([&](TImagesTable& t) {
    // Any other mode writes nothing. Mode 1 skips records whose BorderChange is set. Every record
    // written gets BorderChange, so the frames set here count as set by the user.
    if (Mode == 1 || Mode == 2) {
      for (t.First(); !t.Eof(); t.Next()) {
        if (Mode == 1 && t.Cur().BorderChange) continue;
        t.Edit();
        TImageRecord& r = t.Buf();
        r.pos_x = x0;
        r.pos_y = y0;
        r.pos1_x = x1;
        r.pos1_y = y1;
        r.BorderChange = true;
        t.Post();
      }
    }
  });
}

// ---- the module -------------------------------------------------------------------------------

TImageViewerAppModule::~TImageViewerAppModule() {
  // Cleared only if the global still points here.
  if (ImageViewerAppModule == this) ImageViewerAppModule = nullptr;
}

void TImageViewerAppModule::DataModuleCreate() {
  TAppModule::DataModuleCreate();
  ImageViewerAppModule = this;
  ViewerForm = new TfrmImageViewer;
  // Docks the form into the head's centre panel, or with no panel when there is no head.
  DockForm(ViewerForm, DataModHead ? DataModHead->PanelCentre.data() : nullptr);

  PageView = new TViewImageContaner(ViewerForm->pnlCentrImgViewer);
  PageView->setObjectName("PageView");
  ViewerForm->pnlCentrImgViewer->layout()->addWidget(PageView);
  PageView->WatermarkOn = false;
  PageView->SetCropMode(false);
  PageView->SetBorderStyle(TBorderStyle::bsNone);
  // The page view's margin starts as the work value's FieldCrop.
  if (DataModHead) PageView->Margin = DataModHead->WorkValue->FieldCrop;

  AssemblyView = new TViewAssemblyImageContaner(ViewerForm->pnlCentrImgAssembly);
  AssemblyView->setObjectName("AssemblyView");
  ViewerForm->pnlCentrImgAssembly->layout()->addWidget(AssemblyView);
  AssemblyView->ShowBorder = true;
  AssemblyView->SetBorderStyle(TBorderStyle::bsNone);
  AssemblyView->show();

  // Every move of a crop vertex stores the frame at once. Right-clicks are ignored.
  PageView->OnChangePosVertex = [this](QObject*, int32_t) { StoreCropFrame(); };
  PageView->OnRClickMouse = [](QObject*, int32_t) {};
}

void TImageViewerAppModule::HandleCommand(TCustomCommand* cmd) {
  if (IsCommand<TImageViewer_ShowCurImage>(cmd)) {
    ShowCurrentImage();
  } else if (const auto* rotate = dynamic_cast<const TImageViewer_Rotate*>(cmd)) {
    RotateCurrent(rotate->Angle);
  }
}

void TImageViewerAppModule::ShowCurrentImage() {
  TDataModHead* head = DataModHead;
  if (!head || !PageView) return;
  TImagesTable* pages = head->mdImages;
  TAssemblyTable* results = head->mdAssembly;
  TmdSkaloWorkValue* wv = head->WorkValue;
  // With an inactive pages table both views are left as they are.
  if (!pages->Active()) return;
  // With no pages, both views are cleared and the viewer tab is shown.
  if (pages->RecordCount() == 0) {
    PageView->ShowHandles = false;
    PageView->SetCropMode(false);
    PageView->ShowBorder = false;
    PageView->ClearView();
    AssemblyView->ShowHandles = false;
    AssemblyView->ShowBorder = false;
    AssemblyView->ClearAssemblyView();
    ViewerForm->pcIMG->setCurrentWidget(ViewerForm->tsIMGViewer);
    return;
  }
  // When the images data source is bound to the results table, the OCR text or a result page is
  // shown instead of the page.
  if (head->dsImages->DataSet == results) {
    const bool hasResult = results->RecordCount() > 0;
    if (wv->OcrMode == 1) {
      ViewerForm->pcIMG->setCurrentWidget(ViewerForm->tsOCRViewer);
      QString text;
      // Each OCR line gets a trailing newline, so offsets count those newlines too.
      for (const QString& line : wv->OcrText) text += line + '\n';
      QPlainTextEdit* memo = ViewerForm->Memo1;
      memo->clear();
      memo->setPlainText(text);
      // The offsets are in code points and are mapped to UTF-16 positions, so a selection never
      // splits a surrogate pair. With ocr_start 5 and ocr_end 3 the selection covers code points 5
      // to 8. Without a result the cursor sits at 0 with nothing selected.
      const int start = hasResult ? results->Cur().ocr_start : 0;
      const int length = hasResult ? results->Cur().ocr_end : 0;
      QTextCursor cursor = memo->textCursor();
      cursor.setPosition(Utf16Index(text, start));
      cursor.setPosition(Utf16Index(text, start + length), QTextCursor::KeepAnchor);
      memo->setTextCursor(cursor);
      memo->setFocus();
      return;
    }
    ViewerForm->pcIMG->setCurrentWidget(ViewerForm->tsIMGAssembly);
    AssemblyView->ShowBorder = hasResult;
    AssemblyView->ShowHandles = false;
    // Without a result only the directory is given as the file name.
    AssemblyView->FileName = wv->AssemblyDir + (hasResult ? results->Cur().name_img : QString());
    AssemblyView->SetZoom(wv->Zoom);
    AssemblyView->LoadAssembledFile();
    return;
  }
  PageView->SetCropMode(true);
  PageView->ShowBorder = true;
  ViewerForm->pcIMG->setCurrentWidget(ViewerForm->tsIMGViewer);
  // The margin is zeroed only for this drawing when the record's no_otstup is set, then restored
  // after SetImage.
  const int32_t margin = PageView->Margin;
  if (pages->Cur().no_otstup) PageView->Margin = 0;
  const TMMPoint pos = wv->GetPos(), pos1 = wv->GetPos1();
  PageView->CropRect = {pos.X, pos.Y, pos1.X, pos1.Y};
  PageView->Brightness = wv->GetBrightness();
  PageView->Contrast = wv->GetContrast();
  PageView->Rotation = wv->GetRotate();
  PageView->FileName = wv->GetImagePath();
  PageView->PageIndex = wv->GetMultiIndex();
  PageView->SetZoom(wv->Zoom);
  PageView->WatermarkOn = wv->WmUse;
  PageView->MarkColor = wv->WmColor;
  PageView->MarkKind = wv->WmKind;
  PageView->MarkSize = wv->WmSize;
  PageView->Transparency = wv->WmTransparent;
  // SetImage comes after every property it may draw with has been set.
  PageView->SetImage(wv->GetImgWidth(), wv->GetImgHeight(), wv->GetImgDpi());
  PageView->Margin = margin;
}

void TImageViewerAppModule::RotateCurrent(int32_t Angle) {
  if (!PageView) return;
  // An angle of 90 turns left. Any other angle turns right.
  if (Angle == 90)
    PageView->RotateLeft();
  else
    PageView->RotateRight();
  // The rotated frame is stored straight away, as after a vertex move.
  StoreCropFrame();
}

void TImageViewerAppModule::StoreCropFrame() {
  // Does nothing without a crop object, a head module or page records.
  if (!PageView || !PageView->CurrentObject || !DataModHead) return;
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  if (DataModHead->mdImages->RecordCount() == 0) return;
  TMMPoint topLeft, bottomRight;
  // Corners 0 and 2 become the stored top-left and bottom-right.
  PageView->CurrentObject->GetCorner(0, topLeft);
  PageView->CurrentObject->GetCorner(2, bottomRight);
  wv->SetPos(topLeft);
  wv->SetPos1(bottomRight);
  wv->SetNoOtstup(true);
  // Marking the record means SetAllCrop's mode 1 leaves this page's frame alone.
  EditPagesDetached([](TImagesTable& t) {
    t.Edit();
    t.Buf().BorderChange = true;
    t.Post();
  });
}
