#include <gtest/gtest.h>

#include <FreeImage.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <dlfcn.h>
#include <map>
#include <memory>

#include "FreeImageQt.h"
#include "IntakeTestSteps.h"
#include "PdfiumCore.h"
#include "ProgramTest.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "dmHead.h"
#include "footer.h"
#include "frmMain.h"
#include "imagegalleryf.h"
#include "scango.h"
#include "uAppModule.h"
#include "uApplication.h"
#include "uDictionary.h"
#include "uIntakeOperations.h"
#include "uModuleFactory.h"
#include "uPnmHeader.h"
#include "uProgram.h"
#include "uSane.h"

namespace {

// SANE unloads its back ends at sane_exit, and the leak checker of a sanitizer build names the
// library of a leak only while it is loaded: the test back end stays loaded for its suppression.
bool KeepTheTestBackendLoaded() {
#ifdef __SANITIZE_ADDRESS__
  return dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
#else
  return true;
#endif
}

// A private SANE configuration with only the test back end, whose settings a test can change
// (the keys of test.conf: "depth 16", "hand-scanner true", ...). SANE reads SANE_CONFIG_DIR
// once per process, so every configuration of the program lives in one folder; the files of
// the configuration before are written back when this one goes.
class TSaneTestConfig {
 public:
  explicit TSaneTestConfig(std::initializer_list<std::pair<QString, QString>> list = {},
                           const QString& backends = "test") {
    static QTemporaryDir dir;
    static bool set = (qputenv("SANE_CONFIG_DIR", dir.path().toUtf8()), true);
    static bool kept = KeepTheTestBackendLoaded();
    (void)set;
    (void)kept;
    FDir = dir.path() + "/";
    FOldDll = ReadFile(FDir + "dll.conf");
    FOldTest = ReadFile(FDir + "test.conf");
    const std::map<QString, QString> changes(list.begin(), list.end());
    WriteFile(FDir + "dll.conf", backends.toUtf8() + "\n");
    QStringList lines = QString::fromUtf8(ReadFile("/etc/sane.d/test.conf")).split('\n');
    for (QString& line : lines) {
      const QString key = line.section(' ', 0, 0);
      if (auto it = changes.find(key); it != changes.end() && !line.startsWith('#'))
        line = key + " " + it->second;
    }
    WriteFile(FDir + "test.conf", lines.join('\n').toUtf8());
  }
  ~TSaneTestConfig() {
    WriteFile(FDir + "dll.conf", FOldDll);
    WriteFile(FDir + "test.conf", FOldTest);
  }

 private:
  QString FDir;
  QByteArray FOldDll;
  QByteArray FOldTest;
};

// Empty when the two pictures are alike in size and every pixel, else what differs.
QString Differences(const QImage& a, const QImage& b) {
  if (a.size() != b.size())
    return QString("%1 x %2 against %3 x %4")
        .arg(a.width())
        .arg(a.height())
        .arg(b.width())
        .arg(b.height());
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) count += x.pixel(col, row) != y.pixel(col, row);
  return count ? QString("%1 pixels differ").arg(count) : QString();
}

// Reads an integer option straight from the device.
SANE_Word ReadWord(SANE_Handle h, const char* name) {
  SANE_Word w = -12345;
  const int n = FindSaneOption(h, name);
  EXPECT_GE(n, 0) << name;
  if (n >= 0) sane_control_option(h, n, SANE_ACTION_GET_VALUE, &w, nullptr);
  return w;
}

TCodeModuleSteps ScanSteps() {
  return IntakeTestSteps(
      {ModuleClass<TImageGalleryAppModule>(), nullptr, ModuleClass<Tfooterappmodule>(), nullptr});
}

