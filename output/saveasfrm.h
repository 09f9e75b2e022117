#pragma once
// The save-as dialog every writer opens before it writes: output folder, base name (with minus
// and plus buttons that step its last number), the date-time and page-count parts, one file or
// one file per page and, for PDF and RTF, the picture quality. It previews the first file's name,
// warns when that file exists, and writes no file itself.
//
// How a writer uses it:
//
//   if (ExecuteSaveAs(DataModHead->WorkValue, parent) == mrCancel) return;  // stop
//   // write to OutputFilePath(*wv, wv->SaveFileName), one file or one per page by wv->OneFile
//
// Reads: WorkValue->ExportPdf, ExportRtf, OcrMode, AssemblyCounter, ExportLossless (after the
// export pixel mapper has run, see SetExportPixelMapper), AssemblyParams->FileExt, jpeg_Ext,
// PdfJpegQuality, and the keys "SaveCurFolder", "SaveCurNameFile", "SaveUseDateTime",
// "SaveUseNumberPages", "SavePagesCaption" of WorkValue->Params.
//
// Writes: WorkValue->SaveFileName (the first file's full name, without folder, on every preview
// update), AssemblyParams->PdfJpegQuality (when the user picks a quality; never while
// WorkValue->Guard is raised), WorkValue->OneFile (1 = one file; on the choice's change and on
// OK). OK (mrOk, 1) stores the five keys in WorkValue->Params. The Cancel button (mrCancel, 2)
// also clears WorkValue->ExportPdf and ExportRtf; closing by the frame or Escape gives mrCancel
// without clearing them.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <functional>

#include "uDialogs.h"

class TmdSkaloWorkValue;

// The folder dialog: answers the chosen folder (without trailing "/"), empty when cancelled.
using TFolderChooser =
    std::function<QString(QWidget* parent, const QString& title, const QString& startDir)>;
// Installs the folder dialog; an empty function restores QFileDialog::getExistingDirectory.
void SetFolderChooser(TFolderChooser chooser);

// Derives WorkValue->ExportLossless from the output settings, changing no stored setting; the
// output's operations install it. Without one, the dialog takes ExportLossless as it stands.
using TExportPixelMapper = std::function<void(TmdSkaloWorkValue& wv)>;
void SetExportPixelMapper(TExportPixelMapper mapper);

class TfrmSaveAs : public QDialog {
  Q_OBJECT
 public:
  // The dialog of the work value wv (not owned); FormCreate has run when it returns.
  explicit TfrmSaveAs(TmdSkaloWorkValue* wv, QWidget* parent = nullptr);

  void FormCreate();
  void GoLocalize();
  void UpdateFileNamePreview();
  void ShowFileExists(const QString& path);
  void SaveDialogSettings();

  void btnSaveOkClick();
  void btnSaveCancelClick();
  void memoSaveFileNameChange();
  void memoSaveSelectFolderChange();
  void cbSaveUseDateTimeClick();
  void cbSaveUseNumberPagesValuesFileNameClick();
  void edtSavePagesChange();
  void rbt0Change();
  void rbt1Change();
  void cbJpgQualityChange();
  void SpeedButton1Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void memoSaveSelectFolderClick();
  void lbSaveMessageFileExistsClick();

  // The full preview name and the folder the existing-file link opens.
  QString PreviewFileName() const { return FPreviewName; }
  QString ExistingFileFolder() const { return FExistingFolder; }

  // Frame close and Escape: the cancel result, the export flags untouched.
  void reject() override;

  QPlainTextEdit* memoSaveSelectFolder;
  QToolButton* SpeedButton3;
  QPlainTextEdit* memoSaveFileName;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton4;
  QLabel* lbSavePreviewFileName;
  QWidget* pnlFileExists;
  QLabel* Image1;
  QLabel* lbSaveMessageFileExists;
  QCheckBox* cbSaveUseDateTime;
  QCheckBox* cbSaveUseNumberPagesValuesFileName;
  QLineEdit* edtSavePages;
  QGroupBox* gbSaveMode;
  QRadioButton* rbt0;
  QRadioButton* rbt1;
  QLabel* lbJpgQuality;
  QComboBox* cbJpgQuality;
  QPushButton* btnSaveOk;
  QPushButton* btnSaveCancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Drops line breaks from a memo (keeping the caret) and fits its height to the wrapped text.
  void TidyMemo(QPlainTextEdit* memo);
  void StepBaseName(const QString& direction);

  TmdSkaloWorkValue* FWorkValue;
  QString FPreviewName;
  QString FExistingFolder;
  bool FTidying = false;
};

// Creates the dialog, shows it modally and frees it: mrOk or mrCancel.
TModalResult ExecuteSaveAs(TmdSkaloWorkValue* wv, QWidget* parent = nullptr);
