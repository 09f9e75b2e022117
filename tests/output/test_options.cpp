// The output options panel docked in a real main window, with the real pagereader beside the
// test program for the engine detection.

#include <dirent.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "ProgramTest.h"
#include "ProjectWorkValue.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "assemblyOptionF.h"
#include "dmHead.h"
#include "frmMain.h"
#include "tessdatadir.h"
#include "uCommands.h"
#include "uDictionary.h"

namespace {

// Stands for the viewer: counts the redraws it is asked for.
class TProbe : public TProbeModule {
 public:
  // Counts only ShowCurImage commands and ignores every other broadcast.
  void HandleCommand(TCustomCommand* cmd) override {
    if (IsCommand<TImageViewer_ShowCurImage>(cmd)) ++Redraws;
  }
  int Redraws = 0;
};

// The "*.traineddata" entries of a folder in the order the system lists them.
QStringList LanguageFilesInListingOrder(const QString& folder) {
  // Uses readdir rather than QDir, so the order is the raw file-system order that the panel's list
  // is expected to match. The suffix match is case-sensitive, so ENG.TRAINEDDATA is left out. A
  // folder that cannot be opened gives an empty list.
  QStringList out;
  DIR* dir = opendir(QFile::encodeName(folder).constData());
  if (!dir) return out;
  while (const dirent* entry = readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    if (name.endsWith(".traineddata")) out << name;
  }
  closedir(dir);
  return out;
}

QStringList Items(const QComboBox* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
  return out;
}

// A hidden tab widget counts as showing no page. Otherwise the result is the object names of the
// visible tabs, in tab order.
QStringList VisibleFormatPages(const QTabWidget* pages) {
  QStringList out;
  if (pages->isHidden()) return out;
  for (int i = 0; i < pages->count(); ++i)
    if (pages->isTabVisible(i)) out << pages->widget(i)->objectName();
  return out;
}

// The output parameters the panel writes, for comparing whole sets.
struct TParams {
  // The defaulted operator== compares every field, so whole sets can be checked in one EXPECT.
  int format_out, jpeg_pix, jpeg_quality, tiff_pix, tiff_press, tiff_treshold, bmp_pix,
      bmp_treshold, jpeg_Ext;
  bool operator==(const TParams&) const = default;
};
// Copies the nine fields in the struct's order.
TParams ParamsOf(const TAssemblyParams& a) {
  return {a.format_out,    a.jpeg_pix, a.jpeg_quality, a.tiff_pix, a.tiff_press,
          a.tiff_treshold, a.bmp_pix,  a.bmp_treshold, a.jpeg_Ext};
}
// gtest calls PrintTo to show a failing TParams as readable fields instead of raw bytes.
void PrintTo(const TParams& p, std::ostream* os) {
  *os << "format " << p.format_out << " jpeg " << p.jpeg_pix << "/" << p.jpeg_quality << "/"
      << p.jpeg_Ext << " tiff " << p.tiff_pix << "/" << p.tiff_press << "/" << p.tiff_treshold
      << " bmp " << p.bmp_pix << "/" << p.bmp_treshold;
}

class OptionsPanel : public ProgramTest {
 protected:
  // Starts the main window with the probe as an extra module, so it receives every broadcast.
  void SetUp() override {
    Start(ModuleSteps(), MainWindow, {&Probe});
    WV->ConfigDir.clear();  // nothing to save at the end
  }
  // Creates the module through the module factory and registers it after the others.
  void Create() {
    // Kept apart from SetUp so that tests can set stored values before the panel loads them.
    Module = AddModule<TAssemblyOptionAppModule>(3);
    Form = Module->Form();
    ASSERT_NE(Form, nullptr);
  }
  // The dialog factory and the detection options are global. They are reset before the base
  // tear-down so that no test's settings carry into the next.
  void TearDown() override {
    OutputDpiDialogFactory() = nullptr;
    OcrEngineDetectionOptions() = {};
    ProgramTest::TearDown();
  }
  // The assembly parameters the panel reads at creation and writes on each change.
  TAssemblyParams& Params() { return *WV->AssemblyParams; }

