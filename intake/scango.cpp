#include "scango.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <FreeImage.h>

#include "FreeImageQt.h"
#include "dmHead.h"
#include "footer.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uDialogs.h"
#include "uDictionary.h"
#include "uPageFile.h"
#include "uPnmHeader.h"
#include "uSane.h"

namespace {

constexpr int ChunkSize = 1024;
constexpr int ProgressPanel = 4;
constexpr int ProgressSteps = 1000;

TmdSkaloWorkValue* WV() {
  return DataModHead ? DataModHead->WorkValue : nullptr;
}

QLabel* MakeLabel(QWidget* parent, const char* name, int x, int y, Qt::Alignment align = {}) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align | Qt::AlignVCenter);
  label->move(x, y);
  return label;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, int x, int y, int width) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setGeometry(x, y, width, combo->sizeHint().height());
  return combo;
}

// A right-aligned label whose right edge stays where the design's caption ended.
void PlaceRightAligned(QLabel* label, int right) {
  label->adjustSize();
  label->move(right - label->width(), label->y());
}

// The chosen entry of a list, or nothing when none is chosen.
std::optional<QString> ChosenEntry(const QComboBox* combo) {
  if (combo->currentIndex() < 0) return std::nullopt;
  return combo->itemText(combo->currentIndex());
}

// What the user sees while the dialog scans: a wait cursor, the Scan button disabled and the
// footer's progress bar following the bytes of each sheet. Everything is given back when the
// scan ends, also by an error.
class TScanFeedback {
 public:
  TScanFeedback(TmdSkaloWorkValue* wv, QPushButton* button) : FWv(wv), FButton(button) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FButton->setEnabled(false);
    FButton->repaint();
  }
  ~TScanFeedback() {
    Hide();
    FButton->setEnabled(true);
    QApplication::restoreOverrideCursor();
  }
  TScanFeedback(const TScanFeedback&) = delete;
  TScanFeedback& operator=(const TScanFeedback&) = delete;

  // A new sheet of `expected` bytes (0: not known in advance).
  void StartSheet(int64_t expected) {
    FExpected = expected;
    FStep = -1;
    if (QProgressBar* bar = FWv->ProgressBar) {
      bar->setRange(0, expected > 0 ? ProgressSteps : 0);
      bar->setValue(0);
      bar->show();
    }
    if (FWv->StatusBar) FWv->StatusBar->SetPanelOwnerDraw(ProgressPanel, true);
    Broadcast<TFooterWindow_Refresh>();
    Repaint();
  }
  void BytesRead(int64_t bytes) {
    QProgressBar* bar = FWv->ProgressBar;
    if (!bar || FExpected <= 0) return;
    const int step =
        static_cast<int>(std::min<int64_t>(ProgressSteps, bytes * ProgressSteps / FExpected));
    if (step == FStep) return;
    FStep = step;
    bar->setValue(step);
    Repaint();
  }
  void Hide() {
    if (QProgressBar* bar = FWv->ProgressBar) {
      bar->hide();
      bar->setRange(0, 100);
      bar->setValue(0);
    }
    if (FWv->StatusBar) FWv->StatusBar->SetPanelOwnerDraw(ProgressPanel, false);
    Broadcast<TFooterWindow_Refresh>();
  }

 private:
  void Repaint() {
    if (QProgressBar* bar = FWv->ProgressBar; bar && bar->isVisible()) bar->repaint();
  }
  TmdSkaloWorkValue* FWv;
  QPushButton* FButton;
  int64_t FExpected = 0;
  int FStep = -1;
};

// The work file of one sheet: its header, then the image data as SANE delivers it (16-bit
// samples turned into the big-endian order of PNM, 1-bit colour lines widened to 8-bit samples).
class TSheetFile {
 public:
  explicit TSheetFile(const QString& path) : FFile(path) {}
  bool Create() { return FFile.open(QIODevice::ReadWrite | QIODevice::Truncate); }
  QString Error() const { return FFile.errorString(); }

