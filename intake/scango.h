#pragma once
// The scan dialog: choose a SANE device, see and change its resolution, mode and source, and
// scan one sheet (first source entry) or run the document feeder (second entry). Every sheet is
// streamed into "scandoc.pnm", converted into "scandoc<N>.bmp" in the scandocs work folder and
// imported at once as a new page. The dialog stays open for more scans until it is closed.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TfrmScan : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmScan(QWidget* parent = nullptr);
  ~TfrmScan() override;

  void FormCreate();
  // Shows the last device list of the run and reopens the last device. Runs when the dialog
  // first becomes the active window; later activations keep the user's choices.
  void FormActivate();
  void FormDestroy();

  void btnRefreshDeviceListClick();
  void ComboBox1Change();
  void btnScanGoClick();
  // Fills the resolution, mode and source controls from the chosen device.
  void UpdateDisplayedOptions();
  void GoLocalize();

  QWidget* Panel1;
  QGroupBox* GroupBox1;
  QLabel* lbDetectDevice;
  QComboBox* ComboBox1;
  QPushButton* btnRefreshDeviceList;
  QCheckBox* cbLocalOnly;
  QLabel* lbResolutionDevice;
  QSpinBox* ResolutionEdit;
  QComboBox* ResolutionCombo;
  QLabel* UnsupportedLabel;
  QLabel* lbMode;
  QComboBox* ComboBox2;
  QLabel* lbSource;
  QComboBox* ComboBox3;
  QPushButton* btnScanGo;

  // The list position of the last device that could be opened; -1 at first.
  int32_t PrevDeviceIndex = -1;

 protected:
  bool event(QEvent* e) override;

 private:
  bool FActivated = false;
};

// Makes the dialog for the Scaner action.
QDialog* CreateScanDialog();
