/*
 * Drives the whole program start-up through TProgramHarness, with the real footer module and probe
 * modules that dock empty forms and log selected commands into a shared list. Each MainWindow test
 * starts the program, acts through window messages, actions, keys and broadcasts, and checks the
 * main form, the head data module, the dictionary and the footer. The probe log, the start hooks
 * and the recording dialogs are shared state that the fixture sets up and resets around every
 * test. FooterSize and AboutBox check pure helpers without starting the program.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "SkaloConfig.h"
#include "ProgramHarness.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "dmHead.h"
#include "footer.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "frmOptions.h"
#include "uAppModule.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uDictionary.h"
#include "uLanguageFiles.h"
#include "uModuleFactory.h"
#include "uProgram.h"
#include "uStartHooks.h"

namespace {

// Shared so that probes built by the module factory can log; while it is null, HandleCommand
// records nothing, so probes outliving a test stay silent.
QStringList* Log = nullptr;

// Stands for the gallery, viewer and options modules: docks an empty form, logs commands.
class TProbe : public TAppModule {
 public:
  TProbe(QObject* owner, QString name, int panel)
      : TAppModule(owner), FName(std::move(name)), FPanel(panel) {}
  QString ModuleName() const override { return FName; }
  // The panel index picks the dock: 0 left, 1 centre, 3 right; slot 2 is null because factory slot
  // 2 holds the real footer, not a probe.
  void DataModuleCreate() override {
    QWidget* panels[] = {DataModHead->PanelLeft, DataModHead->PanelCentre, nullptr,
                         DataModHead->PanelRight};
    DockForm(new QWidget, panels[FPanel]);
  }
  void HandleCommand(TCustomCommand* cmd) override {
    // Only the panel-0 probe logs, so each log entry is a command that reached the gallery module,
    // and the viewer and options probes add nothing.
    if (!Log || FPanel != 0) return;
    if (IsCommand<TImageen_VK_UP>(cmd)) *Log << "up";
    if (IsCommand<TImageen_VK_DOWN>(cmd)) *Log << "down";
    if (IsCommand<TImageViewer_ShowCurImage>(cmd)) *Log << "show";
    if (IsCommand<THideImageTools>(cmd)) {
      *Log << QString("hide guard=%1").arg(DataModHead->WorkValue->Guard);
      // The tab-rule test expects Zoom to become 100 while its log holds only the hide and tools
      // entries, so this change must not trigger a redraw while the guard is set.
      DataModHead->WorkValue->SetScale(100);  // a zoom change while the tab rule runs
    }
    if (IsCommand<TShowImageTools>(cmd))
      *Log << QString("tools guard=%1").arg(DataModHead->WorkValue->Guard);
  }

 private:
  QString FName;
  int FPanel;
};

// Registers probes in factory slots 0, 1 and 3 and the footer in slot 2; Footer() relies on that
// slot number.
TCodeModuleSteps Steps() {
  TCodeModuleSteps steps;
  steps.RegisterModules = [] {
    ModuleFactory->RegisterModuleClass(0, [](QObject* o) { return new TProbe(o, "gallery", 0); });
    ModuleFactory->RegisterModuleClass(1, [](QObject* o) { return new TProbe(o, "viewer", 1); });
    ModuleFactory->RegisterModuleClass(2, [](QObject* o) { return new Tfooterappmodule(o); });
    ModuleFactory->RegisterModuleClass(3, [](QObject* o) { return new TProbe(o, "options", 3); });
  };
  return steps;
}

// The whole start-up with the real footer; shut down when the test ends.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override { Log = &FLog; }
  void Start() { FProgram.Start(Steps()); }
  void Stop() { FProgram.Stop(); }
  // The program is stopped before Log is cleared, so modules still running during shutdown write
  // to FLog; the hooks are reset because they may capture a finished test's locals by reference.
  void TearDown() override {
    Stop();
    Log = nullptr;
    StartHooks() = TStartHooks();
  }
  TMainF* Main() const { return DataModHead->WorkValue->MainForm; }
  // The static_cast holds only because Steps registers Tfooterappmodule in slot 2.
  Tfooterappmodule* Footer() const { return static_cast<Tfooterappmodule*>(Mediator->Module(2)); }
  TfrmFooter* FooterForm() const { return Footer()->Form(); }
  TTestLangFolder FLang;
  TTestHome FHome;
  TRecordingDialogs FDialogs;
  QStringList FLog;
  TProgramHarness FProgram;
};

// Appends a page or result page record for a file.
template <class Table>
void AddPage(Table* table, const QString& path, int width, int height, int dpi) {
  // The record's fields are filled in the buffer between Append and Post; id is derived from the
  // table's record count when it is set.
  table->Append();
  auto& r = table->Buf();
  r.id = table->RecordCount() + 1;
  r.name_img = QFileInfo(path).fileName();
  r.image_path = path;
  r.img_width = width;
  r.img_height = height;
  r.img_dpi = dpi;
  table->Post();
}

// The caption of a toolbar button: the text of its action.
QString ButtonText(TMainF* main, const char* name) {
  auto* b = main->ToolBar1->findChild<QToolButton*>(name);
  return b && b->defaultAction() ? b->defaultAction()->text() : QString("<none>");
}

}  // namespace

TEST_F(MainWindow, StartShowsToolbarStepsTabsMenusAndPanels) {
  int firstLanguageDialogs = 0;
  bool shownBeforeDialog = true;
  // Counts the calls and records whether the main form was already visible; the dialog rejects
  // itself from a zero-delay timer, so its modal run returns without input.
  StartHooks().CreateFirstLanguageDialog = [&]() -> QDialog* {
    ++firstLanguageDialogs;
    shownBeforeDialog = DataModHead->WorkValue->MainForm->isVisible();
    auto* d = new QDialog;
    d->setObjectName("frmSetLangFirst");
    QTimer::singleShot(0, d, &QDialog::reject);
    return d;
  };
  Start();
  TMainF* m = Main();
  EXPECT_EQ(firstLanguageDialogs, 1);
  EXPECT_FALSE(shownBeforeDialog);
  EXPECT_TRUE(FDialogs.Messages.isEmpty()) << FDialogs.Messages.join("|").toStdString();
  EXPECT_EQ(m->windowTitle(), "Skalodesk");
  EXPECT_EQ(m->size(), QSize(1105, 802));

  QStringList toolbar;
  for (QAction* a : m->ToolBar1->actions()) {
    if (a->isSeparator())
      toolbar << "|";
    else if (QWidget* w = m->ToolBar1->widgetForAction(a))
      toolbar << w->objectName();
  }
  // Separators are logged as "|"; any other action contributes the object name of its toolbar
  // widget.
  EXPECT_EQ(toolbar,
            QStringList({"tbacnClear", "tbacnOpen", "tbacnScaner", "|", "tbacnToFasten",
                         "tbacnRecog", "|", "tbacnSave", "tbacnPDF", "tbacnMSWord", "tbSize"}));
  EXPECT_EQ(m->tbSize->menu(), DataModHead->popSize);
  EXPECT_EQ(ButtonText(m, "tbacnClear"), "  Clear");
  EXPECT_EQ(ButtonText(m, "tbacnRecog"), "Recognize");
  EXPECT_EQ(m->lbStep1->text(), UiText("lbStep1"));
  EXPECT_EQ(m->tcPanel->tabText(0), "    Image gallery    ");
  EXPECT_EQ(m->tcPanel->tabText(1), "    Preview result    ");
  EXPECT_EQ(m->menuOperation->title(), "Operations");
  QStringList ops;
  for (QAction* a : m->menuOperation->actions()) ops << a->objectName();
  EXPECT_EQ(ops, QStringList({"acnClear", "acnOpen", "acnScaner", "acnToFasten", "acnSave",
                              "acnPDF", "acnMSWord"}));
  EXPECT_EQ(m->menuOptions->actions().value(0), DataModHead->actionOption);
  EXPECT_EQ(m->miAbout->text(), "About");
  EXPECT_EQ(m->pnlLeft->width(), 250);
  EXPECT_EQ(m->pnlRight->width(), 196);
  EXPECT_EQ(FooterForm()->parentWidget(), m->pnlFooter);
  Stop();

  // The second start shows no first-language dialog.
  Start();
  // After a stop and a second start the counter is still 1, so the first-language dialog is
  // expected only on the first start.
  EXPECT_EQ(firstLanguageDialogs, 1);
}

TEST_F(MainWindow, TabMessagesBindTablesAndToolsUnderTheGuard) {
  Start();
  FLog.clear();
  // Page 1 binds dsImages to mdAssembly and selects the result tab; page 0 rebinds it to mdImages
  // and tab 0.
  SendMainMessage(UM_SHOW_GALLERY_PAGE, 1);
  EXPECT_EQ(DataModHead->dsImages->DataSet, DataModHead->mdAssembly);
  EXPECT_EQ(Main()->tcPanel->currentIndex(), 1);
  SendMainMessage(UM_SHOW_GALLERY_PAGE, 0);
  EXPECT_EQ(DataModHead->dsImages->DataSet, DataModHead->mdImages);
  EXPECT_EQ(Main()->tcPanel->currentIndex(), 0);
  // The guard is back to 0 after both messages, yet the log shows the hide and tools commands ran
  // with it at 1.
  EXPECT_EQ(DataModHead->WorkValue->Guard, 0);
  // The zoom change inside the rule redrew nothing.
  EXPECT_EQ(FLog, QStringList({"hide guard=1", "tools guard=1"}));
  EXPECT_EQ(DataModHead->WorkValue->Zoom, 100);
}

TEST_F(MainWindow, UpAndDownReachTheGalleryOncePerKeyEvent) {
  Start();
  TMainF* m = Main();
  auto* edit = new QLineEdit(m->pnlCentr);   // ignores Up and Down, which then go to its parents
  auto* list = new QListWidget(m->pnlLeft);  // takes them itself
  list->addItems({"1", "2", "3"});
  FLog.clear();
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Up);
  // A letter key adds nothing; only Up and Down are forwarded to the gallery.
  QTest::keyClick(m, Qt::Key_A);
  // Holding the key: every repeated key-down counts.
  QTest::keyPress(edit, Qt::Key_Down);
  // The last argument marks the event as an autorepeat, so expected entries trace down (edit),
  // down and up (list), then down for the press and down for the repeat.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(edit, &repeat);
  QTest::keyRelease(edit, Qt::Key_Down);
  EXPECT_EQ(FLog, QStringList({"down", "down", "up", "down", "down"}));

  // Through the platform window: the window and then its focus widget see the same key press.
  FLog.clear();
  ASSERT_NE(m->windowHandle(), nullptr);
  // Sent to the platform window, the key press reaches both the window and its focus widget, yet
  // exactly one "up" is expected.
  QTest::keyClick(m->windowHandle(), Qt::Key_Up);
  EXPECT_EQ(FLog, QStringList({"up"}));

  // Keys typed in a modal dialog stay in it: here the options dialog's language list and an
  // edit, directly and through the dialog's platform window.
  FLang.Write("cy", "lbStep1='Cam 1'\n");
  FLang.Write("ka", "lbStep1='Nabiji 1'\n");
  // Lets actionOption open a real TfrmOptions; WhenModal runs the callback once that dialog is
  // running modally.
  DataModHead->CreateOptionsDialog = [m]() -> QDialog* { return new TfrmOptions(m); };
  FLog.clear();
  bool answered = false;
  WhenModal<TfrmOptions>([&](TfrmOptions* d) {
    answered = true;
    // The cy and ka files written above make at least two entries.
    EXPECT_GE(d->cbLang->count(), 2);
    QTest::keyClick(d->cbLang, Qt::Key_Down);
    QTest::keyClick(d->cbLang, Qt::Key_Up);
    QTest::keyClick(d->txtOrgName, Qt::Key_Down);
    if (d->windowHandle()) QTest::keyClick(d->windowHandle(), Qt::Key_Up);
    d->reject();
  });
  DataModHead->actionOption->trigger();
  EXPECT_TRUE(answered);
  // An empty log means no key typed in the dialog reached the gallery.
  EXPECT_EQ(FLog, QStringList());
  // With the dialog closed the keys reach the gallery again.
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(FLog, QStringList({"down"}));
}

TEST_F(MainWindow, LanguageChangeRelocalisesInPlace) {
  FLang.Write("cy",
              "acnOpen='  Agor'\nacnOpenHint='Agor ffeil'\ntcPanel='Oriel'\n"
              "tcPanel1='Canlyniad'\nactionOperations='Gweithrediadau'\n"
              "actionAbout='Ynghylch'\nlbStep1='Cam 1'\nmsgScanFailed='Methodd 'y' sgan'\n");
  Start();
  TMainF* m = Main();
  // The result tab is selected first, to check that relocalising keeps it selected and bound.
  SendMainMessage(UM_SHOW_GALLERY_PAGE, 1);
  FLog.clear();
  // Upper case works because language names are matched ignoring case.
  DataModHead->WorkValue->LanguageName = "WELSH";
  LoadLanguage();
  // Straight after LoadLanguage the inner quotes are kept; after UM_RELOCALIZE the same key reads
  // "Methodd ".
  EXPECT_EQ(UiText("msgScanFailed"), "Methodd 'y' sgan");
  SendMainMessage(UM_RELOCALIZE);
  EXPECT_EQ(ButtonText(m, "tbacnOpen"), "  Agor");
  EXPECT_EQ(DataModHead->acnOpen->toolTip(), "Agor ffeil");
  EXPECT_EQ(m->tcPanel->tabText(0), "Oriel");
  EXPECT_EQ(m->tcPanel->tabText(1), "Canlyniad");
  EXPECT_EQ(m->menuOperation->title(), "Gweithrediadau");
  EXPECT_EQ(m->menuAbout->title(), "Ynghylch");
  EXPECT_EQ(m->miAbout->text(), "Ynghylch");
  EXPECT_EQ(m->lbStep1->text(), "Cam 1");
  // The second rule ends a quoted text at its second quote.
  EXPECT_EQ(UiText("msgScanFailed"), "Methodd ");
  // The result tab stays selected and shown.
  EXPECT_EQ(m->tcPanel->currentIndex(), 1);
  EXPECT_EQ(DataModHead->dsImages->DataSet, DataModHead->mdAssembly);
  // No "tools" entry: relocalising does not rerun the tab rule that shows the image tools.
  EXPECT_TRUE(FLog.filter("tools").isEmpty());
}

TEST_F(MainWindow, MissingLanguageFileAtStartIsReportedAndEnglishStays) {
  // The settings name a language with no file, so the start expects exactly one error report and
  // leaves the English built-in texts in place.
  WriteFile(FHome.Config() + "skalodesk/params.ini", "lang=TONGA\nlang_first=1\n");
  Start();
  ASSERT_EQ(FDialogs.Messages.size(), 1);
  EXPECT_TRUE(FDialogs.Messages[0].startsWith("Error: EFOpenError\r\n"))
      << FDialogs.Messages[0].toStdString();
  EXPECT_EQ(UiText("msgScanFailed"), "Scan failed: ");
  EXPECT_EQ(Main()->windowTitle(), "Skalodesk");
}

TEST_F(MainWindow, StartHooksRunInTheirSteps) {
  QStringList calls;
  StartHooks().FirstRunReport = [&] { calls << "report"; };
  StartHooks().StartNewVersionThread = [&] { calls << "thread"; };
  WriteFile(FHome.Config() + "skalodesk/params.ini", "lang=english\ncheck_newversion=true\n");
  Start();
  // The first-run report hook is expected to run before the new-version thread hook.
  EXPECT_EQ(calls, QStringList({"report", "thread"}));
}

// Worked cases: 1536 / 1024 gives 1.5 KB and 500000 / 1024 (about 488.3) gives 488 KB; 998 KB
// still shows in KB, while 999 KB shows as 999 / 1024, or 0.976 MB. Gigabytes still show in MB (3
// GB is 3072 MB). 999.4 MB rounds to 999, while 999.5 MB, and one byte short of 1000 MB, both show
// as 1000.
TEST(FooterSize, FileSizeText) {
  const struct {
    int64_t Bytes;
    const char* Text;
  } cases[] = {
      {1536, "1.5 КБ"},
      {500000, "488 КБ"},
      {998 * 1024, "998 КБ"},
      {999 * 1024, "0.976 МБ"},
      {3 * 1024 * 1024, "3 МБ"},
      {int64_t(3) * 1024 * 1024 * 1024, "3072 МБ"},
      // Just below a thousand megabytes: rounded to three digits they are a thousand.
      {int64_t(9994) * 1024 * 1024 / 10, "999 МБ"},
      {int64_t(9995) * 1024 * 1024 / 10, "1000 МБ"},
      {int64_t(1000) * 1024 * 1024 - 1, "1000 МБ"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Tfooterappmodule::FileSizeText(c.Bytes), QString::fromUtf8(c.Text)) << c.Bytes;
}

TEST_F(MainWindow, FooterPanelsFollowThePageOnShow) {
  Start();
  TStatusBar* bar = FooterForm()->StBar;
  EXPECT_EQ(DataModHead->WorkValue->StatusBar, bar);
  EXPECT_EQ(DataModHead->WorkValue->ProgressBar, FooterForm()->pbKontra);
  Broadcast<TImageViewer_ShowCurImage>();
  // With no page in the table all four panels are empty.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar->PanelText(i), "") << i;

  const QString page = FHome.Temp() + "page.bmp";
  WriteFile(page, QByteArray(1536, 'x'));
  AddPage(DataModHead->mdImages, page, 640, 480, 150);
  SendMainMessage(UM_SHOW_GALLERY_PAGE, 0);  // as the import does
  Broadcast<TImageViewer_ShowCurImage>();
  EXPECT_EQ(bar->PanelText(0), "page.bmp");
  EXPECT_EQ(bar->PanelText(1), "Image size: 640x480");
  EXPECT_EQ(bar->PanelText(2), QString::fromUtf8("File size: 1.5 КБ"));
  EXPECT_EQ(bar->PanelText(3), "150 dpi");

  // A result page on the result tab.
  const QString result = FHome.Temp() + "Assembly_1.png";
  WriteFile(result, QByteArray(3 * 1024 * 1024, 'x'));
  AddPage(DataModHead->mdAssembly, result, 1240, 1754, 300);
  SendMainMessage(UM_SHOW_GALLERY_PAGE, 1);
  Broadcast<TImageViewer_ShowCurImage>();
  EXPECT_EQ(bar->PanelText(0), "Assembly_1.png");
  EXPECT_EQ(bar->PanelText(1), "Image size: 1240x1754");
  EXPECT_EQ(bar->PanelText(2), QString::fromUtf8("File size: 3 МБ"));
  EXPECT_EQ(bar->PanelText(3), "300 dpi");

  // A page whose file is gone keeps the file size and resolution shown before.
  SendMainMessage(UM_SHOW_GALLERY_PAGE, 0);
  QFile::remove(page);
  Broadcast<TImageViewer_ShowCurImage>();
  // Name and image size come from the record, while file size and dpi keep the 3 MB and 300 dpi of
  // the result page shown before.
  EXPECT_EQ(bar->PanelText(0), "page.bmp");
  EXPECT_EQ(bar->PanelText(1), "Image size: 640x480");
  EXPECT_EQ(bar->PanelText(2), QString::fromUtf8("File size: 3 МБ"));
  EXPECT_EQ(bar->PanelText(3), "300 dpi");

  // With no page left (deleted or cleared) no panel tells of one.
  DataModHead->mdImages->First();
  while (!DataModHead->mdImages->IsEmpty()) DataModHead->mdImages->Delete();
  Broadcast<TImageViewer_ShowCurImage>();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar->PanelText(i), "") << i;

  // The progress bar sits over its place when a long operation refreshes the footer.
  Broadcast<TFooterWindow_Refresh>();
  EXPECT_EQ(FooterForm()->pbKontra->geometry(), QRect(600, 1, 98, 19));
}

TEST_F(MainWindow, FooterTimerAlternatesPlainAndLinkPhases) {
  Start();
  TfrmFooter* f = FooterForm();
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  // The first interval is 30 s; later ticks switch between 20 s plain phases and 120 s link
  // phases.
  EXPECT_EQ(f->tmrPanel5->interval(), 30000);
  EXPECT_TRUE(f->tmrPanel5->isActive());

  // Without a new-version text the link never shows.
  for (int i = 0; i < 3; ++i) {
    f->tmrPanel5Timer();
    EXPECT_FALSE(f->lbCheckNewVersion->isVisibleTo(f));
  }
  // Ticks go plain, link, plain, so the third one leaves the 20 s interval; without a new-version
  // text the label stays hidden even in the link phase.
  EXPECT_EQ(f->tmrPanel5->interval(), 20000);  // plain, link, plain

  wv->NewVersionAvailable = 1;
  wv->NewVersionText = "Skalodesk 1.1 is out";
  f->tmrPanel5Timer();  // link phase
  EXPECT_TRUE(f->lbCheckNewVersion->isVisibleTo(f));
  EXPECT_EQ(f->lbCheckNewVersion->text(), "Skalodesk 1.1 is out");
  EXPECT_EQ(f->lbCheckNewVersion->toolTip(), UiText("msgNewVersionSkaloMore"));
  // While the link shows, status panel 5 is owner-drawn; the plain phase turns that off.
  EXPECT_TRUE(f->StBar->PanelOwnerDraw(5));
  EXPECT_EQ(f->tmrPanel5->interval(), 120000);
  f->tmrPanel5Timer();  // plain phase
  EXPECT_FALSE(f->lbCheckNewVersion->isVisibleTo(f));
  EXPECT_FALSE(f->StBar->PanelOwnerDraw(5));
  EXPECT_EQ(f->tmrPanel5->interval(), 20000);

  // A refresh when the link is due shows it at once for 120 s and leaves the next tick plain.
  Broadcast<TImageViewer_ShowCurImage>();
  EXPECT_TRUE(f->lbCheckNewVersion->isVisibleTo(f));
  EXPECT_EQ(f->tmrPanel5->interval(), 120000);
  EXPECT_FALSE(f->ShowLinkNext);
  // A refresh in the plain phase shows nothing, and the next tick is plain again.
  Broadcast<TImageViewer_ShowCurImage>();
  EXPECT_FALSE(f->lbCheckNewVersion->isVisibleTo(f));
  EXPECT_EQ(f->tmrPanel5->interval(), 20000);
  EXPECT_FALSE(f->ShowLinkNext);

  // Hover and click.
  f->tmrPanel5Timer();
  f->tmrPanel5Timer();
  ASSERT_TRUE(f->lbCheckNewVersion->isVisibleTo(f));
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(f->lbCheckNewVersion, &enter);
  // Hovering colours and underlines the label, and leaving restores black with no underline.
  EXPECT_EQ(f->lbCheckNewVersion->palette().color(QPalette::WindowText), QColor(21, 67, 210));
  EXPECT_TRUE(f->lbCheckNewVersion->font().underline());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(f->lbCheckNewVersion, &leave);
  EXPECT_EQ(f->lbCheckNewVersion->palette().color(QPalette::WindowText), QColor(Qt::black));
  EXPECT_FALSE(f->lbCheckNewVersion->font().underline());
  f->lbCheckNewVersion->show();
  QTest::mouseClick(f->lbCheckNewVersion, Qt::LeftButton);
  // The click is recorded by the recording dialogs as an opened URL instead of launching a
  // browser.
  EXPECT_EQ(FDialogs.Opened, QList<QUrl>({QUrl(SKALO_SITE_URL)}));
}

TEST(AboutBox, VersionParts) {
  // Index 0 and 1 give the two halves of the version; any other index, negative included, gives an
  // empty text.
  EXPECT_EQ(VersionPart(0), "1.0");
  EXPECT_EQ(VersionPart(1), "7.8");
  EXPECT_EQ(VersionPart(2), "");
  EXPECT_EQ(VersionPart(-1), "");
}

TEST_F(MainWindow, AboutBoxShowsTheVersionAndIsFreedAfterClosing) {
  Start();
  QString version, caption, close;
  bool underlined = false;
  // The zero-delay timer fires inside the modal loop that trigger starts; it reads the form,
  // hovers and clicks the link, then closes the box so trigger returns.
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<TfrmAbout*>(Application->FindComponent("frmAbout"));
    ASSERT_NE(about, nullptr);
    version = about->Label2->text();
    caption = about->windowTitle();
    close = about->btnClose->text();
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(about->Label22, &enter);
    underlined = about->Label22->font().underline();
    QTest::mouseClick(about->Label22, Qt::LeftButton);
    about->btnClose->click();
  });
  Main()->miAbout->trigger();
  EXPECT_EQ(version, "1.0.7.8");
  EXPECT_EQ(caption, "About");
  EXPECT_EQ(close, "Close");
  EXPECT_TRUE(underlined);
  EXPECT_EQ(FDialogs.Opened, QList<QUrl>({QUrl(SKALO_SITE_URL)}));
  // After closing, the component lookup finds no form named frmAbout, so the box was freed.
  EXPECT_EQ(Application->FindComponent("frmAbout"), nullptr);
}