  TTestHome Home;
  // Collects the message and error texts the panel would show; tests expect them to be empty.
  TRecordingDialogs Dialogs;
  TProbe Probe;
  TAssemblyOptionAppModule* Module = nullptr;
  TfrmAssemblyOption* Form = nullptr;
};

}  // namespace

// Creation must detect the engine through the real pagereader, fill the OCR list from its data
// folder and select the saved default. It must show every stored value without changing it and
// without asking for a redraw.
TEST_F(OptionsPanel, CreationDetectsTheEngineAndShowsTheStoredValues) {
  TAssemblyParams& a = Params();
  a.format_out = 1;
  a.jpeg_Ext = 1;
  a.jpeg_quality = 4;
  a.jpeg_pix = 0;
  a.tiff_press = 3;
  a.tiff_pix = 0;
  a.tiff_treshold = 100;
  a.bmp_pix = 4;
  a.bmp_treshold = 50;
  // Snapshot taken before creation and compared at the end, to show that loading writes nothing
  // back.
  const TParams stored = ParamsOf(a);
  WV->WmUse = true;
  // Red sits in the low byte; blue is 0xFF0000 in the watermark test.
  WV->WmColor = 0x0000FF;  // red
  WV->WmSize = 3;
  WV->WmTransparent = 120;
  WV->OutputDpi = 150;
  // With osd as the saved default, the list must select osd.traineddata, and OcrLanguage becomes
  // osd.
  WV->Params->SetValue("OcrLangDefault", "osd");
  Create();

  EXPECT_EQ(AssemblyOptionAppModule, Module);
  EXPECT_EQ(Form->parentWidget(), Main->pnlRight);
  EXPECT_EQ(Form->objectName(), "frmAssemblyOption");
  // The loading flag is false again once creation returns.
  EXPECT_FALSE(AssemblyOptionLoading);
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("; ").toStdString();

  // The engine as pagereader reports it, and its data folder's languages in listing order.
  EXPECT_TRUE(WV->TesseractVersion.startsWith("5.")) << WV->TesseractVersion.toStdString();
  EXPECT_EQ(WV->TessdataDir, FindTessdataDir(WV->TesseractVersion));
  // The expected list comes from readdir on the detected folder, so it follows this machine's
  // installation and order.
  const QStringList files = LanguageFilesInListingOrder(WV->TessdataDir);
  EXPECT_TRUE(files.contains("eng.traineddata"));
  EXPECT_EQ(Items(Form->cbOCRLanguage), files);
  EXPECT_EQ(Form->cbOCRLanguage->currentText(), "osd.traineddata");
  EXPECT_EQ(WV->OcrLanguage, "osd");

  EXPECT_EQ(Form->pc->currentWidget(), Form->tsOptionPaste);
  EXPECT_EQ(Form->DPIedit->text(), "150");
  // format_out 1 shows only the JPEG page.
  EXPECT_EQ(VisibleFormatPages(Form->pcFormat), QStringList{"tsJPEG"});
  EXPECT_EQ(Form->pcFormat->currentWidget(), Form->tsJPEG);
  EXPECT_EQ(Form->cbFormat->currentText(), "JPEG");
  EXPECT_EQ(Form->cbJPGFileExt->currentText(), "JPEG");
  // jpeg_quality 4 shows as the low, best-compression entry, and jpeg_pix 0 shows as Grayscale.
  EXPECT_EQ(Form->cbJpgQuality->currentText(), "Low - Best compression");
  EXPECT_EQ(Form->cbJpgOutFormat->currentText(), "Grayscale");
  EXPECT_EQ(Form->cbTiffPress->currentText(), "LZW");
  // With LZW (tiff_press 3), the colour list stays enabled, and tiff_pix 0 shows as 1 bits with
  // its threshold visible.
  EXPECT_TRUE(Form->cbTiffOutFormat->isEnabled());
  EXPECT_EQ(Form->cbTiffOutFormat->currentText(), "1 bits");
  EXPECT_EQ(Form->seTiffThreshold->value(), 100);
  EXPECT_FALSE(Form->seTiffThreshold->isHidden());
  EXPECT_FALSE(Form->lbTiffThreshold->isHidden());
  // bmp_pix 4 shows as 32 bits. That is not one-bit, so the BMP threshold and its label are
  // hidden.
  EXPECT_EQ(Form->cbBMPUotFormat->currentText(), "32 bits");
  EXPECT_EQ(Form->seBMPThreshold->value(), 50);
  EXPECT_TRUE(Form->seBMPThreshold->isHidden());
  EXPECT_TRUE(Form->lbBmpThreshold->isHidden());
  EXPECT_EQ(ParamsOf(a), stored);

  EXPECT_TRUE(Form->cbWM->isChecked());
  EXPECT_EQ(Form->cbWMColor->currentText(), "Red");
  // Sixteen colour entries; the stored red matches one of them, so it is selected.
  EXPECT_EQ(Form->cbWMColor->count(), 16);
  EXPECT_EQ(Form->seSizeWaterMark->value(), 3);
  EXPECT_EQ(Form->seWMTransparent->value(), 120);
  EXPECT_EQ(Items(Form->icbWM), QStringList({"Victory", "Dioganal", "Plus", "Quatro"}));
  EXPECT_EQ(Form->icbWM->currentIndex(), 0);
  EXPECT_EQ(Probe.Redraws, 0);  // setting the controls is no change of the user's
  EXPECT_EQ(WV->WmSize, 3);
  EXPECT_EQ(WV->WmTransparent, 120);
  EXPECT_EQ(WV->WmColor, 0x0000FF);

  // The previews: 50 x 50, the pattern in the area (0, 0)-(49, 49) and white beyond it. The
  // cross (kind 3) runs through the corner of every tile.
  ASSERT_EQ(Form->iWM.size(), 4);
  // The cross preview uses watermark size 3, a 30-pixel tile, so the line crossings lie at 0,0 and
  // 30,30. Column 49 and row 49 lie outside the pattern's area and must stay white.
  const QImage cross = Form->iWM[3].pixmap(50, 50).toImage();
  ASSERT_EQ(cross.size(), QSize(50, 50));
  EXPECT_EQ(cross.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(cross.pixelColor(30, 30), QColor(Qt::black));  // the tile of size 3 is 30 pixels
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(cross.pixelColor(49, i), QColor(Qt::white)) << i;
    EXPECT_EQ(cross.pixelColor(i, 49), QColor(Qt::white)) << i;
  }

  // Each name must resolve through findChild on the main window, which shows the form sits below
  // it with these object names.
  for (const char* name : {"pc",
                           "tsOptionPaste",
                           "DPIedit",
                           "cbFormat",
                           "pcFormat",
                           "tsBMP",
                           "tsJPEG",
                           "tsTIFF",
                           "cbBMPUotFormat",
                           "seBMPThreshold",
                           "cbJPGFileExt",
                           "cbJpgOutFormat",
                           "cbJpgQuality",
                           "cbTiffPress",
                           "cbTiffOutFormat",
                           "seTiffThreshold",
                           "tsWM",
                           "cbWM",
                           "icbWM",
                           "cbWMColor",
                           "seSizeWaterMark",
                           "seWMTransparent",
                           "TabSheet1",
                           "cbOCRLanguage",
                           "lbFormat",
                           "lbResolution",
                           "lbCompression",
                           "lbQuality",
                           "lbJpgExtension",
                           "lbWMColor",
                           "lbWMSize",
                           "lbWMTransparent",
                           "lbOCRLanguage"})
    EXPECT_NE(Main->findChild<QWidget*>(name), nullptr) << name;
  // Plain text means markup in a translated label is shown literally, not rendered.
  EXPECT_EQ(Form->lbFormat->textFormat(), Qt::PlainText);
}