  bool WriteHeader(const QByteArray& header) {
    FHeaderSize = header.size();
    return FFile.write(header) == header.size();
  }
  void SwapSamples(bool swap) { FSwap = swap; }
  // A 1-bit colour frame: each run of 8 pixels of a line comes as a red, a green and a blue
  // byte, a set bit being full intensity. PNM has no 1-bit colour, so every whole line is
  // written as 8-bit samples of 0 or 255; an unfinished last line is left out.
  void WidenBitColour(int32_t pixelsPerLine, int32_t bytesPerLine) {
    FWidePixels = std::max(pixelsPerLine, 0);
    FLineBytes = std::max(bytesPerLine, 3 * ((FWidePixels + 7) / 8));
  }
  // The bytes of one delivered line of a widened frame (0 when the frame is not widened).
  int32_t LineBytes() const { return FWidePixels > 0 ? FLineBytes : 0; }
  bool Write(const unsigned char* data, int length) {
    if (FWidePixels > 0) return WriteWidened(data, length);
    QByteArray bytes(reinterpret_cast<const char*>(data), length);
    if (FSwap) {
      if (FCarry) bytes.prepend(*FCarry);
      FCarry.reset();
      if (bytes.size() % 2) {
        FCarry = bytes.back();
        bytes.chop(1);
      }
      for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    }
    FBytes += length;
    return FFile.write(bytes) == bytes.size();
  }
  int64_t Bytes() const { return FBytes; }

  // Puts a new header in the old one's place; the data after it is moved when the lengths
  // differ (a line count of seven or more characters, or no first header at all).
  bool ReplaceHeader(const QByteArray& header) {
    if (FCarry) FFile.write(&*FCarry, 1);
    FCarry.reset();
    if (header.size() == FHeaderSize) {
      FFile.seek(0);
      const bool ok = FFile.write(header) == header.size();
      FHeaderSize = header.size();
      return ok;
    }
    FFile.seek(FHeaderSize);
    const QByteArray data = FFile.readAll();
    FFile.seek(0);
    if (!FFile.resize(0)) return false;
    FHeaderSize = header.size();
    return FFile.write(header) == header.size() && FFile.write(data) == data.size();
  }
  bool Close() {
    if (FCarry) FFile.write(&*FCarry, 1);
    FCarry.reset();
    const bool ok = FFile.flush();
    FFile.close();
    return ok && FFile.error() == QFileDevice::NoError;
  }
  void Remove() {
    FFile.close();
    FFile.remove();
  }

 private:
  bool WriteWidened(const unsigned char* data, int length) {
    FBytes += length;
    FPending.append(reinterpret_cast<const char*>(data), length);
    QByteArray line(qsizetype(FWidePixels) * 3, '\0');
    qsizetype used = 0;
    for (; FPending.size() - used >= FLineBytes; used += FLineBytes) {
      const auto* in = reinterpret_cast<const unsigned char*>(FPending.constData() + used);
      char* out = line.data();
      for (int32_t x = 0; x < FWidePixels; ++x) {
        const unsigned char* group = in + 3 * (x / 8);
        const int bit = 7 - x % 8;
        for (int c = 0; c < 3; ++c) *out++ = char((group[c] >> bit) & 1 ? 255 : 0);
      }
      if (FFile.write(line) != line.size()) return false;
    }
    FPending.remove(0, used);
    return true;
  }

  QFile FFile;
  qsizetype FHeaderSize = 0;
  int64_t FBytes = 0;
  bool FSwap = false;
  std::optional<char> FCarry;
  int32_t FWidePixels = 0;  // pixels per line of a widened 1-bit colour frame
  int32_t FLineBytes = 0;
  QByteArray FPending;  // the start of a line not yet complete
};

// What the user is told of a sheet of w x h pixels, above the page size limit.
QString SheetTooLargeText(int64_t w, int64_t h) {
  return UiText("msgScanSheetTooLarge").arg(w).arg(h);
}

