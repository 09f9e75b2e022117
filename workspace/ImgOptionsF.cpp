/*
 * Builds the image settings dialog and runs it against the work value from DataModHead. The
 * constructor lays out the widgets and connects them, and only then does FormCreate create the
 * page view in pnl, so no handler reaches the view while ImgOptionsView is still null. Each track
 * bar and its spin box feed each other through the change handlers, which push the value into the
 * preview and retick "Set as default". The crop frame is kept in ImgOptionsFrame as the view
 * reports edits. OK copies the values, the defaults, the zoom and the frame into the work value,
 * while btnSetForAll writes page records directly.
 */
#include "ImgOptionsF.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <limits>

#include "ImageContaner.h"
#include "dmHead.h"
#include "frmMain.h"
#include "imagegalleryf.h"
#include "uApplication.h"
#include "uDialogs.h"
#include "uDictionary.h"

// Shared through the header; FormCreate creates it, and FormDestroy deletes it and sets it back to
// null.
TViewImageContaner* ImgOptionsView = nullptr;
TImgOptionsFrame ImgOptionsFrame;

namespace {

// Number of entries in the zoom box; index i maps to a percentage through
// TDataModHead::ZoomOfItem(i).
constexpr int ZoomItemCount = 7;

// DataModHead is dereferenced without a check, so it must be set whenever the dialog's handlers
// run.
TmdSkaloWorkValue* WV() {
  return DataModHead->WorkValue;
}

// Makes one group box holding a track bar over -100..100, with ticks at -100, 0 and 100, and a
// spin box under it. Both widgets are handed back through the reference parameters, which sets the
// caller's members.
QGroupBox* ValueBox(const char* name, TTrackBar*& bar, const char* barName, QSpinBox*& edit,
                    const char* editName, QWidget* parent) {
  auto* box = new QGroupBox(parent);
  box->setObjectName(name);
  auto* layout = new QVBoxLayout(box);
  bar = new TTrackBar(box);
  bar->setObjectName(barName);
  bar->setRange(-100, 100);
  bar->setTickInterval(100);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setValue(0);
  layout->addWidget(bar);
  edit = new QSpinBox(box);
  edit->setObjectName(editName);
  // No range of its own: whatever is typed goes to the track bar, which keeps -100..100.
  edit->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  edit->setValue(0);
  layout->addWidget(edit);
  return box;
}

// The selection range that marks a default d on its track bar.
void MarkDefault(TTrackBar* bar, int d) {
  // An empty range is not drawn by TTrackBar::paintEvent, so a default of 0 gets a short band from
  // -2 to 2; a default of -30 marks -30..0.
  if (d < 0)
    bar->SetSelection(d, 0);
  else if (d == 0)
    bar->SetSelection(-2, 2);
  else
    bar->SetSelection(0, d);
}

}  // namespace

// ---- TTrackBar --------------------------------------------------------------------------------

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

// The order of the two values is not checked; when end is not past start, nothing is drawn.
// update() schedules the repaint that shows the new band.
void TTrackBar::SetSelection(int start, int end) {
  FSelStart = start;
  FSelEnd = end;
  update();
}

void TTrackBar::paintEvent(QPaintEvent* event) {
  // The base slider is painted first so that the band lies on top of it.
  QSlider::paintEvent(event);
  if (FSelEnd <= FSelStart) return;
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  const QRect groove =
      style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
  const QRect handle =
      style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
  // The handle's centre travels over the groove width less one handle width. For example, a 220 px
  // groove and a 20 px handle give a 200 px span, so value 0 of -100..100 lands at groove.left() +
  // 10 + 100.
  const int span = groove.width() - handle.width();
  auto x = [&](int value) {
    return groove.left() + handle.width() / 2 +
           QStyle::sliderPositionFromValue(minimum(), maximum(), value, span, opt.upsideDown);
  };
  // A band just below the channel with a mark at either end, clear of the handle.
  QPainter p(this);
  // Clipping out the handle's rectangle keeps the band and its end marks from being drawn over the
  // handle.
  p.setClipRegion(QRegion(rect()).subtracted(handle));
  const QColor colour = palette().color(QPalette::Highlight).darker(130);
  const int x0 = x(FSelStart), x1 = x(FSelEnd), y = groove.bottom() + 2;
  // The band is two pixels high; each end mark is one pixel wide and six high, starting two pixels
  // above it.
  p.fillRect(QRect(QPoint(x0, y), QPoint(x1, y + 1)), colour);
  for (int end : {x0, x1}) p.fillRect(QRect(end, y - 2, 1, 6), colour);
}

// ---- TfrmImgOptions ---------------------------------------------------------------------------