// Each index writes the same value to format_out and shows only its own page. Index 0 (PNG) has no
// page and hides the whole tab widget. The order passes through every format and returns to 0
// after a page has been shown.
TEST_F(OptionsPanel, FormatShowsOnlyItsOwnPage) {
  Create();
  const struct {
    int Index;
    QStringList Pages;
  } cases[] = {
      {2, {"tsTIFF"}}, {0, {}}, {3, {"tsBMP"}}, {1, {"tsJPEG"}}, {0, {}},
  };
  for (const auto& c : cases) {
    Form->cbFormat->setCurrentIndex(c.Index);
    EXPECT_EQ(Params().format_out, c.Index);
    EXPECT_EQ(VisibleFormatPages(Form->pcFormat), c.Pages) << c.Index;
    // currentWidget is only checked when a page is showing.
    if (!c.Pages.isEmpty()) {
      EXPECT_EQ(Form->pcFormat->currentWidget()->objectName(), c.Pages.first());
    }
  }
  EXPECT_TRUE(Form->pcFormat->isHidden());
}

// The fax compressions (indexes 1 and 2) force tiff_pix to 0, show 1 bits, disable the colour list
// and show the threshold. Going back to LZW enables the list again but leaves tiff_pix at 0
// instead of restoring the earlier depth.
TEST_F(OptionsPanel, FaxCompressionForcesOneBitColour) {
  Params().tiff_press = 3;
  Create();
  // Index 3 is not one-bit, so the threshold hides.
  Form->cbTiffOutFormat->setCurrentIndex(3);
  EXPECT_EQ(Params().tiff_pix, 3);
  EXPECT_TRUE(Form->seTiffThreshold->isHidden());

  Form->cbTiffPress->setCurrentIndex(2);  // CCITTFAX4
  EXPECT_EQ(Params().tiff_press, 2);
  EXPECT_EQ(Params().tiff_pix, 0);
  EXPECT_EQ(Form->cbTiffOutFormat->currentText(), "1 bits");
  EXPECT_FALSE(Form->cbTiffOutFormat->isEnabled());
  EXPECT_FALSE(Form->seTiffThreshold->isHidden());

  Form->cbTiffPress->setCurrentIndex(3);  // LZW
  EXPECT_EQ(Params().tiff_press, 3);
  EXPECT_TRUE(Form->cbTiffOutFormat->isEnabled());
  EXPECT_EQ(Params().tiff_pix, 0);
  EXPECT_FALSE(Form->seTiffThreshold->isHidden());

  // A depth that is not one-bit is chosen first, so the switch to CCITTFAX3 has something to
  // reset.
  Form->cbTiffOutFormat->setCurrentIndex(2);
  Form->cbTiffPress->setCurrentIndex(1);  // CCITTFAX3
  EXPECT_EQ(Params().tiff_pix, 0);
  EXPECT_FALSE(Form->cbTiffOutFormat->isEnabled());
}

