/*
 * Builds and runs the docked options panel for output images. It has a settings tab (resolution,
 * file format with one page per format, watermark group) and an OCR tab with the recognition
 * language. The panel keeps no values of its own: each handler writes straight into the head data
 * module's work value (AssemblyParams, the watermark fields, OcrLanguage), and watermark changes
 * broadcast a redraw of the current image. FormCreate runs after construction; it detects the OCR
 * engine, fills the lists and loads the stored parameters under the loading flag. The app module
 * creates the form, docks it and forwards language and page-show commands to it.
 */
#include "assemblyOptionF.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "CustomTypes.h"
#include "ProjectWorkValue.h"
#include "dmHead.h"
#include "ocrworker.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uDictionary.h"

TAssemblyOptionAppModule* AssemblyOptionAppModule = nullptr;
// Set while FormCreate loads the stored values. SaveOutputOptions does nothing meanwhile, so each
// setCurrentIndex during loading cannot overwrite fields that have not been loaded yet.
bool AssemblyOptionLoading = false;

// Colour values are in the order ColorFromTColor reads, red in the low byte, which is why 0x0000FF
// is Red and 0xFF0000 is Blue. The table order is the item order of cbWMColor, and ColorIndex
// searches it.
const TStandardColor StandardColors[16] = {
    {0x000000, "Black"},  {0x000080, "Maroon"},  {0x008000, "Green"}, {0x008080, "Olive"},
    {0x800000, "Navy"},   {0x800080, "Purple"},  {0x808000, "Teal"},  {0x808080, "Gray"},
    {0xC0C0C0, "Silver"}, {0x0000FF, "Red"},     {0x00FF00, "Lime"},  {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},   {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},  {0xFFFFFF, "White"},
};

// A function-local static, so the factory exists on first use regardless of start-up order.
// Whatever is assigned to it is what DPIeditButtonClick opens.
std::function<QDialog*()>& OutputDpiDialogFactory() {
  static std::function<QDialog*()> factory;
  return factory;
}

// Kept for the whole run and handed to DetectOcrEngine each time FormCreate runs.
TOcrWorkerOptions& OcrEngineDetectionOptions() {
  static TOcrWorkerOptions options;
  return options;
}

namespace {

const char* const kFormats[] = {"PNG", "JPEG", "TIFF", "BMP"};
const char* const kBitDepths[] = {"1 bits", "4 bits", "8 bits", "24 bits", "32 bits"};
const char* const kJpegExtensions[] = {"JPG", "JPEG"};
const char* const kQualityKeys[] = {"qualHigh", "qualGood", "qualNormal", "qualMedium", "qualLow"};
// Index 0 has no fixed name: FillTranslatedLists puts the translated text for no compression in
// its place.
const char* const kTiffCompressions[] = {nullptr, "CCITTFAX3", "CCITTFAX4", "LZW", "JPEG"};
const char* const kWatermarkNames[] = {"Victory", "Dioganal", "Plus", "Quatro"};
const QString kLanguageFileSuffix = ".traineddata";

// The pages of pcFormat, in their order.
enum { PageBMP = 0, PageJPEG = 1, PageTIFF = 2 };

// Null until the head data module exists, so callers that may run earlier check it.
TmdSkaloWorkValue* WV() {
  return DataModHead ? DataModHead->WorkValue : nullptr;
}

QLabel* NewLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QComboBox* NewList(const char* name, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  list->setMinimumContentsLength(8);
  return list;
}

QSlider* NewTrackBar(const char* name, int min, int max, QWidget* parent) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(min, max);
  return bar;
}

void SetItems(QComboBox* list, const QStringList& items) {
  list->clear();
  list->addItems(items);
}

QStringList Texts(std::initializer_list<const char*> texts) {
  QStringList out;
  for (const char* t : texts) out << QString::fromLatin1(t);
  return out;
}

// A stored list index outside the list takes the index that params.ini's loader gives a missing
// key, so that the list never shows nothing and no index -1 is written back.
template <class T>
void KeepInRange(T& value, int count, int fallback) {
  // Example: a format_out of 7 with count 4 falls back to 2 (TIFF), and so does a negative stored
  // value.
  if (int(value) < 0 || int(value) >= count) value = static_cast<T>(fallback);
}