TfrmImgOptions::TfrmImgOptions(QWidget* parent) : QDialog(parent) {
  setObjectName("frmImgOptions");
  resize(756, 578);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setMovable(false);
  AddSplitModeButtons(
      ToolBar1, [this](uint8_t mode) { SetSplitMode(mode); }, [this] { tbShowOnlyImageClick(); });
  pnlScale = new QLabel(ToolBar1);
  pnlScale->setObjectName("pnlScale");
  pnlScale->setTextFormat(Qt::PlainText);
  pnlScale->setFixedWidth(79);
  pnlScale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ToolBar1->addWidget(pnlScale);
  imgOptScale = new QComboBox(ToolBar1);
  imgOptScale->setObjectName("imgOptScale");
  imgOptScale->setEditable(false);
  imgOptScale->setFixedWidth(120);
  // Items are added before the signal is connected below, so the automatic choice of the first
  // item does not run imgOptScaleChange while there is no view.
  for (int i = 0; i < ZoomItemCount; ++i)
    imgOptScale->addItem(QString("%1%").arg(TDataModHead::ZoomOfItem(i)));
  ToolBar1->addWidget(imgOptScale);
  root->addWidget(ToolBar1);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  root->addLayout(body, 1);
  pnl = new QWidget(this);
  pnl->setObjectName("pnl");
  auto* pnlLayout = new QVBoxLayout(pnl);
  pnlLayout->setContentsMargins(0, 0, 0, 0);
  body->addWidget(pnl, 1);

  pnlImgOptRight = new QWidget(this);
  pnlImgOptRight->setObjectName("pnlImgOptRight");
  pnlImgOptRight->setFixedWidth(220);
  auto* right = new QVBoxLayout(pnlImgOptRight);
  gbBright = ValueBox("gbBright", tbBrightness, "tbBrightness", seB, "seB", pnlImgOptRight);
  right->addWidget(gbBright);
  gbContrast = ValueBox("gbContrast", tbContrast, "tbContrast", seC, "seC", pnlImgOptRight);
  right->addWidget(gbContrast);
  auto button = [this, right](const char* name) {
    auto* b = new QPushButton(pnlImgOptRight);
    b->setObjectName(name);
    b->setAutoDefault(false);
    right->addWidget(b);
    return b;
  };
  btnSetForAll = button("btnSetForAll");
  cbSetAsDefault = new QCheckBox(pnlImgOptRight);
  cbSetAsDefault->setObjectName("cbSetAsDefault");
  right->addWidget(cbSetAsDefault);
  btnDefault = button("btnDefault");
  right->addStretch(1);
  // No default button: Enter in a spin edit finishes the value typed, it does not close the
  // dialog.
  btnOK = button("btnOK");
  btnCancel = button("btnCancel");
  body->addWidget(pnlImgOptRight);

  // Every handler is connected after all widgets exist. Cancel goes straight to reject, so it
  // writes nothing.
  connect(imgOptScale, &QComboBox::currentIndexChanged, this,
          Guarded([this] { imgOptScaleChange(); }));
  connect(tbBrightness, &QSlider::valueChanged, this, Guarded([this] { tbBrightnessChange(); }));
  connect(seB, &QSpinBox::valueChanged, this, Guarded([this] { seBChange(); }));
  connect(tbContrast, &QSlider::valueChanged, this, Guarded([this] { tbContrastChange(); }));
  connect(seC, &QSpinBox::valueChanged, this, Guarded([this] { seCChange(); }));
  connect(btnDefault, &QPushButton::clicked, this, Guarded([this] { btnDefaultClick(); }));
  connect(btnSetForAll, &QPushButton::clicked, this, Guarded([this] { btnSetForAllClick(); }));
  connect(btnOK, &QPushButton::clicked, this, Guarded([this] { btnOKClick(); }));
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  CentreOnDesktop(this);
  // Creating the view and loading the values are done in FormCreate, which is passed to
  // RunCreationHandler rather than called inline.
  RunCreationHandler([this] { FormCreate(); });
}

TfrmImgOptions::~TfrmImgOptions() {
  // After this the global is null again, as it is whenever no dialog exists.
  FormDestroy();
}