// The started program with the scan dialog made by the Scaner action's creator.
class ScanDialogTest : public ProgramTest {
 protected:
  void SetUp() override { Start(ScanSteps()); }
  void TearDown() override {
    Dialog.reset();
    ProgramTest::TearDown();
  }
  TfrmScan* NewDialog() {
    Dialog.reset();
    EXPECT_TRUE(DataModHead->CreateScanDialog);
    Dialog.reset(static_cast<TfrmScan*>(DataModHead->CreateScanDialog()));
    return Dialog.get();
  }
  // A fresh dialog with the devices enumerated and the first one chosen.
  TfrmScan* Refreshed() {
    TfrmScan* d = NewDialog();
    d->btnRefreshDeviceListClick();
    EXPECT_EQ(d->ComboBox1->currentIndex(), 0);
    return d;
  }
  QStringList Paths() const {
    QStringList paths;
    for (const auto& r : DataModHead->mdImages->Records()) paths << r.image_path;
    return paths;
  }
  // The size and bits per pixel of a page file.
  static std::tuple<unsigned, unsigned, unsigned> Facts(const QString& path) {
    TFreeImageBitmap dib(FreeImage_Load(FIF_BMP, path.toUtf8().constData(), 0));
    if (!dib) return {0, 0, 0};
    return {FreeImage_GetWidth(dib.get()), FreeImage_GetHeight(dib.get()),
            FreeImage_GetBPP(dib.get())};
  }
  static QImage Picture(const QString& path) {
    TFreeImageBitmap dib(FreeImage_Load(FIF_BMP, path.toUtf8().constData(), 0));
    return dib ? FreeImageToQImage(dib.get()) : QImage();
  }
  // The same sheet as SANE's own scanimage writes it (PNM); 16-bit samples are taken down to
  // 8 bits as the dialog does. Null when scanimage gave no image.
  QImage Scanimage(const QString& mode, int depth, const QString& picture) const {
    QProcess p;
    p.start("scanimage", {"-d", "test:0", "--mode", mode, "--depth", QString::number(depth),
                          "--test-picture", picture, "--resolution", "50", "--format=pnm"});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString path = Home.Temp() + "reference.pnm";
    WriteFile(path, p.readAllStandardOutput());
    const QByteArray name = path.toUtf8();
    TFreeImageBitmap dib(
        FreeImage_Load(FreeImage_GetFileType(name.constData(), 0), name.constData(), 0));
    if (dib && FreeImage_GetImageType(dib.get()) == FIT_RGB16)
      dib.reset(FreeImage_ConvertTo24Bits(dib.get()));
    else if (dib && FreeImage_GetImageType(dib.get()) == FIT_UINT16)
      dib.reset(FreeImage_ConvertTo8Bits(dib.get()));
    return dib ? FreeImageToQImage(dib.get()) : QImage();
  }
  TTestHome Home;
  TRecordingDialogs Dialogs;
  std::unique_ptr<TfrmScan> Dialog;
};

}  // namespace