void NormaliseParams(TAssemblyParams& a) {
  // The fallbacks are TIFF output, LZW compression, 8-bit TIFF, 24-bit JPEG, normal quality, the
  // JPG extension and 8-bit BMP.
  KeepInRange(a.format_out, 4, 2);
  KeepInRange(a.tiff_press, 5, 3);
  KeepInRange(a.tiff_pix, 5, 2);
  KeepInRange(a.jpeg_pix, 2, 1);
  KeepInRange(a.jpeg_quality, 5, 2);
  KeepInRange(a.jpeg_Ext, 2, 0);
  KeepInRange(a.bmp_pix, 5, 2);
  a.tiff_treshold = std::clamp(a.tiff_treshold, 0, 255);
  a.bmp_treshold = std::clamp(a.bmp_treshold, 0, 255);
  // The fax compressions store black and white only (the compression handler's rule).
  if (a.tiff_press == 1 || a.tiff_press == 2) a.tiff_pix = 0;
}

// Stores a list's index unless the list has no selection.
template <class T>
void StoreIndex(T& field, const QComboBox* list) {
  if (list->currentIndex() >= 0) field = static_cast<T>(list->currentIndex());
}

// Lowers the loading flag however the loading ends.
struct TLoadingScope {
  TLoadingScope() { AssemblyOptionLoading = true; }
  ~TLoadingScope() { AssemblyOptionLoading = false; }
};

QIcon ColorSwatch(int32_t colour) {
  QPixmap swatch(16, 16);
  // The 16×16 swatch gets a dark grey one-pixel border (drawRect to 15,15), so a white swatch
  // still has a visible edge.
  swatch.fill(ColorFromTColor(colour));
  QPainter painter(&swatch);
  painter.setPen(Qt::darkGray);
  painter.drawRect(0, 0, 15, 15);
  return QIcon(swatch);
}

}  // namespace