void TfrmImgOptions::FormCreate() {
  GoLocalize();
  TmdSkaloWorkValue* wv = WV();

  // The view must exist before the track bars get their values below, because each change runs a
  // handler that writes into it.
  ImgOptionsView = new TViewImageContaner(pnl);
  ImgOptionsView->setObjectName("ImgOptionsView");
  pnl->layout()->addWidget(ImgOptionsView);
  ImgOptionsView->SetBorderStyle(TBorderStyle::bsNone);
  ImgOptionsView->ShowBorder = true;
  ImgOptionsView->SetCropMode(true);
  // Corner edits in the view update ImgOptionsFrame, so a later zoom change keeps the frame as the
  // user left it.
  ImgOptionsView->OnChangePosVertex = [this](QObject*, int32_t) { ChangePosVertex(); };

  {
    // Choosing the item here is no zoom change of the user's.
    const QSignalBlocker blocker(imgOptScale);
    // The item stays -1 (no selection) when the stored zoom matches none of the seven items; OK
    // then leaves the work value's zoom alone.
    int item = -1;
    for (int i = 0; i < ZoomItemCount; ++i)
      if (TDataModHead::ZoomOfItem(i) == wv->Zoom) item = i;
    imgOptScale->setCurrentIndex(item);
  }
  cbSetAsDefault->setChecked(wv->SetAsDefault == 1);
  MarkDefault(tbBrightness, wv->DefaultBrightness);
  MarkDefault(tbContrast, wv->DefaultContrast);
  // A setValue that moves a bar runs its chain: the spin box follows, the view takes the value and
  // redraws, and DefaultTest reticks the check box by comparing with the defaults. A value of 0
  // does not move the bar and emits no signal.
  tbBrightness->setValue(wv->GetBrightness());
  tbContrast->setValue(wv->GetContrast());

  TViewImageContaner* view = ImgOptionsView;
  view->SetZoom(wv->Zoom);
  view->FileName = wv->GetImagePath();
  view->PageIndex = wv->GetMultiIndex();
  view->WatermarkOn = false;
  view->Brightness = wv->GetBrightness();
  view->Contrast = wv->GetContrast();
  // The stored corners seed both the view's CropRect and ImgOptionsFrame, which later zoom changes
  // read back.
  const TMMPoint pos = wv->GetPos(), pos1 = wv->GetPos1();
  view->CropRect = {pos.X, pos.Y, pos1.X, pos1.Y};
  view->Rotation = wv->GetRotate();
  view->Margin = 0;
  ImgOptionsFrame = {pos, pos1};
  SetViewImage();
}

void TfrmImgOptions::FormDestroy() {
  // Deleting the child widget also removes it from pnl, so Qt's cleanup of pnl does not delete it
  // a second time.
  delete ImgOptionsView;
  ImgOptionsView = nullptr;
}

void TfrmImgOptions::GoLocalize() {
  setWindowTitle(UiText("frmImageOption"));
  gbBright->setTitle(UiText("lbBrightness"));
  gbContrast->setTitle(UiText("lbContrast"));
  btnDefault->setText(UiText("btnDefault"));
  btnCancel->setText(UiText("btnCancelI"));
  btnOK->setText(UiText("SOKButton"));
  pnlScale->setText(UiText("pnlScale"));
  btnSetForAll->setText(UiText("btnSetForAll"));
  cbSetAsDefault->setText(UiText("cbSetAsDefault"));
}

void TfrmImgOptions::SetViewImage() {
  TmdSkaloWorkValue* wv = WV();
  ImgOptionsView->SetImage(wv->GetImgWidth(), wv->GetImgHeight(), wv->GetImgDpi());
}

void TfrmImgOptions::SetSplitMode(uint8_t Mode) {
  ImgOptionsView->SplitMode = Mode;
  ImgOptionsView->RefreshView();
}

void TfrmImgOptions::tbShowOnlyImageClick() {
  ImgOptionsView->SetShowOnlyImage(tbShowOnlyImage->isChecked());
  ImgOptionsView->RefreshView();
}

void TfrmImgOptions::imgOptScaleChange() {
  const int item = imgOptScale->currentIndex();
  // Index -1 (no item) leaves the view's zoom unchanged, but the page is still rendered again.
  if (item >= 0 && item < ZoomItemCount) ImgOptionsView->SetZoom(TDataModHead::ZoomOfItem(item));
  const TImgOptionsFrame& f = ImgOptionsFrame;
  // CropRect is rebuilt from the last edited frame so that the frame survives the re-render at the
  // new zoom.
  ImgOptionsView->CropRect = {f.TopLeft.X, f.TopLeft.Y, f.BottomRight.X, f.BottomRight.Y};
  SetViewImage();
}

void TfrmImgOptions::tbBrightnessChange() {
  // The spin box's own handler then puts the value into the view, so a bar move reaches the
  // preview through seBChange.
  seB->setValue(tbBrightness->value());
  DefaultTest();
}

void TfrmImgOptions::seBChange() {
  // The spin box has no range, so the bar clamps what was typed and the view takes the bar's
  // value. Typing 150 sets the bar to 100, and the bar's handler then sets the spin box back to
  // 100.
  tbBrightness->setValue(seB->value());
  ImgOptionsView->Brightness = tbBrightness->value();
  ImgOptionsView->RefreshView();
}