// Converts the sheet's PNM file into a BMP file and removes the PNM file. False when FreeImage
// could not read or write it; tooLarge then holds the sheet's size when it was above the page
// size limit (a sheet whose length was not known before it was read), else stays empty.
bool ConvertSheet(const QString& pnmPath, const QString& bmpPath, QSize& tooLarge) {
  QFile::remove(bmpPath);  // a file of an earlier run must not pass for this sheet
  bool ok = false;
  {
    // 16-bit samples become 8 bits per sample, which BMP keeps.
    const TDecodedPage sheet = DecodePageFile(pnmPath);
    if (sheet.Decoded())
      ok = FreeImage_Save(FIF_BMP, sheet.Bitmap(), QFile::encodeName(bmpPath).constData(), 0);
    else if (sheet.Status == TPageStatus::TooLarge)
      tooLarge = QSize(sheet.Width, sheet.Height);
  }
  QFile::remove(pnmPath);
  if (!ok) QFile::remove(bmpPath);
  return ok;
}

// One scan run on an open device: one sheet, or sheets until the feeder is empty. Each sheet is
// converted and imported as soon as it is read.
class TScanRun {
 public:
  TScanRun(SANE_Handle handle, TmdSkaloWorkValue* wv, TScanFeedback& feedback)
      : FHandle(handle), FWv(wv), FFeedback(feedback) {}

  // Runs the scan; the text to show the user afterwards, empty when all went well.
  QString Run(bool feeder) {
    // A sheet the program could not open is not scanned at all: the device's parameters before
    // the start tell its size with the options set.
    if (SANE_Parameters p{}; sane_get_parameters(FHandle, &p) == SANE_STATUS_GOOD && TooLarge(p))
      return SheetTooLargeText(p.pixels_per_line, p.lines);
    SANE_Status status = sane_start(FHandle);
    while (status == SANE_STATUS_GOOD) {
      if (!ReadSheet()) return FError;
      ++FSheets;
      if (!feeder) return QString();
      status = sane_start(FHandle);
    }
    // An empty feeder ends a run that scanned at least one sheet.
    if (status == SANE_STATUS_NO_DOCS && FSheets > 0) return QString();
    return UiText("msgScanFailed") + SaneStatusText(status);
  }