// Builds the widgets only; no stored value is loaded here. The signals are connected after
// FillTranslatedLists, so filling the lists fires no handler. FormCreate runs last, through
// RunCreationHandler.
TfrmAssemblyOption::TfrmAssemblyOption(QWidget* parent) : QWidget(parent) {
  setObjectName("frmAssemblyOption");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pc = new QTabWidget(this);
  pc->setObjectName("pc");
  outer->addWidget(pc);

  // The settings page.
  tsOptionPaste = new QWidget(pc);
  tsOptionPaste->setObjectName("tsOptionPaste");
  // The tab's caption is left empty here; GoLocalize sets it from the translation.
  pc->addTab(tsOptionPaste, QString());
  auto* settings = new QVBoxLayout(tsOptionPaste);
  settings->setContentsMargins(4, 4, 4, 4);
  settings->setSpacing(2);

  lbResolution = NewLabel("lbResolution", tsOptionPaste);
  settings->addWidget(lbResolution);
  auto* dpiRow = new QHBoxLayout;
  dpiRow->setSpacing(0);
  DPIedit = new QLineEdit(tsOptionPaste);
  DPIedit->setObjectName("DPIedit");
  // The field shows the resolution in use; only the dialog behind its button changes it.
  DPIedit->setReadOnly(true);
  DPIeditButton = new QToolButton(tsOptionPaste);
  DPIeditButton->setObjectName("DPIeditButton");
  DPIeditButton->setText("...");
  dpiRow->addWidget(DPIedit, 1);
  dpiRow->addWidget(DPIeditButton);
  settings->addLayout(dpiRow);

  lbFormat = NewLabel("lbFormat", tsOptionPaste);
  settings->addWidget(lbFormat);
  cbFormat = NewList("cbFormat", tsOptionPaste);
  // The item order is the stored format_out: 0 PNG, 1 JPEG, 2 TIFF, 3 BMP. cbFormatChange maps
  // that index to a format page.
  cbFormat->addItems(Texts({kFormats[0], kFormats[1], kFormats[2], kFormats[3]}));
  settings->addWidget(cbFormat);

  pcFormat = new QTabWidget(tsOptionPaste);
  pcFormat->setObjectName("pcFormat");
  settings->addWidget(pcFormat);
  const QStringList depths =
      Texts({kBitDepths[0], kBitDepths[1], kBitDepths[2], kBitDepths[3], kBitDepths[4]});
  auto newPage = [this](const char* name) {
    auto* page = new QWidget(pcFormat);
    page->setObjectName(name);
    pcFormat->addTab(page, QString::fromLatin1(name + 2));  // "BMP", "JPEG", "TIFF"
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    return std::pair{page, layout};
  };

  // The format pages are added in the order of PageBMP, PageJPEG and PageTIFF, because
  // cbFormatChange uses those values as tab indexes.
  auto [bmp, bmpLayout] = newPage("tsBMP");
  tsBMP = bmp;
  lbBmpColors = NewLabel("lbBmpColors", tsBMP);
  cbBMPUotFormat = NewList("cbBMPUotFormat", tsBMP);
  cbBMPUotFormat->addItems(depths);
  lbBmpThreshold = NewLabel("lbBmpThreshold", tsBMP);
  seBMPThreshold = NewTrackBar("seBMPThreshold", 0, 255, tsBMP);
  for (QWidget* w :
       std::initializer_list<QWidget*>{lbBmpColors, cbBMPUotFormat, lbBmpThreshold, seBMPThreshold})
    bmpLayout->addWidget(w);
  bmpLayout->addStretch(1);

  auto [jpeg, jpegLayout] = newPage("tsJPEG");
  tsJPEG = jpeg;
  lbJpgExtension = NewLabel("lbJpgExtension", tsJPEG);
  cbJPGFileExt = NewList("cbJPGFileExt", tsJPEG);
  cbJPGFileExt->addItems(Texts({kJpegExtensions[0], kJpegExtensions[1]}));
  lbJpgColors = NewLabel("lbJpgColors", tsJPEG);
  // The items of this list, like those of cbJpgQuality and cbTiffPress, are translated, so
  // FillTranslatedLists fills them rather than the constructor.
  cbJpgOutFormat = NewList("cbJpgOutFormat", tsJPEG);
  lbQuality = NewLabel("lbQuality", tsJPEG);
  cbJpgQuality = NewList("cbJpgQuality", tsJPEG);
  for (QWidget* w : std::initializer_list<QWidget*>{lbJpgExtension, cbJPGFileExt, lbJpgColors,
                                                    cbJpgOutFormat, lbQuality, cbJpgQuality})
    jpegLayout->addWidget(w);
  jpegLayout->addStretch(1);

  auto [tiff, tiffLayout] = newPage("tsTIFF");
  tsTIFF = tiff;
  lbCompression = NewLabel("lbCompression", tsTIFF);
  cbTiffPress = NewList("cbTiffPress", tsTIFF);
  lbTiffColors = NewLabel("lbTiffColors", tsTIFF);
  cbTiffOutFormat = NewList("cbTiffOutFormat", tsTIFF);
  cbTiffOutFormat->addItems(depths);
  lbTiffThreshold = NewLabel("lbTiffThreshold", tsTIFF);
  seTiffThreshold = NewTrackBar("seTiffThreshold", 0, 255, tsTIFF);
  for (QWidget* w :
       std::initializer_list<QWidget*>{lbCompression, cbTiffPress, lbTiffColors, cbTiffOutFormat,
                                       lbTiffThreshold, seTiffThreshold})
    tiffLayout->addWidget(w);
  tiffLayout->addStretch(1);

  // The watermark page.
  tsWM = new QGroupBox(tsOptionPaste);
  tsWM->setObjectName("tsWM");
  settings->addWidget(tsWM);
  auto* wm = new QVBoxLayout(tsWM);
  wm->setContentsMargins(4, 4, 4, 4);
  wm->setSpacing(2);
  cbWM = new QCheckBox(tsWM);
  cbWM->setObjectName("cbWM");
  icbWM = NewList("icbWM", tsWM);
  // The icon size matches the 50×50 previews that FillWatermarkList draws.
  icbWM->setIconSize(QSize(50, 50));
  lbWMColor = NewLabel("lbWMColor", tsWM);
  cbWMColor = NewList("cbWMColor", tsWM);
  for (const TStandardColor& c : StandardColors)
    cbWMColor->addItem(ColorSwatch(c.Value), QString::fromLatin1(c.Name), c.Value);
  lbWMSize = NewLabel("lbWMSize", tsWM);
  seSizeWaterMark = NewTrackBar("seSizeWaterMark", 1, 4, tsWM);
  seSizeWaterMark->setPageStep(1);
  seSizeWaterMark->setTickPosition(QSlider::TicksBelow);
  lbWMTransparent = NewLabel("lbWMTransparent", tsWM);
  seWMTransparent = NewTrackBar("seWMTransparent", 1, 255, tsWM);
  // Both take their value when the user lets go of them, not at every step of a drag.
  seSizeWaterMark->setTracking(false);
  seWMTransparent->setTracking(false);
  for (QWidget* w :
       std::initializer_list<QWidget*>{cbWM, icbWM, lbWMColor, cbWMColor, lbWMSize, seSizeWaterMark,
                                       lbWMTransparent, seWMTransparent})
    wm->addWidget(w);
  settings->addStretch(1);

  // The OCR page.
  TabSheet1 = new QWidget(pc);
  TabSheet1->setObjectName("TabSheet1");
  pc->addTab(TabSheet1, "OCR");
  auto* ocr = new QVBoxLayout(TabSheet1);
  ocr->setContentsMargins(4, 4, 4, 4);
  ocr->setSpacing(2);
  lbOCRLanguage = NewLabel("lbOCRLanguage", TabSheet1);
  cbOCRLanguage = NewList("cbOCRLanguage", TabSheet1);
  ocr->addWidget(lbOCRLanguage);
  ocr->addWidget(cbOCRLanguage);
  ocr->addStretch(1);

  FillTranslatedLists();

  // currentIndexChanged and valueChanged also fire when the code itself sets a value. This is why
  // the loading code blocks signals or relies on AssemblyOptionLoading.
  const auto onIndex = [this](QComboBox* list, void (TfrmAssemblyOption::*handler)()) {
    connect(list, &QComboBox::currentIndexChanged, this, Guarded(this, handler));
  };
  const auto onValue = [this](QSlider* bar, void (TfrmAssemblyOption::*handler)()) {
    connect(bar, &QSlider::valueChanged, this, Guarded(this, handler));
  };
  connect(DPIeditButton, &QToolButton::clicked, this,
          Guarded(this, &TfrmAssemblyOption::DPIeditButtonClick));
  onIndex(cbFormat, &TfrmAssemblyOption::cbFormatChange);
  onIndex(cbBMPUotFormat, &TfrmAssemblyOption::cbBMPUotFormatChange);
  onIndex(cbTiffOutFormat, &TfrmAssemblyOption::cbTiffOutFormatChange);
  onIndex(cbTiffPress, &TfrmAssemblyOption::cbTiffPressChange);
  onIndex(cbJPGFileExt, &TfrmAssemblyOption::cbJPGFileExtChange);
  onIndex(cbJpgOutFormat, &TfrmAssemblyOption::cbJpgOutFormatChange);
  onIndex(cbJpgQuality, &TfrmAssemblyOption::cbJpgQualityChange);
  onValue(seBMPThreshold, &TfrmAssemblyOption::seBMPThresholdChange);
  onValue(seTiffThreshold, &TfrmAssemblyOption::seTiffThresholdChange);
  connect(cbWM, &QCheckBox::toggled, this, Guarded(this, &TfrmAssemblyOption::cbWMChange));
  onIndex(icbWM, &TfrmAssemblyOption::icbWMChange);
  onIndex(cbWMColor, &TfrmAssemblyOption::cbWMColorChange);
  onValue(seSizeWaterMark, &TfrmAssemblyOption::seSizeWaterMarkClick);
  onValue(seWMTransparent, &TfrmAssemblyOption::seWMTransparentClick);
  onIndex(cbOCRLanguage, &TfrmAssemblyOption::cbOCRLanguageChange);

  RunCreationHandler([this] { FormCreate(); });
}