void TfrmImgOptions::tbContrastChange() {
  seC->setValue(tbContrast->value());
  // Unlike brightness, the contrast preview is updated here, so it follows whether the bar or the
  // spin box changed first.
  ImgOptionsView->Contrast = tbContrast->value();
  ImgOptionsView->RefreshView();
  DefaultTest();
}

void TfrmImgOptions::seCChange() {
  // The bar clamps to -100..100; tbContrastChange then writes the clamped value back into the spin
  // box.
  tbContrast->setValue(seC->value());
}

void TfrmImgOptions::DefaultTest() {
  TmdSkaloWorkValue* wv = WV();
  // The comparison uses the bars, which hold the clamped values, not the spin boxes.
  cbSetAsDefault->setChecked(tbBrightness->value() == wv->DefaultBrightness &&
                             tbContrast->value() == wv->DefaultContrast);
}

void TfrmImgOptions::ChangePosVertex() {
  // The view may call this while no object is current. Corners 0 and 2 are the frame's top-left
  // and bottom-right.
  TBaseVisualObject* cell = ImgOptionsView ? ImgOptionsView->CurrentObject : nullptr;
  if (!cell) return;
  cell->GetCorner(0, ImgOptionsFrame.TopLeft);
  cell->GetCorner(2, ImgOptionsFrame.BottomRight);
}

void TfrmImgOptions::btnDefaultClick() {
  TmdSkaloWorkValue* wv = WV();
  // Setting the spin boxes runs the same chains as typing, so the bars and the preview follow. The
  // box is ticked explicitly because when the values already equal the defaults nothing changes
  // and DefaultTest does not run.
  seB->setValue(wv->DefaultBrightness);
  seC->setValue(wv->DefaultContrast);
  cbSetAsDefault->setChecked(true);
}

void TfrmImgOptions::btnSetForAllClick() {
  const int brightness = tbBrightness->value();
  const int contrast = tbContrast->value();
  // The page's imgOption flag is "1" when either value differs from 0, otherwise "0".
  const QString option = brightness != 0 || contrast != 0 ? "1" : "0";
  EditPagesDetached([&](TImagesTable& pages) {
    // Each record from the first to the end is put in edit, changed in its buffer and posted. The
    // work value and the dialog are left as they are.
    for (pages.First(); !pages.Eof(); pages.Next()) {
      pages.Edit();
      TImageRecord& r = pages.Buf();
      r.brightness = brightness;
      r.contrast = contrast;
      r.imgOption = option;
      pages.Post();
    }
  });
}

void TfrmImgOptions::btnOKClick() {
  TmdSkaloWorkValue* wv = WV();
  const int brightness = tbBrightness->value();
  const int contrast = tbContrast->value();
  wv->SetBrightness(brightness);
  wv->SetContrast(contrast);
  // When unticked, only the flag is cleared and the earlier defaults stay.
  if (cbSetAsDefault->isChecked()) {
    wv->SetAsDefault = 1;
    wv->DefaultBrightness = brightness;
    wv->DefaultContrast = contrast;
  } else {
    wv->SetAsDefault = 0;
  }
  const int item = imgOptScale->currentIndex();
  // With no valid zoom item, SetScale is not called and the stored zoom stays.
  if (item >= 0 && item < ZoomItemCount) {
    // The main viewer is redrawn at the new zoom by the caller, once the dialog has closed.
    const TGuardRaised guard(wv);
    wv->SetScale(TDataModHead::ZoomOfItem(item));
  }
  // Without a current object in the view, the stored frame is left unchanged.
  if (TBaseVisualObject* cell = ImgOptionsView->CurrentObject) {
    TMMPoint topLeft, bottomRight;
    cell->GetCorner(0, topLeft);
    cell->GetCorner(2, bottomRight);
    wv->SetPos(topLeft);
    wv->SetPos1(bottomRight);
  }
  accept();
}

// ---- opening the dialog -----------------------------------------------------------------------

int ShowImgOptionsDialog() {
  TDataModHead* head = DataModHead;
  // Without DataModHead there is no work value or main form to open over, so the answer is cancel
  // at once.
  if (!head) return mrCancel;
  const int result = head->RunModalDialog(
      [head]() -> QDialog* { return new TfrmImgOptions(head->WorkValue->MainForm); },
      "frmImgOptions");
  // Any other result, including Cancel or closing the window, maps to mrCancel.
  return result == QDialog::Accepted ? mrOk : mrCancel;
}

void InstallImgOptionsDialog() {
  // Nothing is installed if the gallery module or its form does not exist yet.
  if (ImageGalleryAppModule && ImageGalleryAppModule->GalleryForm)
    ImageGalleryAppModule->GalleryForm->ShowImageSettings = ShowImgOptionsDialog;
}
