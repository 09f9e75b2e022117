#pragma once
// The image settings dialog: brightness and contrast of the current page with a preview of it in
// the dialog's own page view, the page's crop frame editable at any zoom, the values made the
// defaults for new pages or applied to every page. Only OK and "Apply to all" write page records.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <cstdint>

#include "dmHead.h"
#include "uMMPoint.h"

class TViewImageContaner;

// A horizontal track bar that marks a selection range along its channel.
class TTrackBar : public QSlider {
  Q_OBJECT
 public:
  explicit TTrackBar(QWidget* parent = nullptr);
  void SetSelection(int start, int end);
  int SelStart() const { return FSelStart; }
  int SelEnd() const { return FSelEnd; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int FSelStart = 0;
  int FSelEnd = 0;
};

class TfrmImgOptions : public QDialog, public TSplitModeButtons {
  Q_OBJECT
 public:
  explicit TfrmImgOptions(QWidget* parent = nullptr);
  ~TfrmImgOptions() override;

  void FormCreate();
  void FormDestroy();
  void GoLocalize();

  void tbShowOnlyImageClick();
  void imgOptScaleChange();
  void tbBrightnessChange();
  void seBChange();
  void tbContrastChange();
  void seCChange();
  // The view's OnChangePosVertex: the frame as the user left it.
  void ChangePosVertex();
  void btnDefaultClick();
  // Writes the two values into every page record; the dialog stays open.
  void btnSetForAllClick();
  // Stores the values, the defaults, the zoom and the frame, then closes with OK; the caller
  // then marks the page as adjusted or not and redraws the main viewer.
  void btnOKClick();

  QToolBar* ToolBar1;  // with the preview buttons of TSplitModeButtons
  QLabel* pnlScale;
  QComboBox* imgOptScale;
  QWidget* pnlImgOptRight;
  QGroupBox* gbBright;
  TTrackBar* tbBrightness;
  QSpinBox* seB;
  QGroupBox* gbContrast;
  TTrackBar* tbContrast;
  QSpinBox* seC;
  QPushButton* btnSetForAll;
  QCheckBox* cbSetAsDefault;
  QPushButton* btnDefault;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QWidget* pnl;

 private:
  void SetSplitMode(uint8_t Mode);
  // Ticks "Set as default" exactly when both track bars stand at the defaults.
  void DefaultTest();
  // Renders the current page into the view with the view's zoom and CropRect.
  void SetViewImage();
};

// The crop frame as last edited in the dialog: corner 0 (top-left) and corner 2 (bottom-right).
struct TImgOptionsFrame {
  TMMPoint TopLeft;
  TMMPoint BottomRight;
};

// The dialog's page view, while a dialog exists; null otherwise.
extern TViewImageContaner* ImgOptionsView;
// Set from the page's stored frame when the dialog opens and after every edit of the frame.
extern TImgOptionsFrame ImgOptionsFrame;

// Creates the dialog over the main window, shows it modally, finds it by its name
// "frmImgOptions" and frees it; answers mrOk when it closed with OK, else mrCancel.
int ShowImgOptionsDialog();
// Makes the gallery's image settings action and double click open this dialog.
void InstallImgOptionsDialog();
