/*
 * Builds the docked page gallery: a vertical tool bar beside two thumbnail lists, one for the page
 * table with tick boxes and one for the assembly table, of which only one is shown at a time.
 * Selecting a single item restarts a 75 ms single-shot timer whose handler locates that page's
 * record by the item's caption and broadcasts a redraw to the viewer and the footer. Tool bar
 * actions reorder, rotate, delete and adjust the selected pages by writing through the page table
 * held by DataModHead. The app module creates the form, docks it and turns application commands
 * into calls on it.
 */
#include "imagegalleryf.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "CustomTypes.h"
#include "dmHead.h"
#include "uApplication.h"
#include "uDialogs.h"
#include "uCommands.h"
#include "uDictionary.h"

// Set by DataModuleCreate and cleared by the destructor only while it still points at that module,
// so destroying another module leaves it alone.
TImageGalleryAppModule* ImageGalleryAppModule = nullptr;

namespace {

const QColor TickHighlight(61, 174, 233);  // $E9AE3D
const QColor TickFrame(0xC0, 0xC0, 0xC0);  // $C0C0C0
// Each selection change restarts this wait, so a burst of changes, such as a held arrow key,
// previews only the last item.
constexpr int PreviewDelayMs = 75;

TmdSkaloWorkValue* WV() {
  return DataModHead ? DataModHead->WorkValue : nullptr;
}

// Disables the page table's controls for the life of the object.
class TControlsDisabled {
 public:
  // EnableControls runs from the destructor, so the table's controls come back on even when the
  // code in between throws.
  explicit TControlsDisabled(TDataSet* table) : FTable(table) { FTable->DisableControls(); }
  ~TControlsDisabled() { FTable->EnableControls(); }
  TControlsDisabled(const TControlsDisabled&) = delete;
  TControlsDisabled& operator=(const TControlsDisabled&) = delete;

 private:
  TDataSet* FTable;
};

// The page operations below return at once when this is false, that is for an inactive or empty
// page table.
bool HasPages() {
  return DataModHead->mdImages->Active() && DataModHead->mdImages->RecordCount() > 0;
}

// Edits the current page record under the guard with the table's controls disabled.
template <class F>
void EditCurrentPage(F write) {
  TImagesTable* table = DataModHead->mdImages;
  const TGuardRaised guard(WV());
  const TControlsDisabled disabled(table);
  // Post commits only if the write returns; an exception cancels the edit before it leaves, and
  // afterwards the controls and the guard are released in reverse order of creation.
  table->Edit();
  try {
    write(table->Buf());
    table->Post();
  } catch (...) {
    table->Cancel();
    throw;
  }
}

// A 16 x 16 tool-bar icon drawn with the painter function given.
QIcon PaintedIcon(const std::function<void(QPainter&)>& draw) {
  // A transparent start, so only what the painter draws shows on the tool bar.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return QIcon(pixmap);
}

// A turning arrow: an arc of `span` degrees with an arrow head at its end (positive = left).
QIcon TurnIcon(int span) {
  return PaintedIcon([span](QPainter& p) {
    // An arc of radius 5 around (8, 8); Qt angles are in sixteenths of a degree and positive spans
    // run counter-clockwise.
    const QRectF box(3, 3, 10, 10);
    const int start = span > 0 ? -60 : 240;
    p.setPen(QPen(QColor(40, 90, 160), 1.6));
    p.drawArc(box, start * 16, span * 16);
    // The tip is the arc's end point, with y subtracted because screen y grows downwards: span 270
    // starts at -60 and ends at 210 degrees, so the tip is about (3.7, 10.5).
    const double end = (start + span) * M_PI / 180.0;
    const QPointF tip(8 + 5 * std::cos(end), 8 - 5 * std::sin(end));
    // The head points along the tangent in the direction of travel: back lies 4 pixels behind the
    // tip and side is perpendicular, 0.6 of that length, giving a triangle about 2.4 pixels to
    // each side.
    const double dir = span > 0 ? end + M_PI / 2 : end - M_PI / 2;
    const QPointF back(tip.x() - 4 * std::cos(dir), tip.y() + 4 * std::sin(dir));
    const QPointF side(-(back.y() - tip.y()) * 0.6, (back.x() - tip.x()) * 0.6);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(back + side);
    head.lineTo(back - side);
    head.closeSubpath();
    p.fillPath(head, QColor(40, 90, 160));
  });
}

QIcon TickIcon(bool ticked) {
  return PaintedIcon([ticked](QPainter& p) {
    // Antialiasing is off so the one-pixel frame stays on whole pixels, like the tick boxes the
    // list draws.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(ticked ? TickHighlight : TickFrame.darker(130));
    p.setBrush(Qt::white);
    p.drawRect(2, 2, 11, 11);
    if (ticked) p.fillRect(5, 5, 6, 6, TickHighlight);
  });
}

// The icons of the gallery's tool bars, in the order the buttons refer to them.
QList<QIcon> GalleryIcons() {
  // The positions matter: the actions and the tick buttons pick their icons by number from this
  // list.
  QStyle* style = QApplication::style();
  return {
      style->standardIcon(QStyle::SP_ArrowUp),                 // 0 up
      style->standardIcon(QStyle::SP_ArrowDown),               // 1 down
      style->standardIcon(QStyle::SP_DialogSaveButton),        // 2 save
      style->standardIcon(QStyle::SP_FileDialogContentsView),  // 3 clipboard
      TurnIcon(270),                                           // 4 rotate left
      TurnIcon(-270),                                          // 5 rotate right
      TurnIcon(-330),                                          // 6 rotate 180
      PaintedIcon([](QPainter& p) {                            // 7 brightness and contrast
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setBrush(Qt::black);
        p.drawPie(QRectF(2.5, 2.5, 11, 11), 90 * 16, 180 * 16);
      }),
      style->standardIcon(QStyle::SP_FileDialogListView),  // 8 sort
      style->standardIcon(QStyle::SP_TrashIcon),           // 9 delete
      TickIcon(false),                                     // 10 untick all
      TickIcon(true),                                      // 11 tick all
  };
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGalleryItemDelegate

TGalleryItemDelegate::TGalleryItemDelegate(std::function<const TImageList*()> thumbnails,
                                           std::function<int()> lastToggledIndex, QObject* parent)
    : QStyledItemDelegate(parent),
      FThumbnails(std::move(thumbnails)),
      FLastToggledIndex(std::move(lastToggledIndex)) {}

// Every row has the same size, which the list's uniform item sizes and the tick-box arithmetic in
// ListView1MouseUp both rely on.
QSize TGalleryItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(TGalleryListView::ThumbSize, TGalleryListView::RowPitch);
}

void TGalleryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  constexpr int thumb = TGalleryListView::ThumbSize;
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& pal = option.palette;
  painter->save();

