#pragma once
// The head data module: the actions of all main operations, the two page tables, the data
// source, the thumbnail lists, the open dialog, the zoom menu, the panel references and the
// one work value. Every subsystem reaches it through DataModHead.

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>

#include "ProjectWorkValue.h"
#include "uPageTable.h"

// One imported page (or one page of a multipage TIFF or PDF file).
struct TImageRecord {
  bool check_img = false;
  int32_t id = 0;
  int32_t num = 0;
  int32_t brightness = 0;
  int32_t contrast = 0;
  QString imgOption;  // 128 characters
  int16_t MultiFile = 0;
  int32_t MultiIndex = 0;
  int16_t Rotate = 0;
  double pos_x = 0;
  double pos_y = 0;
  double pos1_x = 0;
  double pos1_y = 0;
  bool no_otstup = false;
  int32_t img_width = 0;
  int32_t img_height = 0;
  int32_t img_dpi = 0;
  QString name_img;    // 256 characters
  QString image_path;  // 512 characters
  bool pdf = false;
  double GoSave = 0;
  QByteArray cur_a4;
  bool BorderChange = false;
  int32_t sort_id = 0;
};

// One result page.
struct TAssemblyRecord {
  bool check_img = false;
  QString name_img;
  int32_t id = 0;
  int32_t num = 0;
  int32_t brightness = 0;
  int32_t contrast = 0;
  QString imgOption;
  QString image_path;
  int16_t MultiFile = 0;
  int32_t MultiIndex = 0;
  int16_t Rotate = 0;
  int32_t kod_img = 0;
  int32_t img_width = 0;
  int32_t img_height = 0;
  int32_t img_dpi = 0;
  bool pdf = false;
  QString ocrtext;
  int32_t ocr_start = 0;
  int32_t ocr_end = 0;
};

using TImagesTable = TPageTable<TImageRecord>;
using TAssemblyTable = TPageTable<TAssemblyRecord>;

// A list of thumbnails of one size; the thumbnail of the record with id k is image k - 1.
class TImageList {
 public:
  TImageList(int width, int height) : Width(width), Height(height) {}
  int Count() const { return static_cast<int>(FImages.size()); }
  int Add(const QImage& image);
  void Replace(int index, const QImage& image);
  const QImage& Image(int index) const { return FImages.at(index); }
  void Clear() { FImages.clear(); }
  const int Width;
  const int Height;

 private:
  QVector<QImage> FImages;
};

// The open-file dialog: its filters, folder, file name and the files chosen last.
class TOpenDialog {
 public:
  QString Title;
  QString InitialDir;
  QString FileName;
  QStringList Filters;  // "description (masks)" entries, in order
  QStringList Files;    // the chosen files
  bool Execute(QWidget* parent);
  QString FilterString() const { return Filters.join(";;"); }
};

// The preview buttons of a page view's tool bar, shared by the viewer and the image settings
// dialog: the page as read (source), edited beside read, read beside edited, all edited, then
// after a separator the show-only-image toggle.
struct TSplitModeButtons {
  // Adds the five buttons to the end of the bar, with their tool tips shown as plain text; a
  // click on one of the first four calls splitMode with 1, 2, 3 or 4 (in the order above), a
  // click on the toggle calls showOnlyImage, each through the guard helper.
  void AddSplitModeButtons(QToolBar* bar, const std::function<void(uint8_t)>& splitMode,
                           const std::function<void()>& showOnlyImage);

  QToolButton* btnSource = nullptr;
  QToolButton* btnSource21 = nullptr;
  QToolButton* btnSource12 = nullptr;
  QToolButton* btnNewSource = nullptr;
  QToolButton* tbShowOnlyImage = nullptr;
};

class TDataModHead : public QObject {
  Q_OBJECT
 public:
  TDataModHead();
  ~TDataModHead() override;

  void DataModuleCreate();
  void DataModuleDestroy();

  // Moves the zoom menu's check mark to item n (0-based).
  void CheckZoomMenuItem(int n);
  // The zoom of the zoom menu's item n, in per cent.
  static int ZoomOfItem(int n);
  // Icon `index` of the imgOption list, the tool icons of the viewer and the image settings
  // dialog: 1 crop for all, 2 image only, 3 source/edited, 4 edited/source, 5 source, 10 edited.
  static QIcon OptionIcon(int index);
  // A flat tool button named `name` with option icon `icon`, added to the end of the tool bar.
  static QToolButton* AddOptionButton(QToolBar* bar, const char* name, int icon);

  void acnOpenExecute();
  void acnClearExecute();
  void acnScanerExecute();
  void acnToFastenExecute();
  void acnRecogExecute();
  void acnSaveExecute();
  void acnPDFExecute();
  void acnMSWordExecute();
  void actionOptionExecute();

  // The actions, named as their handlers say, in the order of the action list.
  QAction* acnOpen;
  QAction* acnClear;
  QAction* acnScaner;
  QAction* acnToFasten;
  QAction* acnRecog;
  QAction* acnSave;
  QAction* acnPDF;
  QAction* acnMSWord;
  QAction* actionOption;
  QList<QAction*> Actions() const;

  TImagesTable* mdImages;
  TAssemblyTable* mdAssembly;
  TDataSource* dsImages;
  TImageList* imgLST;
  TImageList* imgAssembly;
  TOpenDialog* od;
  QMenu* popSize;

  QPointer<QWidget> PanelCentre;
  QPointer<QWidget> PanelFooter;
  QPointer<QWidget> PanelLeft;
  QPointer<QWidget> PanelRight;

  TmdSkaloWorkValue* WorkValue = nullptr;

  // Dialogs of the later subsystems, created on demand by the actions; installed at start.
  std::function<QDialog*()> CreateScanDialog;
  std::function<QDialog*()> CreateOptionsDialog;

  // Creates a dialog through the application object, shows it modally, finds it by its form
  // name and frees it; answers the dialog's result. Nothing (QDialog::Rejected) without a creator.
  int RunModalDialog(const std::function<QDialog*()>& create, const QString& formName);
};

extern TDataModHead* DataModHead;

// A bulk edit of mdImages: runs edit with dsImages detached, the guard raised and the table's
// controls disabled. Afterwards, also when edit throws, an edit left open is cancelled, the page
// that was current is located again, dsImages shows the table it showed (mdImages when none) and
// the guard is lowered.
void EditPagesDetached(const std::function<void(TImagesTable&)>& edit);
