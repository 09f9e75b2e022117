#pragma once
// The output options panel: the right-hand panel of the main window. Its settings page sets what
// the assembly produces (resolution, file format and colour depth, JPEG quality and extension,
// TIFF compression, black/white thresholds, the watermark); its OCR page chooses the OCR
// language. Every change goes at once into TAssemblyParams or the work value.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "ocrworker.h"
#include "uAppModule.h"

class TAssemblyParams;

// Creates the output-resolution dialog (form name "frmDPI") that the resolution button opens.
// The program block installs it; while none is installed the button only refreshes the field.
std::function<QDialog*()>& OutputDpiDialogFactory();

// Where the panel's creation finds pagereader to learn the engine version: the program's own
// folder unless ProgramDir is set.
TOcrWorkerOptions& OcrEngineDetectionOptions();

// The 16 standard colours of the watermark colour box, as $00BBGGRR values, and their names.
struct TStandardColor {
  int32_t Value;
  const char* Name;
};
extern const TStandardColor StandardColors[16];

class TfrmAssemblyOption : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmAssemblyOption(QWidget* parent = nullptr);

  // Detects the OCR engine, lists the OCR languages and copies the stored values into the
  // controls; run once by the constructor.
  void FormCreate();
  // Texts of the current language; the lists with translated items are refilled.
  void GoLocalize();
  // 0 the settings page, 1 the OCR page.
  void ShowOptionsPage(int page);
  // Copies the list indices and threshold positions into TAssemblyParams (not while loading).
  void SaveOutputOptions();
  // Draws the four watermark previews at this size and refills the watermark kind list.
  void FillWatermarkList(int size);
  // Lists the "*.traineddata" files of WorkValue->TessdataDir (the current folder when it is
  // empty) in folder order and selects the saved default, else the one of the UI language.
  void FillOcrLanguages();

  // Handlers of the controls.
  void DPIeditButtonClick();
  void cbFormatChange();
  void cbBMPUotFormatChange();
  void cbTiffOutFormatChange();
  void cbTiffPressChange();
  void cbJPGFileExtChange();
  void cbJpgOutFormatChange();
  void cbJpgQualityChange();
  void seBMPThresholdChange();
  void seTiffThresholdChange();
  void cbWMChange();
  void icbWMChange();
  void cbWMColorChange();
  void seSizeWaterMarkClick();
  void seWMTransparentClick();
  void cbOCRLanguageChange();

  QTabWidget* pc;
  QWidget* tsOptionPaste;
  QLabel* lbResolution;
  QLineEdit* DPIedit;
  QToolButton* DPIeditButton;
  QLabel* lbFormat;
  QComboBox* cbFormat;
  QTabWidget* pcFormat;
  QWidget* tsBMP;
  QLabel* lbBmpColors;
  QComboBox* cbBMPUotFormat;
  QLabel* lbBmpThreshold;
  QSlider* seBMPThreshold;
  QWidget* tsJPEG;
  QLabel* lbJpgExtension;
  QComboBox* cbJPGFileExt;
  QLabel* lbJpgColors;
  QComboBox* cbJpgOutFormat;
  QLabel* lbQuality;
  QComboBox* cbJpgQuality;
  QWidget* tsTIFF;
  QLabel* lbCompression;
  QComboBox* cbTiffPress;
  QLabel* lbTiffColors;
  QComboBox* cbTiffOutFormat;
  QLabel* lbTiffThreshold;
  QSlider* seTiffThreshold;
  QGroupBox* tsWM;
  QCheckBox* cbWM;
  QComboBox* icbWM;
  QList<QIcon> iWM;
  QLabel* lbWMColor;
  QComboBox* cbWMColor;
  QLabel* lbWMSize;
  QSlider* seSizeWaterMark;
  QLabel* lbWMTransparent;
  QSlider* seWMTransparent;
  QWidget* TabSheet1;
  QLabel* lbOCRLanguage;
  QComboBox* cbOCRLanguage;

 private:
  // Fills the lists whose items are dictionary texts and selects their stored values.
  void FillTranslatedLists();
  // Copies TAssemblyParams into the controls with the handlers that depend on them.
  void LoadOutputOptions();
  // The colour box entry of a colour, -1 when it is not one of the standard colours.
  static int ColorIndex(int32_t colour);
};

class TAssemblyOptionAppModule : public TAppModule {
  Q_OBJECT
 public:
  explicit TAssemblyOptionAppModule(QObject* owner);
  ~TAssemblyOptionAppModule() override;
  // Nothing reads module names; this one answers as the options panel.
  QString ModuleName() const override { return "AssemblyOption"; }
  void DataModuleCreate() override;
  void HandleCommand(TCustomCommand* cmd) override;
  TfrmAssemblyOption* Form() const { return FForm; }

 private:
  QPointer<TfrmAssemblyOption> FForm;  // owned (docked form)
};

// The one options panel module, set by its creation handler.
extern TAssemblyOptionAppModule* AssemblyOptionAppModule;
// Raised while the panel copies stored values into its controls; the change handlers then do
// not copy values back into TAssemblyParams.
extern bool AssemblyOptionLoading;