  // The list's own part: thumbnail and caption, the selection shown around both.
  const int x = r.left() + std::max(28, (r.width() - thumb) / 2);
  const QRect thumbRect(x, r.top() + 6, thumb, thumb);
  const QRect captionRect(x - 3, thumbRect.bottom() + 5, thumb + 6, 22);
  if (selected) painter->fillRect(thumbRect.adjusted(-3, -3, 3, 3), pal.highlight());
  const TImageList* images = FThumbnails ? FThumbnails() : nullptr;
  // An index outside the image list, such as the -1 set briefly during rotation, draws no
  // thumbnail but still draws the caption.
  const int imageIndex = index.data(GalleryImageIndexRole).toInt();
  if (images && imageIndex >= 0 && imageIndex < images->Count())
    painter->drawImage(thumbRect, images->Image(imageIndex));
  if (selected) painter->fillRect(captionRect, pal.highlight());
  painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
  painter->drawText(captionRect, Qt::AlignCenter | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());

  // The tick box, in the row's own coordinates.
  if (FLastToggledIndex) {
    const bool ticked = index.data(GalleryCheckedRole).toBool();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::white);
    // Pen width 0 is Qt's cosmetic one-pixel pen. The last toggled row keeps the highlighted frame
    // even when unticked, marking where the last click landed.
    painter->setPen(
        QPen(index.row() == FLastToggledIndex() || ticked ? TickHighlight : TickFrame, 0));
    // A stroked rectangle covers its size plus the pen: pixels 5 to 24.
    painter->drawRect(QRect(r.left() + 5, r.top() + 5, 19, 19));
    if (ticked) painter->fillRect(QRect(r.left() + 8, r.top() + 8, 14, 14), TickHighlight);
  }
  painter->restore();
}

// ---------------------------------------------------------------------------------------------
// TGalleryListView

TGalleryListView::TGalleryListView(QWidget* parent) : QListWidget(parent) {
  setViewMode(QListView::ListMode);
  setFlow(QListView::TopToBottom);
  setWrapping(false);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setSpacing(0);
  setSortingEnabled(false);
  setIconSize(QSize(ThumbSize, ThumbSize));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
}

// The current item wins when it is selected; otherwise the lowest selected row, and -1 with no
// selection.
int TGalleryListView::ItemIndex() const {
  const QListWidgetItem* current = currentItem();
  if (current && current->isSelected()) return row(current);
  int first = -1;
  for (const QListWidgetItem* item : selectedItems()) {
    const int r = row(item);
    if (first < 0 || r < first) first = r;
  }
  return first;
}

// A row with no item counts as unticked.
bool TGalleryListView::Checked(int r) const {
  const QListWidgetItem* it = item(r);
  return it && it->data(GalleryCheckedRole).toBool();
}

void TGalleryListView::SetChecked(int r, bool checked) {
  if (QListWidgetItem* it = item(r)) it->setData(GalleryCheckedRole, checked);
}

// The step is set after the base call, which recomputes the scroll bars on each layout pass.
void TGalleryListView::updateGeometries() {
  QListWidget::updateGeometries();
  // A wheel notch scrolls three steps: a little over half a row.
  verticalScrollBar()->setSingleStep(RowPitch / 5);
}

void TGalleryListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // Selecting an item in code leaves the list where it is; the callers that want the item in
  // view scroll to it themselves.
  if (!FKeepScroll) QListWidget::scrollTo(index, hint);
}

// Captions are the 1-based ids and the image role is the 0-based thumbnail index, so id 5 shows
// image 4. New items start ticked. Updates are off only around the insertion, so each call still
// repaints once.
void TGalleryListView::AppendItem(int id) {
  setUpdatesEnabled(false);
  auto* item = new QListWidgetItem(QString::number(id));
  item->setData(GalleryImageIndexRole, id - 1);
  item->setData(GalleryCheckedRole, true);
  addItem(item);
  setUpdatesEnabled(true);
}

int TGalleryListView::ScrollPos() const {
  return verticalScrollBar()->value();
}

// The base handler runs first, so the selection already reflects the click when the signal is
// emitted.
void TGalleryListView::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  emit MouseUp(event->button(), event->position().toPoint());
}

void TGalleryListView::mousePressEvent(QMouseEvent* event) {
  QListWidget::mousePressEvent(event);
  emit MouseDown(event->button(), event->position().toPoint());
}

void TGalleryListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  emit DblClick();
}

// Without an FOnDragOver function every drag is refused.
void TGalleryListView::dragEnterEvent(QDragEnterEvent* event) {
  if (FOnDragOver && FOnDragOver(event->source()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TGalleryListView::dragMoveEvent(QDragMoveEvent* event) {
  if (FOnDragOver && FOnDragOver(event->source()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TGalleryListView::dropEvent(QDropEvent* event) {
  // The items are moved here; the drag itself copies, so the source never removes anything.
  if (!FOnDragOver || !FOnDragOver(event->source())) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // The point is in viewport coordinates, the ones itemAt expects in ListView1DragDrop.
  if (FOnDragDrop) FOnDragDrop(event->position().toPoint());
}

void TGalleryListView::keyPressEvent(QKeyEvent* event) {
  // The main window turns these keys into the gallery's Up and Down commands; moving here too
  // would step twice per key press.
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    event->ignore();
    return;
  }
  QListWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// TfrmImageGallery

TfrmImageGallery::TfrmImageGallery(QWidget* parent) : QWidget(parent) {
  setObjectName("frmImageGallery");
  resize(264, 533);
  imgGallery = GalleryIcons();

  // Each action is parented to the form, added to amImageGallery and given an icon by its index in
  // imgGallery, so the icons must be built first.
  auto action = [this](const char* name, int icon) {
    auto* a = new QAction(this);
    a->setObjectName(name);
    a->setIcon(imgGallery.value(icon));
    amImageGallery << a;
    return a;
  };
  acnImageUP = action("acnImageUP", 0);
  acnImageDown = action("acnImageDown", 1);
  acnImageRotateLEFT = action("acnImageRotateLEFT", 4);
  acnImageDelete = action("acnImageDelete", 9);
  acnImageSave = action("acnImageSave", 2);
  acnImageRotateRIGHT = action("acnImageRotateRIGHT", 5);
  acnImageRotate180 = action("acnImageRotate180", 6);
  acnImageOption = action("acnImageOption", 7);
  acnScanSort = action("acnScanSort", 8);
  acnClipBoard = action("acnClipBoard", 3);

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  tbImageGallery = new QToolBar(this);
  tbImageGallery->setObjectName("tbImageGallery");
  tbImageGallery->setOrientation(Qt::Vertical);
  tbImageGallery->setFixedWidth(26);
  tbImageGallery->setIconSize(QSize(16, 16));
  tbImageGallery->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tbImageGallery->setMovable(false);
  // Each button takes its icon, enabled state and trigger from its default action; save, clipboard
  // and sort start hidden, the rest visible.
  btnUP = AddToolButton(tbImageGallery, "btnUP", acnImageUP, true);
  btnDOWN = AddToolButton(tbImageGallery, "btnDOWN", acnImageDown, true);
  tbImageGallery->addSeparator();
  btnSaveOneImage = AddToolButton(tbImageGallery, "btnSaveOneImage", acnImageSave, false);
  btnClipBoard = AddToolButton(tbImageGallery, "btnClipBoard", acnClipBoard, false);
  btnRotate = AddToolButton(tbImageGallery, "btnRotate", acnImageRotateLEFT, true);
  btnRotateRight = AddToolButton(tbImageGallery, "btnRotateRight", acnImageRotateRIGHT, true);
  btnRotate180 = AddToolButton(tbImageGallery, "btnRotate180", acnImageRotate180, true);
  btnOption = AddToolButton(tbImageGallery, "btnOption", acnImageOption, true);
  tbImageGallery->addSeparator();
  ToolButton11 = AddToolButton(tbImageGallery, "ToolButton11", acnScanSort, false);
  tbImageGallery->addSeparator();
  btnDelete = AddToolButton(tbImageGallery, "btnDelete", acnImageDelete, true);
  outer->addWidget(tbImageGallery);

  pnlListView = new QWidget(this);
  pnlListView->setObjectName("pnlListView");
  auto* inner = new QVBoxLayout(pnlListView);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  outer->addWidget(pnlListView, 1);

  ListViewAssembly = new TGalleryListView(pnlListView);
  ListViewAssembly->setObjectName("ListViewAssembly");
  // The assembly list gets no tick-box function, so its rows draw no boxes; it starts hidden
  // because the page list is shown first.
  ListViewAssembly->setItemDelegate(new TGalleryItemDelegate(
      [] { return DataModHead ? DataModHead->imgAssembly : nullptr; }, {}, ListViewAssembly));
  ListViewAssembly->hide();
  inner->addWidget(ListViewAssembly, 1);

  ListView1 = new TGalleryListView(pnlListView);
  ListView1->setObjectName("ListView1");
  ListView1->setItemDelegate(
      new TGalleryItemDelegate([] { return DataModHead ? DataModHead->imgLST : nullptr; },
                               [this] { return LastToggledIndex; }, ListView1));
  inner->addWidget(ListView1, 1);

  tbImageGalleryShowMode = new QToolBar(pnlListView);
  tbImageGalleryShowMode->setObjectName("tbImageGalleryShowMode");
  tbImageGalleryShowMode->setFixedHeight(23);
  tbImageGalleryShowMode->setIconSize(QSize(16, 16));
  tbImageGalleryShowMode->setMovable(false);
  btnCheckAll = AddToolButton(tbImageGalleryShowMode, "btnCheckAll", nullptr, true);
  btnCheckAll->setIcon(imgGallery.value(11));
  btnUnCheckAll = AddToolButton(tbImageGalleryShowMode, "btnUnCheckAll", nullptr, true);
  btnUnCheckAll->setIcon(imgGallery.value(10));
  inner->addWidget(tbImageGalleryShowMode);

  tmrUpdatePreview = new QTimer(this);
  tmrUpdatePreview->setObjectName("tmrUpdatePreview");
  tmrUpdatePreviewAssebly = new QTimer(this);
  tmrUpdatePreviewAssebly->setObjectName("tmrUpdatePreviewAssebly");
  // Single-shot, so one preview runs per burst of selections; the restart functions below start it
  // again.
  for (QTimer* timer : {tmrUpdatePreview, tmrUpdatePreviewAssebly}) {
    timer->setInterval(PreviewDelayMs);
    timer->setSingleShot(true);
  }

  connect(ListView1, &TGalleryListView::MouseUp, this,
          Guarded(this, &TfrmImageGallery::ListView1MouseUp));
  // A plain click on one item of a multi-selection selects nothing new, but leaves that item
  // alone: it counts as a selection as well.
  connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          Guarded([this](const QItemSelection& selected) {
            ListView1SelectItem(!selected.isEmpty() || ListView1->SelectedCount() == 1);
          }));
  connect(
      ListViewAssembly->selectionModel(), &QItemSelectionModel::selectionChanged, this,
      Guarded([this](const QItemSelection& selected) {
        ListViewAssemblySelectItem(!selected.isEmpty() || ListViewAssembly->SelectedCount() == 1);
      }));
  // The page list accepts drops of its own items, so pages can be reordered by dragging.
  ListView1->setDragDropMode(QAbstractItemView::DragDrop);
  ListView1->FOnDragOver = [this](QObject* source) { return ListView1DragOver(source); };
  ListView1->FOnDragDrop = Guarded([this](QPoint point) { ListView1DragDrop(point); });
  connect(ListView1, &TGalleryListView::MouseDown, this,
          Guarded(this, &TfrmImageGallery::ListView1MouseDown));
  connect(ListView1, &TGalleryListView::DblClick, this,
          Guarded(this, &TfrmImageGallery::ListView1DblClick));
  connect(acnImageDelete, &QAction::triggered, this,
          Guarded(this, &TfrmImageGallery::acnImageDeleteExecute));
  connect(acnImageUP, &QAction::triggered, this,
          Guarded(this, &TfrmImageGallery::acnImageUPExecute));
  connect(acnImageDown, &QAction::triggered, this,
          Guarded(this, &TfrmImageGallery::acnImageDownExecute));
  connect(acnImageRotateLEFT, &QAction::triggered, this,
          Guarded(this, &TfrmImageGallery::acnImageRotateLEFTExecute));
  connect(acnImageRotateRIGHT, &QAction::triggered, this,
          Guarded(this, &TfrmImageGallery::acnImageRotateRIGHTExecute));
  connect(acnImageRotate180, &QAction::triggered, this,
          Guarded(this, &TfrmImageGallery::acnImageRotate180Execute));
  connect(acnImageOption, &QAction::triggered, this,
          Guarded(this, &TfrmImageGallery::acnImageOptionExecute));
  connect(tmrUpdatePreview, &QTimer::timeout, this,
          Guarded(this, &TfrmImageGallery::tmrUpdatePreviewTimer));
  connect(tmrUpdatePreviewAssebly, &QTimer::timeout, this,
          Guarded(this, &TfrmImageGallery::tmrUpdatePreviewAsseblyTimer));
  connect(btnCheckAll, &QToolButton::clicked, this,
          Guarded(this, &TfrmImageGallery::btnCheckAllClick));
  connect(btnUnCheckAll, &QToolButton::clicked, this,
          Guarded(this, &TfrmImageGallery::btnUnCheckAllClick));

  // Called last, once every action and button exists, because GoLocalize writes their texts.
  FormCreate();
}

TfrmImageGallery::~TfrmImageGallery() {
  // Stopping both timers keeps a pending preview from firing into a form being torn down.
  FormDestroy();
}

QToolButton* TfrmImageGallery::AddToolButton(QToolBar* bar, const char* name, QAction* action,
                                             bool visible) {
  auto* button = new QToolButton(bar);
  button->setObjectName(name);
  button->setFixedSize(24, 23);
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  if (action) button->setDefaultAction(action);
  // QToolBar::addWidget returns the action that controls the widget's visibility in the bar, so a
  // button is hidden through that action rather than by hiding the button itself.
  bar->addWidget(button)->setVisible(visible);
  return button;
}

void TfrmImageGallery::FormCreate() {
  MoveInProgress = false;
  GoLocalize();
}

void TfrmImageGallery::FormDestroy() {
  tmrUpdatePreview->stop();
  tmrUpdatePreviewAssebly->stop();
  MovedItems.clear();
}

void TfrmImageGallery::GoLocalize() {
  // The tool buttons show icons only, so of the captions only the hints are seen.
  struct TText {
    QAction* Action;
    QToolButton* Button;
    const char* Key;
    bool Caption;
  };
  // Only the three rotate entries set the caption as well; the rest get hints only. The save and
  // clipboard actions are localized although their buttons start hidden.
  const TText texts[] = {
      {acnImageRotateLEFT, nullptr, "btnTurnToLeft", true},
      {acnImageRotateRIGHT, nullptr, "btnTurnToRight", true},
      {acnImageRotate180, nullptr, "btnRotate180", true},
      {nullptr, btnCheckAll, "btnCheckAll", false},
      {nullptr, btnUnCheckAll, "btnUnCheckAll", false},
      {acnImageUP, nullptr, "imgToUp", false},
      {acnImageDown, nullptr, "imgToDown", false},
      {acnImageDelete, nullptr, "imgDelete", false},
      {acnImageOption, nullptr, "imgOption", false},
      {acnClipBoard, nullptr, "imgClipBoard", false},
      {acnImageSave, nullptr, "btnSaveOneImage", false},
  };
  for (const TText& t : texts) {
    const QString text = UiText(t.Key);
    if (t.Action) {
      if (t.Caption) t.Action->setText(text);
      t.Action->setToolTip(PlainToolTip(text));
    } else {
      if (t.Caption) t.Button->setText(text);
      t.Button->setToolTip(PlainToolTip(text));
    }
  }
}

void TfrmImageGallery::AppendImageItem() {
  // The new item takes its id from the current counter; nothing here changes the counter.
  ListView1->AppendItem(WV()->ImageCounter);
}

void TfrmImageGallery::AppendAssemblyItem() {
  ListViewAssembly->AppendItem(WV()->AssemblyCounter);
}

void TfrmImageGallery::ClearImageGalery() {
  // The list, the counter and the thumbnail images are cleared together, keeping id n matched to
  // image n - 1.
  ListView1->clear();
  WV()->ImageCounter = 0;
  DataModHead->imgLST->Clear();
}

void TfrmImageGallery::ClearImageGaleryAssembly() {
  ListViewAssembly->clear();
  WV()->AssemblyCounter = 0;
  DataModHead->imgAssembly->Clear();
}

// stop before start restarts the 75 ms wait from now, so each call postpones the preview further.
void TfrmImageGallery::RestartPreviewTimer() {
  tmrUpdatePreview->stop();
  tmrUpdatePreview->start();
}

void TfrmImageGallery::RestartAssemblyPreviewTimer() {
  tmrUpdatePreviewAssebly->stop();
  tmrUpdatePreviewAssebly->start();
}

void TfrmImageGallery::CollectCheckedPages() {
  // The previous ids are replaced, not merged, by the captions of the ticked pages in list order.
  QStringList& ids = WV()->SelectedIds;
  ids.clear();
  for (int i = 0; i < ListView1->count(); ++i)
    if (ListView1->Checked(i)) ids << ListView1->item(i)->text();
}

// Rows out of range are ignored. Single selection during the call makes setCurrentRow drop every
// other selected item, and FKeepScroll stops the list scrolling to it; both are restored before
// returning.
void TfrmImageGallery::SelectItemAlone(TGalleryListView* list, int row) {
  if (row < 0 || row >= list->count()) return;
  list->FKeepScroll = true;
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->clearSelection();
  list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->FKeepScroll = false;
}

// Matches by caption, so the first item with that id is selected; an id not in the list changes
// nothing.
void TfrmImageGallery::SelectItemById(TGalleryListView* list, int id) {
  const QString caption = QString::number(id);
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == caption) {
      SelectItemAlone(list, i);
      return;
    }
}

void TfrmImageGallery::SelectByArrowKey(int key) {
  // The list is chosen by the table the image data source shows; any other table leaves both lists
  // alone.
  const TDataSet* shown = DataModHead->dsImages->DataSet;
  TGalleryListView* list = shown == DataModHead->mdImages     ? ListView1
                           : shown == DataModHead->mdAssembly ? ListViewAssembly
                                                              : nullptr;
  if (!list || list->count() == 0) return;
  const int index = list->ItemIndex();
  int target = -1;
  // Without a selection the index is -1: Down then starts at the first item, Up does nothing.
  if (key == Qt::Key_Up && index > 0)
    target = index - 1;
  else if (key == Qt::Key_Down && index + 1 < list->count())
    target = index + 1;
  // With index 3 of 5 items Down selects 4, and with index 4 it does nothing. The scroll is made
  // here because SelectItemAlone keeps the list where it is.
  if (target < 0) return;
  SelectItemAlone(list, target);
  list->scrollToItem(list->item(target), QAbstractItemView::EnsureVisible);
}

void TfrmImageGallery::HideImageTools() {
  ShowPageTools(false);
}

void TfrmImageGallery::ShowImageTools() {
  ShowPageTools(true);
}

void TfrmImageGallery::ShowPageTools(bool pages) {
  // Both tool bars act only on the page list, so they are disabled while the assembly list is
  // shown.
  tbImageGallery->setEnabled(pages);
  tbImageGalleryShowMode->setEnabled(pages);
  TGalleryListView* shown = pages ? ListView1 : ListViewAssembly;
  TGalleryListView* hidden = pages ? ListViewAssembly : ListView1;
  shown->show();
  hidden->hide();
  shown->setFocus();
}

void TfrmImageGallery::ListView1MouseUp(Qt::MouseButton, QPoint point) {
  const int x = point.x();
  const int y = point.y();
  const int p = ListView1->ScrollPos();
  // The row is found with the probe moved 25 pixels right and down, and the click must then lie
  // within the first 25 pixels of that row across and down to toggle. The row's top is i *
  // RowPitch in content pixels and the list scrolls per pixel, so p + y is the click in the same
  // units: scrolled by 300 with y 12, that is 312.
  QListWidgetItem* item = ListView1->itemAt(x + 25, y + 25);
  if (!item) return;
  const int i = ListView1->row(item);
  const int top = i * TGalleryListView::RowPitch;
  if (!(0 < x && x < 25 && top < p + y && p + y < top + 25)) return;
  LastToggledIndex = i;
  ListView1->SetChecked(i, !ListView1->Checked(i));
  // The whole viewport is repainted because the previously last-toggled row loses its highlighted
  // frame without any change to its own data.
  ListView1->viewport()->update();
}

void TfrmImageGallery::ListView1SelectItem(bool selected) {
  // A change that left nothing newly selected and more than one item selected does not restart the
  // preview.
  if (selected) RestartPreviewTimer();
}

void TfrmImageGallery::ListViewAssemblySelectItem(bool selected) {
  if (selected) RestartAssemblyPreviewTimer();
}

void TfrmImageGallery::PreviewSelected(TGalleryListView* list, bool pageList) {
  // Nothing is previewed unless exactly one item is selected; its caption is the page id.
  if (list->count() == 0 || list->SelectedCount() != 1) return;
  const int id = list->selectedItems().first()->text().toInt();
  const TGuardRaised guard(WV());
  // During a move of pages the selection changes come from the move itself, so the page list
  // previews nothing until it ends.
  if (pageList && MoveInProgress) return;
  TDataSet* table = pageList ? static_cast<TDataSet*>(DataModHead->mdImages)
                             : static_cast<TDataSet*>(DataModHead->mdAssembly);
  if (table->Active()) {
    // The record is searched from the first one; with the table inactive the current record stays,
    // and the viewer and footer are still told to redraw.
    table->First();
    if (pageList)
      DataModHead->mdImages->LocateId(id);
    else
      DataModHead->mdAssembly->LocateId(id);
  }
  Broadcast<TImageViewer_ShowCurImage>();
  Broadcast<TFooterWindow_Refresh>();
}

void TfrmImageGallery::tmrUpdatePreviewTimer() {
  tmrUpdatePreview->stop();
  PreviewSelected(ListView1, true);
}

void TfrmImageGallery::tmrUpdatePreviewAsseblyTimer() {
  tmrUpdatePreviewAssebly->stop();
  PreviewSelected(ListViewAssembly, false);
}

void TfrmImageGallery::btnCheckAllClick() {
  for (int i = 0; i < ListView1->count(); ++i) ListView1->SetChecked(i, true);
  ListView1->viewport()->update();
}

void TfrmImageGallery::btnUnCheckAllClick() {
  for (int i = 0; i < ListView1->count(); ++i) ListView1->SetChecked(i, false);
  ListView1->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Page operations

void TfrmImageGallery::acnImageDeleteExecute() {
  TImagesTable* table = DataModHead->mdImages;
  if (!HasPages()) return;
  int firstDeleted = -1;
  // The current id is read before the question, so that after a No answer that page can be
  // selected again.
  const int currentId = table->Cur().id;
  if (Dialogs()->AskYesNo(UiText("msgDeleteFromImageGallerey")) == mrYes) {
    table->First();
    const TControlsDisabled disabled(table);
    // From the last row up, so takeItem never shifts a row still to be visited, and firstDeleted
    // ends as the lowest selected row. An item is removed even when no record with its id is
    // found.
    for (int n = ListView1->count() - 1; n >= 0; --n) {
      QListWidgetItem* item = ListView1->item(n);
      if (!item->isSelected()) continue;
      if (table->LocateId(item->text().toInt())) {
        {
          const TGuardRaised guard(WV());
          table->Delete();
        }
        Broadcast<TFooterWindow_Refresh>();
      }
      delete ListView1->takeItem(n);
      firstDeleted = n;
    }
  }
  if (ListView1->count() == 0) {
    // The Clear action's operation. Answered No, the clear leaves the views and the footer on
    // the deleted page: they are redrawn for the empty page table (a clear redraws them itself).
    const bool cleared = WV()->ClearWorkspace();
    if (!cleared && table->RecordCount() == 0) Broadcast<TImageViewer_ShowCurImage>();
    return;
  }
  // The row just above the lowest deleted one is selected, or row 0: deleting rows 2 and 5 of 8
  // selects row 1.
  if (firstDeleted >= 0)
    SelectItemAlone(ListView1, std::max(firstDeleted - 1, 0));
  else
    SelectItemById(ListView1, currentId);
  RestartPreviewTimer();
}

// Rows are stored as decimal text in ascending order, the form MoveBlock reads back; with no
// selection nothing changes.
void TfrmImageGallery::CollectDraggedItems() {
  if (ListView1->SelectedCount() == 0) return;
  DropIndex = ListView1->ItemIndex();
  MovedItems.clear();
  for (int i = 0; i < ListView1->count(); ++i)
    if (ListView1->item(i)->isSelected()) MovedItems << QString::number(i);
}

void TfrmImageGallery::ListView1MouseDown(Qt::MouseButton button, QPoint point) {
  // A press that cannot start a drag of pages leaves no block, so its drop moves nothing.
  MovedItems.clear();
  QListWidgetItem* pressed = ListView1->itemAt(point);
  if (button != Qt::LeftButton || !pressed) return;
  DropIndex = ListView1->row(pressed);
  for (int i = 0; i < ListView1->count(); ++i)
    if (ListView1->item(i)->isSelected()) MovedItems << QString::number(i);
  // The base press handler has already run, so the pressed item is normally among the selected;
  // the pressed row alone is the fallback.
  if (MovedItems.isEmpty()) MovedItems << QString::number(DropIndex);
}

void TfrmImageGallery::ListView1DragDrop(QPoint point) {
  QListWidgetItem* target = ListView1->itemAt(point);
  // A drop below the last item finds no row and moves nothing.
  if (!target) return;
  DropIndex = ListView1->row(target);
  MoveBlock(DropIndex);
}

// a holds the block's rows in ascending order and target is where the block goes, from 0 to count;
// the move is dropped when any stored row lies outside the list.
void TfrmImageGallery::MoveBlock(int target) {
  QVector<int> a;
  for (const QString& text : MovedItems) a << text.toInt();
  const int n = static_cast<int>(a.size());
  const int count = ListView1->count();
  if (n == 0 || target < 0 || target > count) return;
  for (int p : a)
    if (p < 0 || p >= count) return;  // positions of a list that has changed since
  auto move = [this](int from, int to) {
    if (from == to) return;
    QListWidgetItem* item = ListView1->takeItem(from);
    ListView1->insertItem(to, item);
  };
  const int t0 = target;
  int t = target;
  // Moving down, each take shifts the rest of the block up by one, hence a[i] - i, and every item
  // is inserted at t behind the one before: [A B C D E] with rows 1 and 2 and target 4 becomes [A
  // D E B C].
  if (a[0] < t0) {
    for (int i = 0; i < n; ++i) {
      // A target equal to the count would be past the end once the item is taken out, so t steps
      // back to the last row.
      if (ListView1->count() == t) --t;
      move(a[i] - i, t);
    }
  } else {
    // Moving up, the block is walked from its end and each insert at t pushes the next item down
    // one, hence a[j] + c: [A B C D E] with rows 3 and 4 and target 1 becomes [A D E B C].
    for (int j = n - 1, c = 0; j >= 0; --j, ++c) {
      if (ListView1->count() == t) --t;
      move(a[j] + c, t);
    }
  }
  ListView1->clearSelection();
  // The block is reselected where it landed: ending at t when moved down, starting at the target
  // when moved up.
  const int first = a[0] < t0 ? t - n + 1 : t0;
  for (int i = first; i < first + n; ++i)
    if (QListWidgetItem* item = ListView1->item(i)) item->setSelected(true);
  DropIndex = t;
  if (QListWidgetItem* item = ListView1->item(DropIndex))
    ListView1->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void TfrmImageGallery::MoveSelectedItems(int step) {
  // MoveInProgress keeps the selection changes the move makes from starting page previews; it is
  // reset before an exception is rethrown.
  MoveInProgress = true;
  try {
    CollectDraggedItems();
    if (ListView1->SelectedCount() > 0) {
      const int p = MovedItems.first().toInt();
      const int s = static_cast<int>(MovedItems.size());
      // Up aims one row above the block's first row, clamped at 0, so a block at the top stays.
      // Down aims just past the block: rows 2 and 3 with target 4 end at rows 3 and 4.
      MoveBlock(step < 0 ? std::max(p - 1, 0) : p + s);
    }
  } catch (...) {
    MoveInProgress = false;
    throw;
  }
  MoveInProgress = false;
}

void TfrmImageGallery::acnImageRotate180Execute() {
  // Two right turns; each writes the thumbnail and the page record.
  ImageRotateFULL(true);
  ImageRotateFULL(true);
}

void TfrmImageGallery::ImageRotateFULL(bool toRight) {
  TImagesTable* table = DataModHead->mdImages;
  if (!HasPages()) return;
  const TGuardRaised guard(WV());
  const TControlsDisabled disabled(table);
  const int currentId = table->Cur().id;
  table->First();
  TDrawCurrentImage drawer;
  TImageList* thumbs = DataModHead->imgLST;
  for (int i = 0; i < ListView1->count(); ++i) {
    QListWidgetItem* item = ListView1->item(i);
    if (!item->isSelected()) continue;
    const int k = item->text().toInt();
    const int t = k - 1;
    if (t >= 0 && t < thumbs->Count()) {
      // The thumbnail is redrawn on a white square of ThumbSize before rotating, so a smaller or
      // transparent image turns within a full opaque frame; right uses 270 and left 90.
      QImage picture(TGalleryListView::ThumbSize, TGalleryListView::ThumbSize,
                     QImage::Format_ARGB32);
      picture.fill(Qt::white);
      {
        QPainter p(&picture);
        p.drawImage(0, 0, thumbs->Image(t));
      }
      drawer.RotateBitmap(picture, toRight ? 270 : 90);
      thumbs->Replace(t, picture);
      // Setting another value and then the index back makes the item report a change, so the list
      // repaints its thumbnail.
      item->setData(GalleryImageIndexRole, -1);
      item->setData(GalleryImageIndexRole, t);
    }
    // The page on show is the current record, whichever item the list reports as selected.
    if (table->LocateId(k)) GoRotate(toRight, k == currentId);
    WV()->Guard = 1;  // the record writes lowered the plain flag
  }
  // The loop moved through the selected pages, so the page that was current before it becomes
  // current again.
  table->LocateId(currentId);
}

// The stored angle steps by 90 within 0 to 270, down for right turns and up for left: from 0 right
// gives 270, from 270 left gives 0. A page on show is turned by the viewer; any other has only its
// frame turned by VertexRotate, which reads the old angle because the record is written after.
void TfrmImageGallery::GoRotate(bool toRight, bool onShow) {
  int a = DataModHead->mdImages->Cur().Rotate;
  int d;
  if (toRight) {
    d = 270;
    a = a == 0 ? 270 : a - 90;
  } else {
    d = 90;
    a = a + 90 == 360 ? 0 : a + 90;
  }
  if (onShow)
    Broadcast<TImageViewer_Rotate>(d);
  else
    VertexRotate(d);
  WV()->SetRotate(a);
  EditCurrentPage([a](TImageRecord& r) { r.Rotate = static_cast<int16_t>(a); });
}

void TfrmImageGallery::VertexRotate(int degrees) {
  const TImageRecord& r = DataModHead->mdImages->Cur();
  if (r.img_dpi == 0) return;  // no size in millimetres: the frame stays
  // The page size in millimetres comes from pixels and dots per inch, with width and height
  // swapped when the stored angle already lies on its side.
  double w = r.img_width / double(r.img_dpi) * 25.4;
  double h = r.img_height / double(r.img_dpi) * 25.4;
  if (r.Rotate == 90 || r.Rotate == 270) std::swap(w, h);
  double x0 = r.pos_x, y0 = r.pos_y, x1 = r.pos1_x, y1 = r.pos1_y;
  // 90 degrees gives one quarter turn and 270 gives three.
  const int turns = static_cast<int>(std::lround(degrees / 90.0));
  for (int q = 0; q < turns; ++q) {
    const double s = q % 2 == 0 ? w : h;  // the page's width before this quarter turn
    // Each quarter turn maps (x, y) to (y, s - x), with corners swapped so x0 and y0 stay the
    // smaller: on a page 210 wide, corners (10, 20) and (50, 60) become (20, 160) and (60, 200). s
    // alternates because each turn swaps width and height.
    const double nx0 = y0, ny0 = s - x1, nx1 = y1, ny1 = s - x0;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
  }
  EditCurrentPage([&](TImageRecord& rec) {
    rec.pos_x = x0;
    rec.pos_y = y0;
    rec.pos1_x = x1;
    rec.pos1_y = y1;
  });
}

void TfrmImageGallery::acnImageOptionExecute() {
  if (!HasPages()) return;
  // A selection still waiting for its preview (a double click comes well within 75 ms of its
  // first press) is shown first, so the dialog opens on the page the user chose.
  if (tmrUpdatePreview->isActive()) tmrUpdatePreviewTimer();
  TImagesTable* table = DataModHead->mdImages;
  TmdSkaloWorkValue* wv = WV();
  // The work value takes the current page's levels before the dialog opens; without a dialog
  // function the result counts as Cancel.
  wv->SetBrightness(table->Cur().brightness);
  wv->SetContrast(table->Cur().contrast);
  const int result = ShowImageSettings ? ShowImageSettings() : mrCancel;
  if (result == mrOk) {
    // The dialog has written the page's brightness and contrast; its mark follows them.
    EditCurrentPage(
        [](TImageRecord& r) { r.imgOption = r.brightness != 0 || r.contrast != 0 ? "1" : "0"; });
  }
  // Every one of the seven zoom menu items whose zoom equals the work value's zoom gets checked.
  for (int n = 0; n < 7; ++n)
    if (TDataModHead::ZoomOfItem(n) == wv->Zoom) DataModHead->CheckZoomMenuItem(n);
  const TGuardRaised guard(WV());
  Broadcast<TImageViewer_ShowCurImage>();
}

void TfrmImageGallery::ListView1DblClick() {
  // Only while the page table is on show; a double click in the assembly list opens nothing.
  if (DataModHead->dsImages->DataSet == DataModHead->mdImages) acnImageOptionExecute();
}

// ---------------------------------------------------------------------------------------------
// TImageGalleryAppModule

TImageGalleryAppModule::TImageGalleryAppModule(QObject* owner) : TAppModule(owner) {}

TImageGalleryAppModule::~TImageGalleryAppModule() {
  if (ImageGalleryAppModule == this) ImageGalleryAppModule = nullptr;
}

void TImageGalleryAppModule::DataModuleCreate() {
  TAppModule::DataModuleCreate();
  ImageGalleryAppModule = this;
  // The form is created without a parent and handed to DockForm for the left panel.
  GalleryForm = new TfrmImageGallery;
  DockForm(GalleryForm, DataModHead->PanelLeft);
}

void TImageGalleryAppModule::HandleCommand(TCustomCommand* cmd) {
  TfrmImageGallery* form = GalleryForm;
  // Commands arriving before the form exists, or matching none of these types, are ignored.
  if (!form) return;
  if (IsCommand<TSelectItemGlobalCounter>(cmd))
    form->SelectItemById(form->ListView1, DataModHead->WorkValue->ImageCounter);
  else if (IsCommand<TSelectItemGlobalCounterAssembly>(cmd))
    form->SelectItemById(form->ListViewAssembly, DataModHead->WorkValue->AssemblyCounter);
  else if (IsCommand<TImageGalleryCountSelectImage>(cmd))
    form->CollectCheckedPages();
  else if (IsCommand<TImageGallery_RefreImage>(cmd))
    form->RestartPreviewTimer();
  else if (IsCommand<TImageen_AppendImage>(cmd))
    form->AppendImageItem();
  else if (IsCommand<TChangeLanguage>(cmd))
    form->GoLocalize();
  else if (IsCommand<TImageen_ClearImageGalery>(cmd))
    form->ClearImageGalery();
  else if (IsCommand<TImageen_ClearImageAssembly>(cmd))
    form->ClearImageGaleryAssembly();
  else if (IsCommand<TImageen_VK_UP>(cmd))
    form->SelectByArrowKey(Qt::Key_Up);
  else if (IsCommand<TImageen_VK_DOWN>(cmd))
    form->SelectByArrowKey(Qt::Key_Down);
  else if (IsCommand<THideImageTools>(cmd))
    form->HideImageTools();
  else if (IsCommand<TShowImageTools>(cmd))
    form->ShowImageTools();
  else if (IsCommand<TImageen_AppendImageAssembly>(cmd))
    form->AppendAssemblyItem();
}