// Each list or threshold control writes its own field at once, with the chosen index or value.
// None of these output settings asks the viewer to redraw.
TEST_F(OptionsPanel, ListsAndTrackBarsWriteTheOutputParameters) {
  Create();
  const struct {
    const char* What;
    std::function<void(TfrmAssemblyOption*)> Change;
    std::function<int(const TAssemblyParams&)> Field;
    int Expected;
  } cases[] = {
      {"JPEG quality", [](auto* f) { f->cbJpgQuality->setCurrentIndex(3); },
       [](const auto& a) { return a.jpeg_quality; }, 3},
      {"JPEG extension", [](auto* f) { f->cbJPGFileExt->setCurrentIndex(1); },
       [](const auto& a) { return a.jpeg_Ext; }, 1},
      {"JPEG colour", [](auto* f) { f->cbJpgOutFormat->setCurrentIndex(0); },
       [](const auto& a) { return a.jpeg_pix; }, 0},
      {"BMP colour", [](auto* f) { f->cbBMPUotFormat->setCurrentIndex(0); },
       [](const auto& a) { return a.bmp_pix; }, 0},
      {"BMP threshold", [](auto* f) { f->seBMPThreshold->setValue(200); },
       [](const auto& a) { return a.bmp_treshold; }, 200},
      {"TIFF threshold", [](auto* f) { f->seTiffThreshold->setValue(30); },
       [](const auto& a) { return a.tiff_treshold; }, 30},
      {"TIFF colour", [](auto* f) { f->cbTiffOutFormat->setCurrentIndex(4); },
       [](const auto& a) { return a.tiff_pix; }, 4},
  };
  for (const auto& c : cases) {
    c.Change(Form);
    EXPECT_EQ(c.Field(Params()), c.Expected) << c.What;
  }
  // A one-bit BMP shows its threshold; another colour depth hides it again.
  EXPECT_FALSE(Form->seBMPThreshold->isHidden());
  // The earlier BMP case chose depth 0, which showed the threshold. Index 2 is not one-bit, so
  // both threshold controls hide again.
  Form->cbBMPUotFormat->setCurrentIndex(2);
  EXPECT_TRUE(Form->seBMPThreshold->isHidden());
  EXPECT_TRUE(Form->lbBmpThreshold->isHidden());
  EXPECT_EQ(Params().bmp_pix, 2);
  EXPECT_EQ(Probe.Redraws, 0);
}