 private:
  // Reads one started sheet into the work file, converts and imports it. False (with FError
  // set) when the sheet could not be read, written or converted.
  bool ReadSheet() {
    const QString pnmPath = FWv->ScanDocsDir + "scandoc.pnm";
    TSheetFile file(pnmPath);
    if (!file.Create()) return Fail(file.Error());
    SANE_Parameters p{};
    const bool known = sane_get_parameters(FHandle, &p) == SANE_STATUS_GOOD;
    if (known && TooLarge(p)) {
      // The started sheet's own parameters, which may differ from those told before the start.
      file.Remove();
      FError = SheetTooLargeText(p.pixels_per_line, p.lines);
      return false;
    }
    SANE_Status status = SANE_STATUS_GOOD;
    if (known && IsSingleColour(p.format)) {
      if (!ReadColourFrames(file, p, status)) return FailAndRemove(file);
    } else {
      const bool widen = known && IsBitColour(p.format, p.depth);
      if (known) {
        if (!file.WriteHeader(TPnmHeader::MakePnmHeader(widen ? 8 : p.depth, p.pixels_per_line,
                                                        p.lines, p.format)))
          return FailAndRemove(file);
        file.SwapSamples(p.depth == 16 && QSysInfo::ByteOrder == QSysInfo::LittleEndian);
        if (widen) file.WidenBitColour(p.pixels_per_line, p.bytes_per_line);
      }
      FFeedback.StartSheet(known && p.lines > 0 ? int64_t(p.bytes_per_line) * p.lines : 0);

      unsigned char buffer[ChunkSize];
      do {
        SANE_Int length = 0;
        status = sane_read(FHandle, buffer, ChunkSize, &length);
        if (length > 0 && !file.Write(buffer, length)) return FailAndRemove(file);
        FFeedback.BytesRead(file.Bytes());
      } while (status == SANE_STATUS_GOOD);

      // The true line count, from what was delivered.
      const int32_t lines =
          TPnmHeader::CountLines(file.Bytes(), p.format, p.depth, p.pixels_per_line,
                                 widen ? file.LineBytes() : p.bytes_per_line);
      SANE_Parameters now{};
      if (sane_get_parameters(FHandle, &now) == SANE_STATUS_GOOD &&
          !file.ReplaceHeader(TPnmHeader::MakePnmHeader(widen ? 8 : now.depth, now.pixels_per_line,
                                                        lines, now.format)))
        return FailAndRemove(file);
    }
    if (!file.Close()) return FailAndRemove(file);

    // What was read is kept even when the device broke off.
    const bool readOk = status == SANE_STATUS_EOF;
    if (file.Bytes() > 0 || readOk) {
      const QString bmpPath = FWv->ScanDocsDir + QString("scandoc%1.bmp").arg(FWv->ImageCounter);
      QSize tooLarge;
      if (!ConvertSheet(pnmPath, bmpPath, tooLarge)) {
        const QString name = QFileInfo(pnmPath).fileName();
        if (tooLarge.isEmpty()) return Fail(name);
        return Fail(
            UiText("msgPageFileTooLarge").arg(name).arg(tooLarge.width()).arg(tooLarge.height()));
      }
      FWv->ScanFilePath = bmpPath;
      FWv->LoadImages(2);
    } else {
      QFile::remove(pnmPath);
    }
    if (!readOk) return Fail(SaneStatusText(status));
    return true;
  }
  // A sheet of known size above the page size limit. A three-pass scanner's frame has the
  // sheet's size too.
  static bool TooLarge(const SANE_Parameters& p) {
    return p.pixels_per_line > 0 && p.lines > 0 && !PageSizeAllowed(p.pixels_per_line, p.lines);
  }
  static bool IsBitColour(SANE_Frame format, SANE_Int depth) {
    return format == SANE_FRAME_RGB && depth == 1;
  }
  static bool IsSingleColour(SANE_Frame format) {
    return format == SANE_FRAME_RED || format == SANE_FRAME_GREEN || format == SANE_FRAME_BLUE;
  }
  // A three-pass scanner sends a sheet as one frame per colour: the frames are gathered and
  // written as one interleaved colour image. False when the file cannot be written.
  bool ReadColourFrames(TSheetFile& file, const SANE_Parameters& first, SANE_Status& status) {
    QByteArray planes[3];
    SANE_Parameters f = first;
    FFeedback.StartSheet(first.lines > 0 ? int64_t(3) * first.bytes_per_line * first.lines : 0);
    int64_t total = 0;
    unsigned char buffer[ChunkSize];
    for (;;) {
      QByteArray& plane = planes[f.format - SANE_FRAME_RED];
      plane.clear();
      do {
        SANE_Int length = 0;
        status = sane_read(FHandle, buffer, ChunkSize, &length);
        if (length > 0) plane.append(reinterpret_cast<const char*>(buffer), length);
        total += std::max(length, 0);
        FFeedback.BytesRead(total);
      } while (status == SANE_STATUS_GOOD);
      if (status != SANE_STATUS_EOF || f.last_frame) break;
      status = sane_start(FHandle);
      if (status != SANE_STATUS_GOOD) break;
      if (sane_get_parameters(FHandle, &f) != SANE_STATUS_GOOD || !IsSingleColour(f.format)) {
        status = SANE_STATUS_INVAL;
        break;
      }
    }
    const int32_t ppl = first.pixels_per_line;
    const int sample = first.depth == 16 ? 2 : 1;
    if (first.depth != 8 && first.depth != 16) status = SANE_STATUS_UNSUPPORTED;
    // A line holds at least its pixels' samples, whatever the back end tells.
    const int64_t bpl = std::max<int64_t>(first.bytes_per_line, int64_t(std::max(ppl, 0)) * sample);
    int64_t lines = bpl > 0 && ppl > 0 && status != SANE_STATUS_UNSUPPORTED ? INT32_MAX : 0;
    for (const QByteArray& plane : planes)
      lines = std::min<int64_t>(lines, plane.size() / std::max<int64_t>(bpl, 1));
    QByteArray rgb(lines * ppl * 3 * sample, '\0');
    for (int64_t y = 0; y < lines; ++y)
      for (int32_t x = 0; x < ppl; ++x)
        for (int c = 0; c < 3; ++c)
          std::memcpy(rgb.data() + ((y * ppl + x) * 3 + c) * sample,
                      planes[c].constData() + y * bpl + int64_t(x) * sample, sample);
    file.SwapSamples(sample == 2 && QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    return file.WriteHeader(TPnmHeader::MakePnmHeader(first.depth, ppl, static_cast<int32_t>(lines),
                                                      SANE_FRAME_RGB)) &&
           file.Write(reinterpret_cast<const unsigned char*>(rgb.constData()),
                      static_cast<int>(rgb.size()));
  }
  bool Fail(const QString& reason) {
    FError = UiText("msgScanFailed") + reason;
    return false;
  }
  bool FailAndRemove(TSheetFile& file) {
    Fail(file.Error());
    file.Remove();
    return false;
  }

  SANE_Handle FHandle;
  TmdSkaloWorkValue* FWv;
  TScanFeedback& FFeedback;
  int FSheets = 0;
  QString FError;
};

}  // namespace