// Returns leaving the panel unfilled when the head data module is missing.
void TfrmAssemblyOption::FormCreate() {
  TmdSkaloWorkValue* wv = WV();
  if (!wv) return;
  DetectOcrEngine(wv, OcrEngineDetectionOptions());
  FillOcrLanguages();
  ShowOptionsPage(0);
  {
    // Setting the watermark controls is no change of the user's: no redraw.
    const QSignalBlocker b1(cbWM), b2(icbWM), b3(cbWMColor), b4(seSizeWaterMark),
        b5(seWMTransparent);
    cbWM->setChecked(wv->WmUse);
    // A stored kind beyond the list's items leaves no selection (-1).
    icbWM->setCurrentIndex(wv->WmKind < icbWM->count() ? wv->WmKind : -1);
    // ColorIndex answers -1 for a colour outside the table, which leaves the list with no
    // selection.
    cbWMColor->setCurrentIndex(ColorIndex(wv->WmColor));
    seSizeWaterMark->setValue(wv->WmSize);
    seWMTransparent->setValue(wv->WmTransparent);
  }
  FillWatermarkList(seSizeWaterMark->value());
  DPIedit->setText(QString::number(wv->OutputDpi));
  // The scope covers LoadOutputOptions and GoLocalize until the end of FormCreate, so neither the
  // handlers they call directly nor the signals they raise save anything.
  const TLoadingScope loading;
  LoadOutputOptions();
  GoLocalize();
}