// Every watermark control writes its WorkValue field and sends exactly one redraw, so the count
// rises by one per change.
TEST_F(OptionsPanel, WatermarkControlsWriteTheWorkValueAndRedrawThePage) {
  WV->WmSize = 2;
  WV->WmTransparent = 100;
  Create();
  Form->cbWM->setChecked(true);
  EXPECT_TRUE(WV->WmUse);
  EXPECT_EQ(Probe.Redraws, 1);
  Form->icbWM->setCurrentIndex(2);
  EXPECT_EQ(WV->WmKind, 2);
  EXPECT_EQ(Probe.Redraws, 2);
  // Index 12 is blue, stored with blue in the high byte.
  Form->cbWMColor->setCurrentIndex(12);  // blue
  EXPECT_EQ(WV->WmColor, 0xFF0000);
  EXPECT_EQ(Probe.Redraws, 3);
  // The arrow keys step the controls by one: the size goes from 2 to 3, and the transparency goes
  // from 100 to 99.
  QTest::keyClick(Form->seSizeWaterMark, Qt::Key_Right);
  EXPECT_EQ(WV->WmSize, 3);
  EXPECT_EQ(Probe.Redraws, 4);
  QTest::keyClick(Form->seWMTransparent, Qt::Key_Left);
  EXPECT_EQ(WV->WmTransparent, 99);
  EXPECT_EQ(Probe.Redraws, 5);
  Form->cbWM->setChecked(false);
  EXPECT_FALSE(WV->WmUse);
  EXPECT_EQ(Probe.Redraws, 6);
  // The previews are drawn once, at creation.
  EXPECT_EQ(Form->iWM.size(), 4);
}

// The two show commands switch the tab page. A language change reapplies texts from the dictionary
// and refills the lists in the new language, keeping their selections. It writes no parameter
// back.
TEST_F(OptionsPanel, CommandsSwitchPagesAndALanguageChangeRelocalises) {
  Create();
  Broadcast<TAssemblyOptionOCRShow>();
  EXPECT_EQ(Form->pc->currentWidget(), Form->TabSheet1);
  Broadcast<TAssemblyOptionAssemblyShow>();
  EXPECT_EQ(Form->pc->currentWidget(), Form->tsOptionPaste);

  // Selections other than the defaults are made first, so the refill has something to keep.
  Form->cbJpgQuality->setCurrentIndex(4);
  Form->cbTiffPress->setCurrentIndex(0);
  Form->cbJpgOutFormat->setCurrentIndex(0);
  const TParams before = ParamsOf(Params());
  // Lines take the key='text' form. A single key such as lbColors or lbThreshold sets several
  // labels.
  ApplyLanguageLines(
      {"lbFormat='Dateiformat'", "tsFastenOption='Einstellungen'", "lbColors='Farben'",
       "lbThreshold='Schwelle'", "cbTiffPressNONE='Keine'", "cbJpgOutFormatGreyScale='Graustufen'",
       "qualLow='Niedrig'", "cbWM='Wasserzeichen'", "tsWM='Wasserzeichen verwenden'",
       "lbOCRLanguage='<b>Sprache</b>'"},
      TLanguageRule::First);
  Broadcast<TChangeLanguage>();

  EXPECT_EQ(Form->lbFormat->text(), "Dateiformat");
  EXPECT_EQ(Form->pc->tabText(0), "Einstellungen");
  for (QLabel* label : {Form->lbTiffColors, Form->lbJpgColors, Form->lbBmpColors})
    EXPECT_EQ(label->text(), "Farben");
  EXPECT_EQ(Form->lbTiffThreshold->text(), "Schwelle");
  EXPECT_EQ(Form->lbBmpThreshold->text(), "Schwelle");
  EXPECT_EQ(Form->cbWM->text(), "Wasserzeichen");
  EXPECT_EQ(Form->tsWM->title(), "Wasserzeichen verwenden");
  EXPECT_EQ(Form->lbOCRLanguage->text(), "<b>Sprache</b>");
  // The translated markup stays literal, because the label keeps plain-text format.
  EXPECT_EQ(Form->lbOCRLanguage->textFormat(), Qt::PlainText);
  // The refilled lists keep their selections, and nothing is written back.
  EXPECT_EQ(Form->cbTiffPress->currentText(), "Keine");
  // Only the first compression entry is translated; the compression names stay as they are.
  EXPECT_EQ(Items(Form->cbTiffPress).mid(1),
            QStringList({"CCITTFAX3", "CCITTFAX4", "LZW", "JPEG"}));
  EXPECT_EQ(Form->cbJpgOutFormat->currentText(), "Graustufen");
  EXPECT_EQ(Form->cbJpgQuality->currentText(), "Niedrig");
  EXPECT_EQ(Form->cbJpgQuality->count(), 5);
  EXPECT_EQ(ParamsOf(Params()), before);
  // Fixed texts stay.
  EXPECT_EQ(Form->pc->tabText(1), "OCR");
  EXPECT_EQ(Items(Form->cbFormat), QStringList({"PNG", "JPEG", "TIFF", "BMP"}));
  EXPECT_EQ(Form->pcFormat->tabText(0), "BMP");
  EXPECT_EQ(Form->cbTiffOutFormat->itemText(0), "1 bits");
  EXPECT_EQ(Items(Form->cbJPGFileExt), QStringList({"JPG", "JPEG"}));
  EXPECT_EQ(Form->icbWM->itemText(0), "Victory");
  EXPECT_EQ(Form->cbWMColor->itemText(0), "Black");
}