TfrmScan::TfrmScan(QWidget* parent) : QDialog(parent) {
  setObjectName("frmScan");
  setFixedSize(654, 334);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Panel1);

  GroupBox1 = new QGroupBox(Panel1);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(10, 10, 654 - 20, 240);

  lbDetectDevice = MakeLabel(GroupBox1, "lbDetectDevice", 9, 16);
  ComboBox1 = MakeCombo(GroupBox1, "ComboBox1", 9, 40, 412);
  btnRefreshDeviceList = new QPushButton(GroupBox1);
  btnRefreshDeviceList->setObjectName("btnRefreshDeviceList");
  btnRefreshDeviceList->setGeometry(432, 40, 184, 30);
  cbLocalOnly = new QCheckBox(GroupBox1);
  cbLocalOnly->setObjectName("cbLocalOnly");
  cbLocalOnly->move(432, 13);
  cbLocalOnly->setChecked(true);

  lbResolutionDevice = MakeLabel(GroupBox1, "lbResolutionDevice", 69, 91, Qt::AlignRight);
  ResolutionEdit = new QSpinBox(GroupBox1);
  ResolutionEdit->setObjectName("ResolutionEdit");
  ResolutionEdit->setGeometry(145, 86, 74, ResolutionEdit->sizeHint().height());
  ResolutionEdit->setRange(1, 600);
  ResolutionEdit->setValue(1);
  ResolutionEdit->hide();
  ResolutionCombo = MakeCombo(GroupBox1, "ResolutionCombo", 145, 85, 119);
  UnsupportedLabel = MakeLabel(GroupBox1, "UnsupportedLabel", 147, 91);
  UnsupportedLabel->setText("Unsupported");
  UnsupportedLabel->adjustSize();
  UnsupportedLabel->hide();

  lbMode = MakeLabel(GroupBox1, "lbMode", 98, 139, Qt::AlignRight);
  ComboBox2 = MakeCombo(GroupBox1, "ComboBox2", 145, 135, 152);
  lbSource = MakeLabel(GroupBox1, "lbSource", 92, 187, Qt::AlignRight);
  ComboBox3 = MakeCombo(GroupBox1, "ComboBox3", 145, 183, 276);

  btnScanGo = new QPushButton(Panel1);
  btnScanGo->setObjectName("btnScanGo");
  btnScanGo->setGeometry(88, 264, 480, 49);
  QFont bold = btnScanGo->font();
  bold.setBold(true);
  bold.setPixelSize(29);
  btnScanGo->setFont(bold);
  btnScanGo->setEnabled(false);

  connect(btnRefreshDeviceList, &QPushButton::clicked, this,
          Guarded([this] { btnRefreshDeviceListClick(); }));
  connect(ComboBox1, &QComboBox::activated, this, Guarded([this] { ComboBox1Change(); }));
  connect(btnScanGo, &QPushButton::clicked, this, Guarded([this] { btnScanGoClick(); }));

  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  FormCreate();
}

TfrmScan::~TfrmScan() {
  FormDestroy();
}

bool TfrmScan::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && !FActivated) {
    const bool handled = QDialog::event(e);
    RunGuarded([this] { FormActivate(); });
    return handled;
  }
  return QDialog::event(e);
}

void TfrmScan::FormCreate() {
  PrevDeviceIndex = -1;
  if (TmdSkaloWorkValue* wv = WV())
    cbLocalOnly->setChecked(TSkaloWorkValue::ParamToBool(wv->Params->Value("onlylocaldevice")));
  GoLocalize();
  setWindowTitle(windowTitle() + " - (libsane " + GetSaneVersion() + ")");
}