void TfrmAssemblyOption::FillOcrLanguages() {
  TmdSkaloWorkValue* wv = WV();
  if (!wv) return;
  // An empty language-folder setting means the current working directory.
  const QString folder = wv->TessdataDir.isEmpty() ? QDir::currentPath() : wv->TessdataDir;
  const QStringList names =
      QDir(folder).entryList({"*" + kLanguageFileSuffix},
                             QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Unsorted);
  const QString wanted = wv->Params->Value("OcrLangDefault") + kLanguageFileSuffix;
  // Without a saved default the language of the user interface chooses one, if it is there.
  const QString fallback =
      (wv->LanguageName.toUpper() == "RUSSIAN" ? "rus" : "eng") + kLanguageFileSuffix;
  {
    const QSignalBlocker block(cbOCRLanguage);
    cbOCRLanguage->clear();
    cbOCRLanguage->addItems(names);
    int index = names.indexOf(wanted);
    // Example: with no saved default and a Russian user interface, rus.traineddata is chosen if it
    // is present. If neither name is found, the index stays -1 and nothing is selected.
    if (index < 0) index = names.indexOf(fallback);
    cbOCRLanguage->setCurrentIndex(index);
  }
  // Called directly because the blocker silenced the index change. This stores the chosen language
  // and saves it back as the default.
  cbOCRLanguageChange();
}

void TfrmAssemblyOption::LoadOutputOptions() {
  // Relies on the head data module existing; FormCreate checks this before calling.
  TAssemblyParams& a = *WV()->AssemblyParams;
  // Stored values are corrected first, so each setCurrentIndex below receives an index inside its
  // list.
  NormaliseParams(a);
  seTiffThreshold->setValue(a.tiff_treshold);
  cbTiffPress->setCurrentIndex(a.tiff_press);
  // Each handler is called after its setCurrentIndex because the signal fires only when the index
  // actually changes. The handlers show or hide the thresholds and enable or lock the TIFF depth
  // list; saving stays off under the loading flag.
  cbTiffPressChange();
  cbTiffOutFormat->setCurrentIndex(a.tiff_pix);
  cbTiffOutFormatChange();
  cbJpgOutFormat->setCurrentIndex(a.jpeg_pix);
  cbJpgQuality->setCurrentIndex(a.jpeg_quality);
  cbJPGFileExt->setCurrentIndex(a.jpeg_Ext);
  cbBMPUotFormat->setCurrentIndex(a.bmp_pix);
  cbBMPUotFormatChange();
  seBMPThreshold->setValue(a.bmp_treshold);
  // The format is set last. cbFormatChange shows the stored format's page and writes format_out
  // directly, outside SaveOutputOptions, so the loading flag does not hold that write back.
  cbFormat->setCurrentIndex(a.format_out);
  cbFormatChange();
}