// Each case uses a fresh folder with the listed files, plus notes.txt and an upper-case
// ENG.TRAINEDDATA that neither list includes. The saved default is selected only on an exact-case
// match. Without a saved default, eng is picked for an english UI and rus for a RUSSIAN one. When
// nothing is selected, OcrLanguage and the saved default stay as they were.
TEST_F(OptionsPanel, OcrLanguagesComeFromTheDataFolder) {
  Create();
  QTemporaryDir data;
  const struct {
    const char* What;
    QStringList Files;
    const char* Default;  // nullptr: no saved default
    const char* UiLanguage;
    const char* Selected;  // "" for none
    const char* Language;  // WorkValue->OcrLanguage afterwards
  } cases[] = {
      {"saved default", {"eng", "deu"}, "deu", "english", "deu.traineddata", "deu"},
      {"default not there", {"deu"}, "fra", "english", "", "before"},
      {"default in other case", {"deu"}, "DEU", "english", "", "before"},
      {"no default, English UI", {"deu", "eng"}, nullptr, "english", "eng.traineddata", "eng"},
      {"no default, Russian UI", {"eng", "rus"}, nullptr, "RUSSIAN", "rus.traineddata", "rus"},
      {"no default, no English", {"deu"}, nullptr, "english", "", "before"},
      {"empty folder", {}, "eng", "english", "", "before"},
  };
  for (const auto& c : cases) {
    QTemporaryDir folder;
    for (const QString& f : c.Files) WriteFile(folder.filePath(f + ".traineddata"), "x");
    WriteFile(folder.filePath("notes.txt"), "x");
    WriteFile(folder.filePath("ENG.TRAINEDDATA"), "x");
    // Cleared so that each case starts with no saved default unless it sets one.
    WV->Params->Clear();
    if (c.Default) WV->Params->SetValue("OcrLangDefault", c.Default);
    WV->LanguageName = c.UiLanguage;
    // "before" marks that no selection was made.
    WV->OcrLanguage = "before";
    WV->TessdataDir = folder.path() + "/";
    Form->FillOcrLanguages();
    EXPECT_EQ(Items(Form->cbOCRLanguage), LanguageFilesInListingOrder(folder.path())) << c.What;
    EXPECT_EQ(Form->cbOCRLanguage->currentText(), c.Selected) << c.What;
    EXPECT_EQ(WV->OcrLanguage, c.Language) << c.What;
    // A selection also saves its name as the default. Otherwise the saved value is whatever the
    // case stored, or empty.
    const QString saved = QString(c.Language) == "before" ? QString(c.Default) : c.Language;
    EXPECT_EQ(WV->Params->Value("OcrLangDefault"), saved) << c.What;
  }

  // The user's choice is the OCR language and the saved default.
  WriteFile(data.filePath("eng.traineddata"), "x");
  WriteFile(data.filePath("ukr.traineddata"), "x");
  WV->TessdataDir = data.path() + "/";
  Form->FillOcrLanguages();
  // A user's selection writes both the OCR language and the saved default.
  Form->cbOCRLanguage->setCurrentIndex(Form->cbOCRLanguage->findText("ukr.traineddata"));
  EXPECT_EQ(WV->OcrLanguage, "ukr");
  EXPECT_EQ(WV->Params->Value("OcrLangDefault"), "ukr");

  // Without a data folder the current folder is searched.
  const QString cwd = QDir::currentPath();
  // With TessdataDir empty, the panel reads the current folder, so the test moves into data and
  // back again. ukr stays selected because it is now the saved default.
  ASSERT_TRUE(QDir::setCurrent(data.path()));
  WV->TessdataDir.clear();
  Form->FillOcrLanguages();
  QDir::setCurrent(cwd);
  EXPECT_EQ(Items(Form->cbOCRLanguage), LanguageFilesInListingOrder(data.path()));
  EXPECT_EQ(Form->cbOCRLanguage->currentText(), "ukr.traineddata");
}

