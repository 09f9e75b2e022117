#pragma once
// The viewer module: the centre panel. It shows the page on show in the page view with its crop
// frame, a result page in the result view, or the recognised text, as each redraw request finds
// the tables; it writes every edit of the crop frame back into the page record, turns the page
// on show, and offers the before/after preview buttons, the show-only-image toggle and the
// copying of one page's crop frame to the other pages.

#include <QDialog>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "dmHead.h"
#include "uAppModule.h"

class TViewImageContaner;
class TViewAssemblyImageContaner;

// Makes the crop-for-all dialog (form name "frmSetCropForAll"); installed by the program block.
// While it is empty the crop-for-all button opens nothing.
extern std::function<QDialog*()> CreateSetCropForAllDialog;

class TfrmImageViewer : public QWidget, public TSplitModeButtons {
  Q_OBJECT
 public:
  explicit TfrmImageViewer(QWidget* parent = nullptr);

  void FormCreate();
  void tbShowOnlyImageClick();
  void btnSetCropForAllClick();
  void pcIMGChange() {}
  // Copies the current page's crop frame to the other pages: mode 1 to those whose frame was
  // never set, mode 2 to all.
  void SetAllCrop(uint8_t Mode);

  QWidget* pnlFooterImgViewer;
  QToolBar* ToolBar1;  // the preview buttons of TSplitModeButtons, then btnSetCropForAll
  QToolButton* btnSetCropForAll;
  QStackedWidget* pcIMG;
  QWidget* tsIMGAssembly;
  QWidget* pnlCentrImgAssembly;
  QWidget* tsIMGViewer;
  QWidget* pnlCentrImgViewer;
  QWidget* tsOCRViewer;
  QPlainTextEdit* Memo1;

 private:
  // The page view: the only control inside pnlCentrImgViewer.
  TViewImageContaner* PageView() const;
  void SetSplitMode(uint8_t Mode);
};

class TImageViewerAppModule : public TAppModule {
  Q_OBJECT
 public:
  using TAppModule::TAppModule;
  ~TImageViewerAppModule() override;
  QString ModuleName() const override { return "ImageViewer"; }
  void DataModuleCreate() override;
  void HandleCommand(TCustomCommand* cmd) override;
  TfrmImageViewer* Form() const { return ViewerForm; }

  // Shows what the tables ask for: the page on show, a result page or the recognised text.
  void ShowCurrentImage();
  // A quarter turn of the page on show: 90 to the left, any other angle to the right.
  void RotateCurrent(int32_t Angle);
  // Writes the crop cell's corners 0 and 2 into the current page record and marks its frame as
  // set by the user.
  void StoreCropFrame();

  TfrmImageViewer* ViewerForm = nullptr;               // owned (docked form)
  TViewImageContaner* PageView = nullptr;              // inside pnlCentrImgViewer
  TViewAssemblyImageContaner* AssemblyView = nullptr;  // inside pnlCentrImgAssembly
};

// The one viewer module, set by its creation handler.
extern TImageViewerAppModule* ImageViewerAppModule;