void TfrmAssemblyOption::FillTranslatedLists() {
  // Blocked because clear and addItems change the index (to -1, then 0). During a language change
  // those passing indexes must not be stored.
  const QSignalBlocker b1(cbTiffPress), b2(cbJpgOutFormat), b3(cbJpgQuality);
  QStringList compressions{UiText("cbTiffPressNONE")};
  for (int i = 1; i < 5; ++i) compressions << QString::fromLatin1(kTiffCompressions[i]);
  SetItems(cbTiffPress, compressions);
  SetItems(cbJpgOutFormat, {UiText("cbJpgOutFormatGreyScale"), "24 bits"});
  QStringList qualities;
  for (const char* key : kQualityKeys) qualities << UiText(key);
  SetItems(cbJpgQuality, qualities);
  // After the refill the stored indexes are put back. Without the head data module the lists stay
  // at their first item.
  if (TmdSkaloWorkValue* wv = WV()) {
    const TAssemblyParams& a = *wv->AssemblyParams;
    cbTiffPress->setCurrentIndex(a.tiff_press);
    cbJpgOutFormat->setCurrentIndex(a.jpeg_pix);
    cbJpgQuality->setCurrentIndex(a.jpeg_quality);
  }
}

void TfrmAssemblyOption::GoLocalize() {
  // Several labels share one text key; for example, all three colour-depth labels use lbColors.
  const std::pair<QLabel*, const char*> labels[] = {
      {lbFormat, "lbFormat"},
      {lbCompression, "lbCompression"},
      {lbTiffColors, "lbColors"},
      {lbJpgColors, "lbColors"},
      {lbBmpColors, "lbColors"},
      {lbTiffThreshold, "lbThreshold"},
      {lbBmpThreshold, "lbThreshold"},
      {lbQuality, "lbQuality"},
      {lbJpgExtension, "lbJpgExtension"},
      {lbResolution, "lbResolution"},
      {lbWMColor, "lbWMColor"},
      {lbWMTransparent, "lbWMTransparent"},
      {lbWMSize, "lbWMSize"},
      {lbOCRLanguage, "lbOCRLanguage"},
  };
  for (const auto& [label, key] : labels) label->setText(UiText(key));
  pc->setTabText(pc->indexOf(tsOptionPaste), UiText("tsFastenOption"));
  tsWM->setTitle(UiText("tsWM"));
  cbWM->setText(UiText("cbWM"));
  // These lists hold translated items, so they are refilled here; the stored choices are restored
  // inside FillTranslatedLists.
  FillTranslatedLists();
}

void TfrmAssemblyOption::ShowOptionsPage(int page) {
  pc->setCurrentIndex(page);
}

void TfrmAssemblyOption::SaveOutputOptions() {
  TmdSkaloWorkValue* wv = WV();
  // Ignored while loading and before the head data module exists. format_out and the watermark
  // fields are stored by their own handlers, not here.
  if (AssemblyOptionLoading || !wv) return;
  TAssemblyParams& a = *wv->AssemblyParams;
  a.tiff_treshold = seTiffThreshold->value();
  StoreIndex(a.tiff_press, cbTiffPress);
  StoreIndex(a.tiff_pix, cbTiffOutFormat);
  StoreIndex(a.jpeg_pix, cbJpgOutFormat);
  StoreIndex(a.jpeg_quality, cbJpgQuality);
  StoreIndex(a.jpeg_Ext, cbJPGFileExt);
  StoreIndex(a.bmp_pix, cbBMPUotFormat);
  a.bmp_treshold = seBMPThreshold->value();
}