namespace {

// A resolution dialog that sets the resolution and answers as the user did.
class TAnsweringDpiDialog : public QDialog {
 public:
  // Keeps the answer to give; exec returns at once without showing anything.
  TAnsweringDpiDialog(TmdSkaloWorkValue* wv, int dpi, bool ok) : FWv(wv), FDpi(dpi), FOk(ok) {
    setObjectName("frmDPI");
  }
  // An accepted dialog writes the chosen resolution into the WorkValue; a rejected one changes
  // nothing.
  int exec() override {
    if (!FOk) return Rejected;
    FWv->OutputDpi = FDpi;
    return Accepted;
  }

 private:
  TmdSkaloWorkValue* FWv;
  int FDpi;
  bool FOk;
};

}  // namespace

// The field is read-only, and only the button changes the resolution. Without a factory, no dialog
// opens, but the field is still refreshed. With one, each click makes a new dialog, and the field
// shows OutputDpi afterwards whether the dialog was accepted or not.
TEST_F(OptionsPanel, ResolutionButtonOpensTheDialogAndRefreshesTheField) {
  WV->OutputDpi = 96;
  Create();
  EXPECT_EQ(Form->DPIedit->text(), "96");
  EXPECT_TRUE(Form->DPIedit->isReadOnly());

  // No dialog in the build: the field still shows the resolution in use.
  WV->OutputDpi = 120;
  Form->DPIeditButton->click();
  EXPECT_EQ(Form->DPIedit->text(), "120");

  QList<QPointer<QDialog>> made;
  bool ok = true;
  // ok is captured by reference, so changing it later changes the answer of the next dialog.
  OutputDpiDialogFactory() = [&]() -> QDialog* {
    auto* dialog = new TAnsweringDpiDialog(WV, 300, ok);
    made << dialog;
    return dialog;
  };
  Form->DPIeditButton->click();
  EXPECT_EQ(Form->DPIedit->text(), "300");
  // Cancelled, the field is refreshed all the same, with the unchanged value.
  ok = false;
  WV->OutputDpi = 72;
  Form->DPIeditButton->click();
  EXPECT_EQ(Form->DPIedit->text(), "72");
  ASSERT_EQ(made.size(), 2);
  // QPointer becomes null when its object is deleted, so both dialogs were destroyed after their
  // click.
  EXPECT_TRUE(made[0].isNull());
  EXPECT_TRUE(made[1].isNull());
}

