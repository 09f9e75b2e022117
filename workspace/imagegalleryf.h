#pragma once
// The gallery module: the page list (thumbnails of mdImages with tick boxes that choose the pages
// for output) and the result list (thumbnails of mdAssembly). A selection in either list becomes,
// 75 ms after the last change, the current record of its table for the viewer and the footer.

#include <QAction>
#include <QIcon>
#include <QList>
#include <QListWidget>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "uAppModule.h"

class TImageList;

// Item data of the gallery lists; the caption (display text) is the record id.
enum TGalleryItemRole {
  GalleryImageIndexRole = Qt::UserRole + 1,  // index into the list's thumbnails, id - 1
  GalleryCheckedRole = Qt::UserRole + 2,     // the tick mark (bool)
};

// Draws one item: its thumbnail, its caption and, for the page list, its tick box.
class TGalleryItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  TGalleryItemDelegate(std::function<const TImageList*()> thumbnails,
                       std::function<int()> lastToggledIndex, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  std::function<const TImageList*()> FThumbnails;
  std::function<int()> FLastToggledIndex;  // empty for a list without tick boxes
};

// A thumbnail list: one item per row with a pitch of RowPitch pixels, never sorted. The arrow
// keys are left to the main window, which turns them into the gallery's Up and Down commands.
class TGalleryListView : public QListWidget {
  Q_OBJECT
 public:
  static constexpr int RowPitch = 210;
  static constexpr int ThumbSize = 170;

  explicit TGalleryListView(QWidget* parent = nullptr);
  // The position of the item the list reports as its selected one, or -1 without a selection.
  int ItemIndex() const;
  int SelectedCount() const { return static_cast<int>(selectedItems().size()); }
  // Appends a ticked item for the record with this id (thumbnail index id - 1).
  void AppendItem(int id);
  bool Checked(int row) const;
  void SetChecked(int row, bool checked);
  // The list's vertical scroll position in pixels.
  int ScrollPos() const;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 signals:
  // A mouse button was released over the list at this client (viewport) point.
  void MouseUp(Qt::MouseButton button, QPoint point);
  // A mouse button was pressed (after the list's own selection handling) at this point.
  void MouseDown(Qt::MouseButton button, QPoint point);
  void DblClick();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void updateGeometries() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // A drag offers only a copy, so that a drop outside the list never removes its items.
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

 private:
  friend class TfrmImageGallery;
  // Answers whether a drag from this source may be dropped here; none accepted when unset.
  std::function<bool(QObject* source)> FOnDragOver;
  std::function<void(QPoint point)> FOnDragDrop;
  bool FKeepScroll = false;  // set while the program selects an item
};

class TfrmImageGallery : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmImageGallery(QWidget* parent = nullptr);
  ~TfrmImageGallery() override;

  void FormCreate();
  void FormDestroy();
  void GoLocalize();

  void AppendImageItem();
  void AppendAssemblyItem();
  void ClearImageGalery();
  void ClearImageGaleryAssembly();
  void RestartPreviewTimer();
  void RestartAssemblyPreviewTimer();
  void CollectCheckedPages();
  void SelectByArrowKey(int key);  // Qt::Key_Up or Qt::Key_Down
  // Selects the item with this id alone; nothing when no item has it.
  void SelectItemById(TGalleryListView* list, int id);
  // Selects the item at this position alone: multi-select off, selection cleared, item
  // selected, multi-select on again.
  static void SelectItemAlone(TGalleryListView* list, int row);
  void HideImageTools();
  void ShowImageTools();

  // Event handlers of the form's controls.
  void ListView1MouseUp(Qt::MouseButton button, QPoint point);
  // An item became selected, or the selection became one item: the preview timer restarts.
  void ListView1SelectItem(bool selected);
  void ListViewAssemblySelectItem(bool selected);
  void tmrUpdatePreviewTimer();
  void tmrUpdatePreviewAsseblyTimer();
  void btnCheckAllClick();
  void btnUnCheckAllClick();

  // Page operations of the tool bar, the double click and the drag.
  void acnImageDeleteExecute();
  void acnImageUPExecute() { MoveSelectedItems(-1); }
  void acnImageDownExecute() { MoveSelectedItems(+1); }
  void acnImageRotateLEFTExecute() { ImageRotateFULL(false); }
  void acnImageRotateRIGHTExecute() { ImageRotateFULL(true); }
  void acnImageRotate180Execute();
  void acnImageOptionExecute();
  void ListView1DblClick();
  void ListView1MouseDown(Qt::MouseButton button, QPoint point);
  bool ListView1DragOver(QObject* source) const { return source == ListView1; }
  void ListView1DragDrop(QPoint point);
  void CollectDraggedItems();
  void MoveSelectedItems(int step);  // -1 up, +1 down
  // Moves the items at the positions of MovedItems to the target position.
  void MoveBlock(int target);
  void ImageRotateFULL(bool toRight);
  void GoRotate(bool toRight, bool onShow);
  void VertexRotate(int degrees);  // 90 or 270, counter-clockwise

  // Shows the image settings dialog for the current page modally and answers its modal result
  // (mrOk when confirmed). Installed by the dialog's module; unset, the dialog is not shown.
  std::function<int()> ShowImageSettings;

  QToolBar* tbImageGallery;
  QToolButton* btnUP;
  QToolButton* btnDOWN;
  QToolButton* btnSaveOneImage;
  QToolButton* btnClipBoard;
  QToolButton* btnRotate;
  QToolButton* btnRotateRight;
  QToolButton* btnRotate180;
  QToolButton* btnOption;
  QToolButton* ToolButton11;
  QToolButton* btnDelete;
  QWidget* pnlListView;
  TGalleryListView* ListViewAssembly;
  QToolBar* tbImageGalleryShowMode;
  QToolButton* btnCheckAll;
  QToolButton* btnUnCheckAll;
  TGalleryListView* ListView1;
  QList<QIcon> imgGallery;

  QAction* acnImageUP;
  QAction* acnImageDown;
  QAction* acnImageRotateLEFT;
  QAction* acnImageDelete;
  QAction* acnImageSave;
  QAction* acnImageRotateRIGHT;
  QAction* acnImageRotate180;
  QAction* acnImageOption;
  QAction* acnScanSort;
  QAction* acnClipBoard;
  QList<QAction*> amImageGallery;

  QTimer* tmrUpdatePreview;
  QTimer* tmrUpdatePreviewAssebly;

  // The position of the item whose tick was last toggled by a click.
  int LastToggledIndex = 0;
  // Positions (decimal text) of the items collected for a move or drag.
  QStringList MovedItems;
  // The target position of a move or drag.
  int DropIndex = 0;
  // Raised while items are moved with the up and down buttons; the preview then keeps the page.
  bool MoveInProgress = false;

 private:
  QToolButton* AddToolButton(QToolBar* bar, const char* name, QAction* action, bool visible);
  void PreviewSelected(TGalleryListView* list, bool pageList);
  // The page state (page list shown, page tools enabled) or the result state.
  void ShowPageTools(bool pages);
};

class TImageGalleryAppModule : public TAppModule {
  Q_OBJECT
 public:
  explicit TImageGalleryAppModule(QObject* owner);
  ~TImageGalleryAppModule() override;
  QString ModuleName() const override { return "ImageGallery"; }
  void DataModuleCreate() override;
  void HandleCommand(TCustomCommand* cmd) override;
  TfrmImageGallery* Form() const { return GalleryForm; }

  TfrmImageGallery* GalleryForm = nullptr;  // owned (docked form)
};

// The one gallery module, set by its creation handler.
extern TImageGalleryAppModule* ImageGalleryAppModule;