TEST(PnmHeader, HeaderLinesByFrame) {
  const struct {
    int32_t depth, ppl, lines, format;
    const char* header;
  } cases[] = {
      {1, 2480, 3508, TPnmHeader::Gray, "P4\n# SANE   data follows\n2480 3508\n"},
      {1, 2480, -1, TPnmHeader::Gray, "P4\n# SANE    data  follows\n2480 -1\n"},
      {8, 100, 7, TPnmHeader::Gray, "P5\n# SANE    data   follows\n100 7\n255\n"},
      {8, 640, 1234567, TPnmHeader::Rgb, "P6\n\n640 1234567\n255\n"},
      {8, 10, 20, TPnmHeader::Blue, "P6\n# SANE    data  follows\n10 20\n255\n"},
      // 16-bit samples are declared as such, so that the file reads as it was scanned.
      {16, 10, 123456, TPnmHeader::Gray, "P5\n# SANE data follows\n10 123456\n65535\n"},
      {16, 10, 20, TPnmHeader::Rgb, "P6\n# SANE    data  follows\n10 20\n65535\n"},
      {8, 10, 20, 5, ""},
      {8, 10, 20, -1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TPnmHeader::MakePnmHeader(c.depth, c.ppl, c.lines, c.format), QByteArray(c.header))
        << c.depth << " " << c.lines << " " << c.format;
  EXPECT_EQ(TPnmHeader::MakePnmHeader(1, 2480, 3508, 0).size(), 35);

  // For line counts of one to six characters the length depends on the pixels per line only.
  for (int32_t lines : {1, 9, -1, 10, 99, -99, 100, 999, 1000, 99999, 100000, 999999, -99999}) {
    EXPECT_EQ(TPnmHeader::MakePnmHeader(1, 2480, lines, 0).size(), 31 + 4) << lines;
    EXPECT_EQ(TPnmHeader::MakePnmHeader(8, 2480, lines, 0).size(), 35 + 4) << lines;
    EXPECT_EQ(TPnmHeader::MakePnmHeader(8, 77, lines, 1).size(), 35 + 2) << lines;
  }
  EXPECT_EQ(TPnmHeader::Comment(1000000), QByteArray());
}

TEST(PnmHeader, LinesCountedFromTheBytes) {
  const struct {
    int64_t bytes;
    int32_t format, depth, ppl, bpl, lines;
  } cases[] = {
      {8699840, TPnmHeader::Gray, 8, 2480, 2480, 3508},
      {8699840, TPnmHeader::Gray, 8, 2480, 0, 3508},
      // 1-bit lines padded to whole bytes: whole lines of bytes per line are exact ...
      {3300 * 319, TPnmHeader::Gray, 1, 2550, 319, 3300},
      // ... the pixels alone come out slightly high.
      {3300 * 319, TPnmHeader::Gray, 1, 2550, 0, 3303},
      {3 * 100 * 50, TPnmHeader::Rgb, 8, 100, 300, 50},
      {3 * 100 * 50, TPnmHeader::Rgb, 8, 100, 0, 50},
      {2 * 100 * 50, TPnmHeader::Gray, 16, 100, 0, 50},
      {2 * 100 * 50 + 77, TPnmHeader::Gray, 16, 100, 200, 50},  // a broken-off last line
      {100 * 50, TPnmHeader::Red, 8, 100, 0, 50},
      {0, TPnmHeader::Gray, 8, 100, 100, 0},
      {500, TPnmHeader::Gray, 8, 0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TPnmHeader::CountLines(c.bytes, c.format, c.depth, c.ppl, c.bpl), c.lines)
        << c.bytes << " " << c.format << " " << c.depth << " " << c.ppl << " " << c.bpl;
}

TEST(Sane, VersionAndUnfix) {
  EXPECT_EQ(SaneVersionText(SANE_VERSION_CODE(1, 0, 27)), "1.0.27");
  EXPECT_EQ(SaneVersionText(SANE_VERSION_CODE(1, 2, 1)), "1.2.1");
  TSaneTestConfig config;
  EXPECT_TRUE(GetSaneVersion().startsWith("1.")) << GetSaneVersion().toStdString();
  EXPECT_DOUBLE_EQ(SaneUnfix(300 << 16), 300.0);
  EXPECT_DOUBLE_EQ(SaneUnfix(-(1 << 15)), -0.5);
  EXPECT_EQ(SaneWordText(SANE_FIX(75.5), SANE_TYPE_FIXED), "75.5");
  EXPECT_EQ(SaneWordText(300, SANE_TYPE_INT), "300");
}

TEST(Sane, DeviceListsInSaneOrder) {
  QStringList items = {"old"}, models = {"old"}, names = {"old"};
  {
    TSaneTestConfig config({{"number_of_devices", "3"}});
    GetSaneDeviceList(items, models, names, true);
  }
  EXPECT_EQ(names, QStringList({"test:0", "test:1", "test:2"}));
  ASSERT_EQ(models.size(), 3);
  EXPECT_FALSE(models[0].isEmpty());
  EXPECT_EQ(items[1], models[1] + " [test:1]");

  TSaneTestConfig nothing({}, "");
  GetSaneDeviceList(items, models, names, false);
  EXPECT_TRUE(items.isEmpty() && models.isEmpty() && names.isEmpty());
}

TEST(Sane, OptionsByName) {
  TSaneTestConfig config({{"resolution_quant", "0.5"}});
  TSaneSession session;
  ASSERT_TRUE(session.Ok());
  TSaneDevice device;
  ASSERT_EQ(device.Open("test:0"), SANE_STATUS_GOOD);
  SANE_Handle h = device.Handle();

  EXPECT_EQ(FindSaneOption(h, ""), 0);  // the option count takes part in the search
  EXPECT_GT(FindSaneOption(h, "resolution"), 0);
  EXPECT_EQ(FindSaneOption(h, "Resolution"), -1);
  EXPECT_EQ(FindSaneOption(h, "no-such-option"), -1);
  EXPECT_FALSE(GetSaneOptionDescriptor(h, "Resolution").has_value());
  const auto d = GetSaneOptionDescriptor(h, "resolution");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->type, SANE_TYPE_FIXED);
  ASSERT_EQ(d->constraint_type, SANE_CONSTRAINT_RANGE);
  EXPECT_EQ(d->constraint.range->max, SANE_FIX(1200));

  EXPECT_EQ(GetSaneResolution(h), SANE_FIX(50));  // the raw fixed-point word
  EXPECT_EQ(GetSaneMode(h), "Gray");
  EXPECT_EQ(GetSaneSource(h), "Flatbed");

  // A fixed-point option takes the number the user chose, an integer option the integer.
  EXPECT_EQ(SetSaneOption(h, "resolution", "300"), SANE_STATUS_GOOD);
  EXPECT_EQ(GetSaneResolution(h), SANE_FIX(300));
  EXPECT_EQ(SetSaneOption(h, "resolution", "72.5"), SANE_STATUS_GOOD);
  EXPECT_EQ(GetSaneResolution(h), SANE_FIX(72.5));
  EXPECT_EQ(SetSaneOption(h, "depth", "16"), SANE_STATUS_GOOD);
  EXPECT_EQ(ReadWord(h, "depth"), 16);
  EXPECT_EQ(SetSaneOption(h, "source", "Automatic Document Feeder"), SANE_STATUS_GOOD);
  EXPECT_EQ(GetSaneSource(h), "Automatic Document Feeder");
  EXPECT_EQ(SetSaneOption(h, "mode", "Color"), SANE_STATUS_GOOD);
  EXPECT_EQ(GetSaneMode(h), "Color");

  // Nothing is set from a text the option cannot take, or for an option the device lacks.
  EXPECT_NE(SetSaneOption(h, "resolution", "high"), SANE_STATUS_GOOD);
  EXPECT_NE(SetSaneOption(h, "depth", "8 bits"), SANE_STATUS_GOOD);
  EXPECT_NE(SetSaneOption(h, "mode", QString(4096, 'x')), SANE_STATUS_GOOD);
  EXPECT_NE(SetSaneOption(h, "mode", "Lineart"), SANE_STATUS_GOOD);
  EXPECT_NE(SetSaneOption(h, "Mode", "Gray"), SANE_STATUS_GOOD);
  EXPECT_EQ(GetSaneResolution(h), SANE_FIX(72.5));
  EXPECT_EQ(ReadWord(h, "depth"), 16);
  EXPECT_EQ(GetSaneMode(h), "Color");
}

TEST(Sane, MissingOptionsGiveNothing) {
  EXPECT_EQ(FindSaneOption(nullptr, "mode"), -1);
  EXPECT_EQ(GetSaneResolution(nullptr), -1);
  EXPECT_EQ(GetSaneMode(nullptr), QString());
  EXPECT_EQ(GetSaneSource(nullptr), QString());
  EXPECT_EQ(SetSaneOption(nullptr, "mode", "Gray"), SANE_STATUS_INVAL);
}

TEST_F(ScanDialogTest, FirstUseAndTheLocalOnlySetting) {
  TSaneTestConfig config;
  TfrmScan* d = NewDialog();
  EXPECT_EQ(d->objectName(), "frmScan");
  EXPECT_TRUE(d->windowTitle().startsWith("Scan - (libsane 1.")) << d->windowTitle().toStdString();
  EXPECT_EQ(d->lbDetectDevice->text(), "Detected devices");
  EXPECT_EQ(d->cbLocalOnly->text(), "Local devices only");
  EXPECT_EQ(d->UnsupportedLabel->text(), "Unsupported");
  EXPECT_FALSE(d->cbLocalOnly->isChecked());  // the key is missing
  EXPECT_EQ(d->ComboBox1->count(), 0);
  EXPECT_FALSE(d->btnScanGo->isEnabled());
  d->FormActivate();  // no list yet: nothing happens
  EXPECT_EQ(d->ComboBox1->count(), 0);

  d->cbLocalOnly->setChecked(true);
  Dialog.reset();
  EXPECT_EQ(WV->Params->Value("onlylocaldevice"), "true");
  EXPECT_TRUE(NewDialog()->cbLocalOnly->isChecked());
  Dialog->cbLocalOnly->setChecked(false);
  Dialog.reset();
  EXPECT_EQ(WV->Params->Value("onlylocaldevice"), "false");

  // The Scaner action shows the dialog through the application object; the creator is there.
  EXPECT_TRUE(DataModHead->CreateScanDialog);
}

TEST_F(ScanDialogTest, RefreshShowsTheDevicesAndTheirOptions) {
  TSaneTestConfig config;
  TfrmScan* d = Refreshed();
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
  EXPECT_EQ(WV->ScannerNames, QStringList({"test:0", "test:1"}));
  ASSERT_EQ(d->ComboBox1->count(), 2);
  EXPECT_EQ(d->ComboBox1->itemText(1), WV->ScannerDescriptions[1] + " [test:1]");
  EXPECT_TRUE(d->btnScanGo->isEnabled());
  EXPECT_TRUE(d->btnRefreshDeviceList->isEnabled());
  // The resolution is a fixed-point range, shown in dots per inch.
  EXPECT_TRUE(d->ResolutionEdit->isVisibleTo(d));
  EXPECT_FALSE(d->ResolutionCombo->isVisibleTo(d));
  EXPECT_FALSE(d->UnsupportedLabel->isVisibleTo(d));
  EXPECT_EQ(d->ResolutionEdit->minimum(), 1);
  EXPECT_EQ(d->ResolutionEdit->maximum(), 1200);
  EXPECT_EQ(d->ResolutionEdit->value(), 50);
  ASSERT_EQ(d->ComboBox2->count(), 2);
  EXPECT_EQ(d->ComboBox2->currentText(), "Gray");
  EXPECT_EQ(d->ComboBox3->itemText(1), "Automatic Document Feeder");
  EXPECT_EQ(d->ComboBox3->currentIndex(), 0);
  EXPECT_EQ(WV->ScannerIndex, 0);
  EXPECT_EQ(d->PrevDeviceIndex, 0);

  // Another dialog of the run shows the list at once and reopens the last device.
  d->ComboBox1->setCurrentIndex(1);
  d->ComboBox1Change();
  EXPECT_EQ(WV->ScannerIndex, 1);
  WV->ScannerDescriptions[0] = "kept";  // the list comes from the work value, not from SANE
  TfrmScan* again = NewDialog();
  again->FormActivate();
  EXPECT_EQ(again->ComboBox1->count(), 2);
  EXPECT_EQ(again->ComboBox1->itemText(0), "kept [test:0]");
  EXPECT_EQ(again->ComboBox1->currentIndex(), 1);
  EXPECT_TRUE(again->btnScanGo->isEnabled());
  EXPECT_EQ(again->ComboBox2->count(), 2);
  EXPECT_EQ(again->PrevDeviceIndex, 1);
  // A later activation (a message box over the dialog closed) keeps the user's choices.
  again->ComboBox2->setCurrentIndex(1);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(again, &activate);
  EXPECT_EQ(again->ComboBox2->currentIndex(), 1);
}

TEST_F(ScanDialogTest, NoScannersAndADeviceThatCannotBeOpened) {
  {
    TSaneTestConfig none({}, "");
    TfrmScan* d = NewDialog();
    d->btnRefreshDeviceListClick();
    EXPECT_EQ(Dialogs.Messages, QStringList({"No scanners were found"}));
    EXPECT_EQ(d->ComboBox1->count(), 0);
    EXPECT_FALSE(d->btnScanGo->isEnabled());
    EXPECT_TRUE(d->btnRefreshDeviceList->isEnabled());
  }
  // A device that has gone since the list was made: the previous one is chosen again.
  TSaneTestConfig config;
  WV->ScannerDescriptions = QStringList({"frontend-tester", "gone"});
  WV->ScannerNames = QStringList({"test:0", "test:9"});
  WV->ScannerIndex = 0;
  TfrmScan* d = NewDialog();
  d->FormActivate();
  EXPECT_EQ(d->PrevDeviceIndex, 0);
  d->ComboBox1->setCurrentIndex(1);
  d->ComboBox1Change();
  EXPECT_EQ(d->ComboBox1->currentIndex(), 0);
  EXPECT_EQ(d->ComboBox2->count(), 0);
  EXPECT_EQ(Dialogs.Messages.size(), 1);  // no message for the device that could not be opened
}

// Scanners whose resolution is a list of values, cannot be read or is missing, offered by a
// stand-in back end, since the test back end has a range only.
TEST_F(ScanDialogTest, ResolutionFromAWordListOrUnsupported) {
  Home.Env.Set("LD_LIBRARY_PATH", QCoreApplication::applicationDirPath() + "/testlibs/sane");
  TSaneTestConfig config({}, "fakescan");
  TfrmScan* d = Refreshed();
  ASSERT_EQ(WV->ScannerNames, QStringList({"fakescan:wordlist", "fakescan:unreadable",
                                           "fakescan:noresolution", "fakescan:jammed"}));
  // A word list: the combo box with the list's values, the device's 300 chosen.
  EXPECT_TRUE(d->ResolutionCombo->isVisibleTo(d));
  EXPECT_FALSE(d->ResolutionEdit->isVisibleTo(d));
  EXPECT_FALSE(d->UnsupportedLabel->isVisibleTo(d));
  QStringList values;
  for (int i = 0; i < d->ResolutionCombo->count(); ++i) values << d->ResolutionCombo->itemText(i);
  EXPECT_EQ(values, QStringList({"75", "150", "300", "600"}));
  EXPECT_EQ(d->ResolutionCombo->currentText(), "300");
  EXPECT_EQ(d->ComboBox2->currentText(), "Gray");
  EXPECT_EQ(d->ComboBox3->count(), 2);
  // The chosen entry is set: a sheet of 150 dpi is 15 pixels square here.
  d->ResolutionCombo->setCurrentIndex(1);
  d->btnScanGoClick();
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
  EXPECT_EQ(Facts(WV->ScanDocsDir + "scandoc0.bmp"), std::make_tuple(15u, 15u, 8u));

  // A resolution that cannot be read: "Unsupported" in place of both controls; the scan leaves
  // the device's own resolution (300 dpi, 30 pixels).
  d->ComboBox1->setCurrentIndex(1);
  d->ComboBox1Change();
  EXPECT_TRUE(d->UnsupportedLabel->isVisibleTo(d));
  EXPECT_EQ(d->UnsupportedLabel->text(), "Unsupported");
  EXPECT_FALSE(d->ResolutionCombo->isVisibleTo(d));
  EXPECT_FALSE(d->ResolutionEdit->isVisibleTo(d));
  EXPECT_EQ(d->ComboBox2->count(), 2);  // the other options are still shown
  d->btnScanGoClick();
  EXPECT_EQ(Facts(WV->ScanDocsDir + "scandoc1.bmp"), std::make_tuple(30u, 30u, 8u));
  // Back on the first device the list shows again.
  d->ComboBox1->setCurrentIndex(0);
  d->ComboBox1Change();
  EXPECT_TRUE(d->ResolutionCombo->isVisibleTo(d));
  EXPECT_FALSE(d->UnsupportedLabel->isVisibleTo(d));

  // No resolution at all: "Unsupported", and Scan asks whether to check the device; Yes reads
  // its options again.
  WV->ScannerIndex = 2;
  TfrmScan* fresh = NewDialog();
  fresh->FormActivate();
  EXPECT_TRUE(fresh->UnsupportedLabel->isVisibleTo(fresh));
  EXPECT_FALSE(fresh->ResolutionCombo->isVisibleTo(fresh));
  fresh->ComboBox2->setCurrentIndex(0);
  Dialogs.Answer = mrYes;
  fresh->btnScanGoClick();
  EXPECT_EQ(Dialogs.Questions,
            QStringList({"The device is not responding. Check access to the device?"}));
  EXPECT_EQ(fresh->ComboBox2->currentText(), "Gray");  // the device's value again
  EXPECT_EQ(DataModHead->mdImages->RecordCount(), 2);  // nothing scanned
}

TEST_F(ScanDialogTest, ScanWithoutAResolutionAsks) {
  TSaneTestConfig config;
  TfrmScan* d = NewDialog();
  Dialogs.Answer = mrNo;
  d->btnScanGoClick();
  EXPECT_EQ(Dialogs.Questions,
            QStringList({"The device is not responding. Check access to the device?"}));
  EXPECT_EQ(DataModHead->mdImages->RecordCount(), 0);
}

TEST_F(ScanDialogTest, OneSheetAtTheChosenResolutionAndMode) {
  TSaneTestConfig config;
  TfrmScan* d = Refreshed();
  d->btnScanGoClick();
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
  EXPECT_EQ(Paths(), QStringList({WV->ScanDocsDir + "scandoc0.bmp"}));
  EXPECT_EQ(WV->ScanFilePath, WV->ScanDocsDir + "scandoc0.bmp");
  EXPECT_FALSE(QFileInfo::exists(WV->ScanDocsDir + "scandoc.pnm"));
  // 80 x 100 mm at 50 dpi, grey.
  const auto [w, h, bpp] = Facts(WV->ScanDocsDir + "scandoc0.bmp");
  EXPECT_EQ(w, 157u);
  EXPECT_EQ(h, 196u);
  EXPECT_EQ(bpp, 8u);
  EXPECT_EQ(WV->MainForm->tcPanel->currentIndex(), 0);
  EXPECT_FALSE(WV->ProgressBar->isVisible());
  EXPECT_TRUE(d->btnScanGo->isEnabled());

  // The chosen resolution is set in dots per inch, the chosen mode by its text.
  d->ResolutionEdit->setValue(75);
  d->ComboBox2->setCurrentIndex(1);  // Color
  d->btnScanGoClick();
  EXPECT_EQ(Paths().value(1), WV->ScanDocsDir + "scandoc1.bmp");
  const auto [w2, h2, bpp2] = Facts(WV->ScanDocsDir + "scandoc1.bmp");
  EXPECT_EQ(w2, 236u);
  EXPECT_EQ(h2, 295u);
  EXPECT_EQ(bpp2, 24u);
  EXPECT_EQ(DataModHead->mdImages->Cur().id, 2);
}

TEST_F(ScanDialogTest, FeederRunsUntilEmpty) {
  TSaneTestConfig config;
  TfrmScan* d = Refreshed();
  d->ResolutionEdit->setValue(10);
  d->ComboBox3->setCurrentIndex(1);
  d->btnScanGoClick();
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
  QStringList expected;
  for (int i = 0; i < 10; ++i) expected << WV->ScanDocsDir + QString("scandoc%1.bmp").arg(i);
  EXPECT_EQ(Paths(), expected);
  EXPECT_EQ(WV->ImageCounter, 10);
  for (const QString& path : expected)
    EXPECT_EQ(std::get<0>(Facts(path)), 31u) << path.toStdString();

  // The run ended with a cancel, which fills the feeder again.
  d->btnScanGoClick();
  EXPECT_EQ(DataModHead->mdImages->RecordCount(), 20);
  EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(ScanDialogTest, SheetOfUnknownLengthAndSixteenBitSamples) {
  // The reference: an 8-bit grey grid.
  {
    TSaneTestConfig config({{"test-picture", "\"Grid\""}});
    Refreshed()->btnScanGoClick();
  }
  // A hand scanner does not know the length of the sheet before it is read.
  {
    TSaneTestConfig config({{"test-picture", "\"Grid\""}, {"hand-scanner", "true"}});
    Refreshed()->btnScanGoClick();
  }
  // 16-bit samples come in the machine's byte order.
  {
    TSaneTestConfig config({{"test-picture", "\"Grid\""}, {"depth", "16"}});
    Refreshed()->btnScanGoClick();
  }
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
  ASSERT_EQ(DataModHead->mdImages->RecordCount(), 3);
  const QImage grid = Picture(WV->ScanDocsDir + "scandoc0.bmp");
  ASSERT_FALSE(grid.isNull());
  EXPECT_NE(grid.pixel(2, 2), grid.pixel(25, 2));  // a grid, not one colour

  const QImage hand = Picture(WV->ScanDocsDir + "scandoc1.bmp");
  ASSERT_FALSE(hand.isNull());
  EXPECT_GT(hand.height(), 100);

  const QImage deep = Picture(WV->ScanDocsDir + "scandoc2.bmp");
  EXPECT_EQ(deep.size(), grid.size());
  EXPECT_EQ(deep.convertToFormat(QImage::Format_RGB32), grid.convertToFormat(QImage::Format_RGB32));
}

// A sheet that jams before its first byte. The stand-in back end gives it: the test back end's
// failing read races its reader thread's asynchronous cancellation, which now and then leaves the
// thread dead-locked in the allocator and the cancel waiting for it for ever.
TEST_F(ScanDialogTest, FailedReadIsReported) {
  Home.Env.Set("LD_LIBRARY_PATH", QCoreApplication::applicationDirPath() + "/testlibs/sane");
  TSaneTestConfig config({}, "fakescan");
  TfrmScan* d = Refreshed();
  d->ComboBox1->setCurrentIndex(int(WV->ScannerNames.indexOf("fakescan:jammed")));
  ASSERT_EQ(WV->ScannerNames.value(d->ComboBox1->currentIndex()), "fakescan:jammed");
  d->ComboBox1Change();
  d->btnScanGoClick();
  EXPECT_EQ(Dialogs.Messages, QStringList({"Scan failed: " + SaneStatusText(SANE_STATUS_JAMMED)}));
  EXPECT_EQ(DataModHead->mdImages->RecordCount(), 0);
  EXPECT_FALSE(QFileInfo::exists(WV->ScanDocsDir + "scandoc.pnm"));
  EXPECT_FALSE(WV->ProgressBar->isVisible());
}

// A sheet above the page size limit is refused from the device's parameters before it is
// scanned; one whose length is known only once it has been read is reported with its size.
TEST_F(ScanDialogTest, SheetAboveThePageSizeLimitIsReportedWithItsSize) {
  Home.Env.Set("LD_LIBRARY_PATH", QCoreApplication::applicationDirPath() + "/testlibs/sane");
  TSaneTestConfig config({}, "fakescan");
  TfrmScan* d = Refreshed();
  // Told 20000 lines of 20000 pixels, but nothing delivered: only a read would have noticed.
  Home.Env.Set("FAKESCAN_SHEET", "20000 20000 0");
  d->btnScanGoClick();
  EXPECT_EQ(Dialogs.Messages,
            QStringList({"The sheet was not scanned: at 20000 x 20000 pixels it would be too "
                         "large to be opened. Choose a lower resolution."}));
  Dialogs.Messages.clear();
  Home.Env.Set("FAKESCAN_SHEET", "12500 -1 12500");
  d->btnScanGoClick();
  EXPECT_EQ(Dialogs.Messages,
            QStringList({"Scan failed: The page file \"scandoc.pnm\" cannot be opened: at 12500 x "
                         "12500 pixels it is too large"}));
  EXPECT_EQ(DataModHead->mdImages->RecordCount(), 0);
  EXPECT_TRUE(QDir(WV->ScanDocsDir).entryList(QDir::Files).isEmpty());
  EXPECT_FALSE(WV->ProgressBar->isVisible());
}

TEST_F(ScanDialogTest, ThreePassColourBecomesOneColourPage) {
  for (const char* threePass : {"false", "true"}) {
    TSaneTestConfig config({{"test-picture", "\"Color pattern\""},
                            {"mode", "Color"},
                            {"three-pass", threePass},
                            {"three-pass-order", "GBR"}});
    Refreshed()->btnScanGoClick();
  }
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
  ASSERT_EQ(DataModHead->mdImages->RecordCount(), 2);
  const QImage single = Picture(WV->ScanDocsDir + "scandoc0.bmp");
  const QImage three = Picture(WV->ScanDocsDir + "scandoc1.bmp");
  ASSERT_EQ(single.size(), QSize(157, 196));
  EXPECT_EQ(std::get<2>(Facts(WV->ScanDocsDir + "scandoc1.bmp")), 24u);
  EXPECT_EQ(three.convertToFormat(QImage::Format_RGB32),
            single.convertToFormat(QImage::Format_RGB32));
}

// A three-pass back end that tells fewer bytes a line than its lines' pixels take: each line is
// read at its full length, so the page has the lines delivered, each with its own samples.
TEST_F(ScanDialogTest, ThreePassFramesTellingShortLinesAreReadAtTheirFullLength) {
  Home.Env.Set("LD_LIBRARY_PATH", QCoreApplication::applicationDirPath() + "/testlibs/sane");
  TSaneTestConfig config({}, "fakescan");
  TfrmScan* d = Refreshed();
  Home.Env.Set("FAKESCAN_FRAMES", "40 6 10");  // 6 lines of 40 pixels, told as 10 bytes a line
  d->btnScanGoClick();
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
  ASSERT_EQ(DataModHead->mdImages->RecordCount(), 1);
  const QImage page =
      Picture(WV->ScanDocsDir + "scandoc0.bmp").convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(page.size(), QSize(40, 6));
  for (int y = 0; y < page.height(); ++y)
    for (int x : {0, 39}) EXPECT_EQ(page.pixel(x, y), qRgb(3 * y + 1, 3 * y + 2, 3 * y + 3)) << y;
}

TEST_F(ScanDialogTest, SheetsMatchScanimageInEveryModeAndDepth) {
  // scanimage refuses 1-bit colour; its 8-bit colour scan of the black and white grid is the
  // same picture.
  const struct {
    const char* Mode;
    int Depth;
    const char* Picture;
    int ReferenceDepth;
  } cases[] = {{"Gray", 1, "Grid", 1},
               {"Gray", 8, "Color pattern", 8},
               {"Gray", 16, "Color pattern", 16},
               {"Color", 8, "Color pattern", 8},
               {"Color", 16, "Color pattern", 16},
               {"Color", 1, "Grid", 8}};
  int page = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(QString("%1 %2 bit").arg(c.Mode).arg(c.Depth).toStdString());
    TSaneTestConfig config({{"mode", c.Mode},
                            {"depth", QString::number(c.Depth)},
                            {"test-picture", QString("\"%1\"").arg(c.Picture)}});
    Refreshed()->btnScanGoClick();
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
    const QImage ours = Picture(WV->ScanDocsDir + QString("scandoc%1.bmp").arg(page++));
    const QImage reference = Scanimage(c.Mode, c.ReferenceDepth, c.Picture);
    ASSERT_FALSE(reference.isNull());
    EXPECT_EQ(ours.width(), 157);
    EXPECT_EQ(Differences(ours, reference), "");
  }

  // A feeder run in 1-bit colour counts every line of every sheet.
  TSaneTestConfig config({{"mode", "Color"}, {"depth", "1"}, {"test-picture", "\"Grid\""}});
  TfrmScan* d = Refreshed();
  d->ComboBox3->setCurrentIndex(1);
  d->btnScanGoClick();
  EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
  ASSERT_EQ(WV->ImageCounter, page + 10);
  const QImage reference = Scanimage("Color", 8, "Grid");
  for (int i = page; i < page + 10; ++i)
    EXPECT_EQ(Differences(Picture(WV->ScanDocsDir + QString("scandoc%1.bmp").arg(i)), reference),
              "")
        << i;
}

TEST_F(ScanDialogTest, ScanerActionShowsTheDialogAndFreesIt) {
  TSaneTestConfig config;
  QString shown;
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<TfrmScan*>(QApplication::activeModalWidget())) {
      shown = d->objectName();
      d->cbLocalOnly->setChecked(true);
      d->reject();
    }
  });
  DataModHead->acnScanerExecute();
  EXPECT_EQ(shown, "frmScan");
  EXPECT_EQ(Application->FindComponent("frmScan"), nullptr);
  EXPECT_EQ(WV->Params->Value("onlylocaldevice"), "true");  // written as the dialog went
}