// Stored values outside the lists are replaced and written back: format 7 becomes 2 (TIFF),
// quality -1 becomes 2, extension 5 becomes 0 and BMP depth 9 becomes 2. Thresholds are clamped to
// 0..255, so 300 becomes 255 and -4 becomes 0. A colour not in the list leaves the box unselected
// and WmColor unchanged.
TEST_F(OptionsPanel, StoredValuesOutsideTheListsTakeTheDefaults) {
  TAssemblyParams& a = Params();
  a.format_out = 7;
  a.jpeg_quality = -1;
  a.jpeg_Ext = 5;
  a.tiff_press = 1;
  a.tiff_pix = 3;
  a.bmp_pix = 9;
  a.tiff_treshold = 300;
  a.bmp_treshold = -4;
  WV->WmColor = 0x123456;  // no standard colour
  Create();
  EXPECT_EQ(a.format_out, 2);
  EXPECT_EQ(VisibleFormatPages(Form->pcFormat), QStringList{"tsTIFF"});
  EXPECT_EQ(a.jpeg_quality, 2);
  EXPECT_EQ(Form->cbJpgQuality->currentIndex(), 2);
  EXPECT_EQ(a.jpeg_Ext, 0);
  EXPECT_EQ(a.bmp_pix, 2);
  EXPECT_EQ(Form->cbBMPUotFormat->currentIndex(), 2);
  // A fax compression keeps only black and white.
  EXPECT_EQ(a.tiff_pix, 0);
  EXPECT_EQ(Form->cbTiffOutFormat->currentIndex(), 0);
  EXPECT_FALSE(Form->cbTiffOutFormat->isEnabled());
  EXPECT_EQ(a.tiff_treshold, 255);
  EXPECT_EQ(Form->seTiffThreshold->value(), 255);
  EXPECT_EQ(a.bmp_treshold, 0);
  EXPECT_EQ(Form->cbWMColor->currentIndex(), -1);
  EXPECT_EQ(WV->WmColor, 0x123456);
}

// A version answer that is not hexadecimal counts as no answer: no engine version, and the
// panel is built whole with the stored values.
TEST_F(OptionsPanel, AVersionAnswerThatIsNotHexadecimalMeansNoEngine) {
  // The script prints the version with points, which is not hex, so detection clears the version.
  // Unlike a missing pagereader, this shows neither an error nor a message.
  // OcrEngineDetectionOptions is global and is reset in TearDown.
  QTemporaryDir worker;
  const QString program = worker.filePath("pagereader");
  WriteFile(program, "#!/bin/sh\necho 5.3.0\n");
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  OcrEngineDetectionOptions().ProgramDir = worker.path();
  Params().format_out = 2;
  Params().tiff_press = 3;
  Params().tiff_pix = 2;
  // "before" shows that detection overwrites an earlier version with an empty one.
  WV->TesseractVersion = "before";
  Create();
  EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join("; ").toStdString();
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("; ").toStdString();
  EXPECT_EQ(WV->TesseractVersion, "");
  EXPECT_EQ(WV->TessdataDir, FindTessdataDir(""));
  EXPECT_EQ(Form->cbFormat->currentText(), "TIFF");
  EXPECT_EQ(VisibleFormatPages(Form->pcFormat), QStringList{"tsTIFF"});
  EXPECT_EQ(Form->cbTiffPress->currentText(), "LZW");
  // tiff_pix 2 with LZW shows as 8 bits.
  EXPECT_EQ(Form->cbTiffOutFormat->currentText(), "8 bits");
  EXPECT_EQ(Form->cbJpgQuality->count(), 5);
  EXPECT_EQ(Items(Form->icbWM), QStringList({"Victory", "Dioganal", "Plus", "Quatro"}));
  EXPECT_EQ(Form->lbFormat->text(), "File format");
  EXPECT_EQ(Form->DPIedit->text(), QString::number(WV->OutputDpi));
}

// Shows the window so the real layout is used. For each of the four formats, the form must span
// the right panel's width, and no visible child of the settings page may reach past the form's
// right edge.
TEST_F(OptionsPanel, FitsTheRightPanelOfTheMainWindow) {
  Create();
  Main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Main));
  for (int format = 0; format < 4; ++format) {
    Form->cbFormat->setCurrentIndex(format);
    // Processing events lets the layout settle after the page switch, before any width is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->width(), Main->pnlRight->width());
    // No control of the settings page is cut off at the panel's right edge.
    for (QWidget* w : Form->tsOptionPaste->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      const QRect r(w->mapTo(Form, QPoint(0, 0)), w->size());
      EXPECT_LE(r.right(), Form->width()) << w->objectName().toStdString() << " " << format;
    }
  }
}