// Draws each of the four watermark kinds as a 50×50 preview at the given size, which is the size
// slider's value (1 to 4).
void TfrmAssemblyOption::FillWatermarkList(int size) {
  iWM.clear();
  const TDrawCurrentImage draw;
  for (int kind = 0; kind < 4; ++kind) {
    QImage tile;
    // The tile is repeated as a brush across the preview. If the draw leaves the tile null, the
    // preview stays plain white.
    draw.DrawMarkTile(tile, size, 0, uint8_t(kind), 100);
    QImage preview(50, 50, QImage::Format_RGB32);
    preview.fill(Qt::white);
    if (!tile.isNull()) {
      QPainter painter(&preview);
      painter.fillRect(QRect(0, 0, 49, 49), QBrush(tile));
    }
    iWM << QIcon(QPixmap::fromImage(preview));
  }
  const QSignalBlocker block(icbWM);
  icbWM->clear();
  for (int kind = 0; kind < 4; ++kind)
    icbWM->addItem(iWM[kind], QString::fromLatin1(kWatermarkNames[kind]));
  // Refilling resets the selection to the first kind without a signal, so WmKind is not changed
  // here.
  icbWM->setCurrentIndex(0);
}

// Linear search over the 16 standard colours; answers -1 when none matches.
int TfrmAssemblyOption::ColorIndex(int32_t colour) {
  for (int i = 0; i < 16; ++i)
    if (StandardColors[i].Value == colour) return i;
  return -1;
}

void TfrmAssemblyOption::DPIeditButtonClick() {
  // The dialog may change OutputDpi in the work value. The field is refreshed from it afterwards,
  // whatever the dialog's outcome.
  if (DataModHead) DataModHead->RunModalDialog(OutputDpiDialogFactory(), "frmDPI");
  if (TmdSkaloWorkValue* wv = WV()) DPIedit->setText(QString::number(wv->OutputDpi));
}

void TfrmAssemblyOption::cbFormatChange() {
  const int format = cbFormat->currentIndex();
  for (int page = 0; page < pcFormat->count(); ++page) pcFormat->setTabVisible(page, false);
  // Example: index 1 (JPEG) shows tab PageJPEG = 1, and index 3 (BMP) shows PageBMP = 0. PNG (0)
  // has no page, so the whole format page control is hidden.
  const int page = format == 1 ? PageJPEG : format == 2 ? PageTIFF : format == 3 ? PageBMP : -1;
  if (page >= 0) {
    pcFormat->setTabVisible(page, true);
    pcFormat->setCurrentIndex(page);
  }
  pcFormat->setVisible(page >= 0);
  // A -1 index (no selection) is not stored.
  if (TmdSkaloWorkValue* wv = WV(); wv && format >= 0)
    wv->AssemblyParams->format_out = uint8_t(format);
}

void TfrmAssemblyOption::cbTiffPressChange() {
  const int press = cbTiffPress->currentIndex();
  // The two CCITT fax compressions force and lock 1-bit output, the same rule that NormaliseParams
  // applies to stored values.
  if (press == 1 || press == 2) {
    cbTiffOutFormat->setCurrentIndex(0);
    cbTiffOutFormat->setEnabled(false);
  } else {
    cbTiffOutFormat->setEnabled(true);
  }
  // Called directly because setCurrentIndex(0) fires nothing when 0 is already selected, so the
  // threshold's visibility is updated either way.
  cbTiffOutFormatChange();
  SaveOutputOptions();
}

void TfrmAssemblyOption::cbTiffOutFormatChange() {
  // The threshold applies only to 1-bit output, which is index 0.
  const bool oneBit = cbTiffOutFormat->currentIndex() == 0;
  lbTiffThreshold->setVisible(oneBit);
  seTiffThreshold->setVisible(oneBit);
  SaveOutputOptions();
}

void TfrmAssemblyOption::cbBMPUotFormatChange() {
  const bool oneBit = cbBMPUotFormat->currentIndex() == 0;
  lbBmpThreshold->setVisible(oneBit);
  seBMPThreshold->setVisible(oneBit);
  SaveOutputOptions();
}

