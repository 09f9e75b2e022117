#pragma once
// The output-resolution dialog: 72 dpi, 96 dpi or a custom resolution, with the matching page
// size in pixels. The options panel creates it on demand, shows it modally and drops it:
//
//   TfrmDPI dialog(DataModHead->WorkValue, this);
//   dialog.exec();
//   // then show WorkValue->OutputDpi, whether the user confirmed or cancelled
//
// It reads WorkValue->DpiMode (1 = 72 dpi, 2 = 96 dpi, 4 = custom) and, for the custom choice,
// WorkValue->OutputDpi. OK writes WorkValue->OutputPageWidth, OutputPageHeight, DpiMode and
// OutputDpi and the settings keys "dpi_def", "dpi_width", "dpi_height" of WorkValue->Params;
// Cancel changes nothing.

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <cstdint>

class TSkaloWorkValue;

// The page size in pixels of a resolution, width and height: 595 x 844 at 72 dpi (mode 1),
// 794 x 1126 at 96 dpi (mode 2), round(dpi x 8.27) x round(dpi x 11.729) for a custom one.
struct TOutputPageSize {
  int32_t Width = 0;
  int32_t Height = 0;
};
TOutputPageSize CustomPageSize(int32_t dpi);

class TfrmDPI : public QDialog {
  Q_OBJECT
 public:
  // The dialog of the work value wv (not owned); FormCreate has run when it returns.
  explicit TfrmDPI(TSkaloWorkValue* wv, QWidget* parent = nullptr);

  void FormCreate();
  void GoLocalize();
  void btnOkClick();
  void rd1Click();
  void rd2Click();
  void rd4Click();

  QGroupBox* rgDpi;
  QRadioButton* rd1;
  QRadioButton* rd2;
  QRadioButton* rd4;
  QSpinBox* speDPI;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  void UpdateSpinEnabled();
  TSkaloWorkValue* FWorkValue;
};