void TfrmScan::FormDestroy() {
  if (TmdSkaloWorkValue* wv = WV())
    wv->Params->SetValue("onlylocaldevice", cbLocalOnly->isChecked() ? "true" : "false");
}

void TfrmScan::GoLocalize() {
  setWindowTitle(UiText("frmCaption"));
  lbDetectDevice->setText(UiText("lbDetectDevice"));
  lbDetectDevice->adjustSize();
  const struct {
    QLabel* Label;
    const char* Key;
    int Right;
  } rightAligned[] = {{lbResolutionDevice, "lbResolutionDevice", 135},
                      {lbMode, "lbMode", 135},
                      {lbSource, "lbSource", 135}};
  for (const auto& r : rightAligned) {
    r.Label->setText(UiText(r.Key));
    PlaceRightAligned(r.Label, r.Right);
  }
  btnRefreshDeviceList->setText(UiText("btnRefreshDeviceList"));
  btnScanGo->setText(UiText("btnScanGo"));
  cbLocalOnly->setText(UiText("cbLocalOnlyDevice"));
  cbLocalOnly->adjustSize();
}

void TfrmScan::FormActivate() {
  FActivated = true;
  if (isVisible()) repaint();
  TmdSkaloWorkValue* wv = WV();
  if (!wv || wv->ScannerNames.isEmpty()) return;
  ComboBox1->clear();
  for (int i = 0; i < wv->ScannerNames.size(); ++i)
    ComboBox1->addItem(wv->ScannerDescriptions.value(i) + " [" + wv->ScannerNames[i] + "]");
  ComboBox1->setCurrentIndex(wv->ScannerIndex < ComboBox1->count() ? wv->ScannerIndex : -1);
  ComboBox1Change();
}

void TfrmScan::btnRefreshDeviceListClick() {
  TmdSkaloWorkValue* wv = WV();
  if (!wv) return;
  btnRefreshDeviceList->setEnabled(false);
  btnRefreshDeviceList->repaint();
  QStringList items;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GetSaneDeviceList(items, wv->ScannerDescriptions, wv->ScannerNames, cbLocalOnly->isChecked());
    QApplication::restoreOverrideCursor();
  }
  ComboBox1->clear();
  ComboBox1->addItems(items);
  if (items.isEmpty()) {
    Dialogs()->ShowMessage(UiText("msgDeviceNoScnners"));
  } else {
    ComboBox1->setCurrentIndex(0);
    UpdateDisplayedOptions();
  }
  btnScanGo->setEnabled(ComboBox1->currentIndex() >= 0);
  btnRefreshDeviceList->setEnabled(true);
}

void TfrmScan::ComboBox1Change() {
  if (ComboBox1->currentIndex() >= 0) UpdateDisplayedOptions();
  btnScanGo->setEnabled(ComboBox1->currentIndex() >= 0);
}