void TfrmAssemblyOption::cbJPGFileExtChange() {
  SaveOutputOptions();
}
void TfrmAssemblyOption::cbJpgOutFormatChange() {
  SaveOutputOptions();
}
void TfrmAssemblyOption::cbJpgQualityChange() {
  SaveOutputOptions();
}
void TfrmAssemblyOption::seBMPThresholdChange() {
  SaveOutputOptions();
}
void TfrmAssemblyOption::seTiffThresholdChange() {
  SaveOutputOptions();
}

void TfrmAssemblyOption::cbWMChange() {
  // Each watermark handler writes its own work-value field, then asks the image viewer to redraw
  // the current image with it.
  if (TmdSkaloWorkValue* wv = WV()) wv->WmUse = cbWM->isChecked();
  Broadcast<TImageViewer_ShowCurImage>();
}

void TfrmAssemblyOption::icbWMChange() {
  TmdSkaloWorkValue* wv = WV();
  if (wv && icbWM->currentIndex() >= 0) wv->WmKind = uint8_t(icbWM->currentIndex());
  Broadcast<TImageViewer_ShowCurImage>();
}

void TfrmAssemblyOption::cbWMColorChange() {
  TmdSkaloWorkValue* wv = WV();
  if (wv && cbWMColor->currentIndex() >= 0) wv->WmColor = cbWMColor->currentData().toInt();
  Broadcast<TImageViewer_ShowCurImage>();
}

void TfrmAssemblyOption::seSizeWaterMarkClick() {
  if (TmdSkaloWorkValue* wv = WV()) wv->WmSize = seSizeWaterMark->value();
  Broadcast<TImageViewer_ShowCurImage>();
}

void TfrmAssemblyOption::seWMTransparentClick() {
  // The slider's range of 1 to 255 fits the byte field.
  if (TmdSkaloWorkValue* wv = WV()) wv->WmTransparent = uint8_t(seWMTransparent->value());
  Broadcast<TImageViewer_ShowCurImage>();
}

void TfrmAssemblyOption::cbOCRLanguageChange() {
  TmdSkaloWorkValue* wv = WV();
  const int index = cbOCRLanguage->currentIndex();
  if (!wv || index < 0) return;
  QString language = cbOCRLanguage->itemText(index);
  // The item text is the file name; removing the suffix leaves the language code. Example:
  // eng.traineddata gives eng, which is both used and saved as the default.
  language.chop(kLanguageFileSuffix.size());
  wv->OcrLanguage = language;
  wv->Params->SetValue("OcrLangDefault", language);
}

TAssemblyOptionAppModule::TAssemblyOptionAppModule(QObject* owner) : TAppModule(owner) {}

TAssemblyOptionAppModule::~TAssemblyOptionAppModule() {
  // Clears the global only if it still points to this module, so a later module's pointer is not
  // erased.
  if (AssemblyOptionAppModule == this) AssemblyOptionAppModule = nullptr;
}

void TAssemblyOptionAppModule::DataModuleCreate() {
  TAppModule::DataModuleCreate();
  // The global is set before the form is created.
  AssemblyOptionAppModule = this;
  FForm = new TfrmAssemblyOption;
  // The form is docked on the head data module's right panel, or handed a null panel when that
  // module is missing.
  DockForm(FForm, DataModHead ? DataModHead->PanelRight.data() : nullptr);
}

void TAssemblyOptionAppModule::HandleCommand(TCustomCommand* cmd) {
  TfrmAssemblyOption* form = FForm;
  if (!form) return;
  // A language change retranslates the panel. The two show commands switch to the settings tab (0)
  // or the OCR tab (1).
  if (IsCommand<TChangeLanguage>(cmd))
    form->GoLocalize();
  else if (IsCommand<TAssemblyOptionAssemblyShow>(cmd))
    form->ShowOptionsPage(0);
  else if (IsCommand<TAssemblyOptionOCRShow>(cmd))
    form->ShowOptionsPage(1);
}