void TfrmScan::UpdateDisplayedOptions() {
  TmdSkaloWorkValue* wv = WV();
  const int chosen = ComboBox1->currentIndex();
  if (!wv || chosen < 0) return;
  wv->ScannerIndex = chosen;
  ComboBox2->clear();
  ComboBox3->clear();

  TSaneSession session;
  if (!session.Ok()) return;
  TSaneDevice device;
  if (device.Open(wv->ScannerNames.value(chosen)) != SANE_STATUS_GOOD) {
    if (ComboBox1->count() > 0 && PrevDeviceIndex >= 0) ComboBox1->setCurrentIndex(PrevDeviceIndex);
    return;
  }
  PrevDeviceIndex = chosen;
  SANE_Handle h = device.Handle();

  // Resolution: a range in the spin edit, a list of values in the combo box. Fixed-point
  // values are shown as numbers of dots per inch.
  SANE_Value_Type resolutionType = SANE_TYPE_INT;
  if (const auto d = GetSaneOptionDescriptor(h, "resolution")) {
    resolutionType = d->type;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
      ResolutionCombo->hide();
      ResolutionEdit->show();
      const SANE_Range* range = d->constraint.range;
      if (d->type == SANE_TYPE_FIXED) {
        ResolutionEdit->setMinimum(static_cast<int>(std::trunc(SaneUnfix(range->min))));
        ResolutionEdit->setMaximum(static_cast<int>(std::trunc(SaneUnfix(range->max))));
      } else {
        ResolutionEdit->setMinimum(range->min);
        ResolutionEdit->setMaximum(range->max);
      }
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
      ResolutionCombo->show();
      ResolutionEdit->hide();
      ResolutionCombo->clear();
      const SANE_Word* list = d->constraint.word_list;
      for (SANE_Word i = 1; i <= list[0]; ++i)
        ResolutionCombo->addItem(SaneWordText(list[i], d->type));
      ResolutionCombo->setCurrentIndex(ResolutionCombo->count() > 0 ? 0 : -1);
    }
  }
  const int32_t r = GetSaneResolution(h);
  if (ResolutionEdit->isVisibleTo(GroupBox1)) {
    const double shown = resolutionType == SANE_TYPE_FIXED ? std::nearbyint(SaneUnfix(r)) : r;
    ResolutionEdit->setValue(static_cast<int>(
        std::clamp<double>(shown, ResolutionEdit->minimum(), ResolutionEdit->maximum())));
  } else {
    ResolutionCombo->setCurrentIndex(ResolutionCombo->findText(SaneWordText(r, resolutionType)));
  }
  UnsupportedLabel->hide();
  if (r < 0) {
    ResolutionEdit->hide();
    ResolutionCombo->hide();
    UnsupportedLabel->show();
  }

  // Mode and source: the values the device offers, its current one chosen.
  const struct {
    const char* Option;
    QComboBox* Combo;
    QString (*Current)(SANE_Handle);
  } lists[] = {{"mode", ComboBox2, GetSaneMode}, {"source", ComboBox3, GetSaneSource}};
  for (const auto& l : lists) {
    const auto d = GetSaneOptionDescriptor(h, l.Option);
    if (!d || d->constraint_type != SANE_CONSTRAINT_STRING_LIST || !d->constraint.string_list)
      continue;
    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
      l.Combo->addItem(QString::fromUtf8(*s));
    l.Combo->setCurrentIndex(l.Combo->findText(l.Current(h), Qt::MatchExactly));
  }
}

void TfrmScan::btnScanGoClick() {
  TmdSkaloWorkValue* wv = WV();
  if (!wv) return;
  if (ResolutionEdit->value() == 1 && ResolutionCombo->count() == 0) {
    if (Dialogs()->AskYesNo(UiText("msgDeviceNotRespondig")) == mrYes) ComboBox1Change();
    return;
  }
  const int chosen = ComboBox1->currentIndex();
  if (chosen < 0) return;

  QString error;
  {
    TScanFeedback feedback(wv, btnScanGo);
    TSaneSession session;
    if (!session.Ok()) return;
    TSaneDevice device;
    if (device.Open(wv->ScannerNames.value(chosen)) != SANE_STATUS_GOOD) return;
    device.CancelOnClose = true;
    SANE_Handle h = device.Handle();

    // An option without a chosen entry keeps the device's own value.
    if (const auto source = ChosenEntry(ComboBox3)) SetSaneOption(h, "source", *source);
    if (ResolutionEdit->isVisibleTo(GroupBox1))
      SetSaneOption(h, "resolution", QString::number(ResolutionEdit->value()));
    else if (const auto res = ChosenEntry(ResolutionCombo);
             res && ResolutionCombo->isVisibleTo(GroupBox1))
      SetSaneOption(h, "resolution", *res);
    if (const auto mode = ChosenEntry(ComboBox2)) SetSaneOption(h, "mode", *mode);

    // Entry 0 (or a device without a source list) scans one sheet, entry 1 runs the feeder;
    // further entries scan nothing.
    const int source = ComboBox3->currentIndex();
    if (source > 1) return;
    TScanRun run(h, wv, feedback);
    error = run.Run(source == 1);
  }
  if (!error.isEmpty()) Dialogs()->ShowMessage(error);
}

QDialog* CreateScanDialog() {
  return new TfrmScan;
}
