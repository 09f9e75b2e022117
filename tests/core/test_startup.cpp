#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>

#include "ProgramHarness.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "dmHead.h"
#include "frmMain.h"
#include "uAppModule.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uModuleFactory.h"
#include "uProgram.h"

namespace {

QStringList* Log = nullptr;

// A module of the factory that docks an empty form into its panel and logs the commands it is
// given.
class TDockingModule : public TAppModule {
 public:
  TDockingModule(QObject* owner, QString name, int index)
      : TAppModule(owner), FName(std::move(name)), FIndex(index) {}
  QString ModuleName() const override { return FName; }
  void DataModuleCreate() override {
    QWidget* panels[] = {DataModHead->PanelLeft, DataModHead->PanelCentre, DataModHead->PanelFooter,
                         DataModHead->PanelRight};
    auto* form = new QWidget;
    form->setObjectName("form" + FName);
    DockForm(form, panels[FIndex]);
  }
  void HandleCommand(TCustomCommand* cmd) override {
    if (Log && IsCommand<TShowImageTools>(cmd)) *Log << FName + ":show";
    if (Log && IsCommand<THideImageTools>(cmd)) *Log << FName + ":hide";
  }

 private:
  QString FName;
  int FIndex;
};

TCodeModuleSteps ProbeSteps() {
  TCodeModuleSteps steps;
  steps.RegisterModules = [] {
    const char* names[] = {"gallery", "viewer", "footer", "options"};
    for (int i = 0; i < 4; ++i)
      ModuleFactory->RegisterModuleClass(
          i, [i, names](QObject* o) { return new TDockingModule(o, names[i], i); });
  };
  return steps;
}

// Runs the program's start-up and, on Stop, its shut-down.
struct TProgramRun : TProgramHarness {
  TProgramRun() { Start(ProbeSteps()); }
};

}  // namespace

TEST(StartUp, FirstRunCreatesFoldersRegistersModulesAndWritesSettingsAtExit) {
  TTestHome home;
  TRecordingDialogs dialogs;
  QStringList log;
  Log = &log;
  {
    TProgramRun run;
    ASSERT_NE(DataModHead, nullptr);
    TmdSkaloWorkValue* wv = DataModHead->WorkValue;
    ASSERT_EQ(Mediator->ModuleCount(), 4);
    QStringList order;
    for (int i = 0; i < 4; ++i) order << Mediator->Module(i)->ModuleName();
    EXPECT_EQ(order, QStringList({"gallery", "viewer", "footer", "options"}));

    // Each form sits in its panel.
    EXPECT_EQ(DataModHead->PanelLeft->findChild<QWidget*>("formgallery")->parentWidget(),
              DataModHead->PanelLeft.data());
    EXPECT_EQ(DataModHead->PanelRight->findChild<QWidget*>("formoptions")->parentWidget(),
              DataModHead->PanelRight.data());
    EXPECT_TRUE(QFileInfo(wv->ConfigDir).isDir());
    for (const QString& d : {wv->InDocsDir, wv->TmpDir, wv->ScanDocsDir, wv->AssemblyDir})
      EXPECT_TRUE(QFileInfo(d).isDir());
    EXPECT_TRUE(wv->MainForm->isVisible());

    // The result tab binds mdAssembly and hides the page tools, the page tab the reverse,
    // and the guard ends low either way.
    wv->MainForm->Perform(UM_SHOW_GALLERY_PAGE, 1);
    EXPECT_EQ(DataModHead->dsImages->DataSet, DataModHead->mdAssembly);
    EXPECT_EQ(wv->MainForm->tcPanel->currentIndex(), 1);
    wv->MainForm->Perform(UM_SHOW_GALLERY_PAGE, 0);
    EXPECT_EQ(DataModHead->dsImages->DataSet, DataModHead->mdImages);
    EXPECT_EQ(wv->Guard, 0);
    EXPECT_EQ(log, QStringList({"gallery:hide", "viewer:hide", "footer:hide", "options:hide",
                                "gallery:show", "viewer:show", "footer:show", "options:show"}));

    WriteFile(wv->ScanDocsDir + "scandoc1.bmp", "x");
    wv->Params->SetValue("SaveCurFolder", "/docs");
    wv->AssemblyParams->jpeg_quality = 4;
    run.Stop();
  }
  Log = nullptr;
  EXPECT_TRUE(dialogs.Errors.isEmpty()) << dialogs.Errors.join("\n").toStdString();
  const QString ini = home.Config() + "skalodesk/params.ini";
  const QByteArray first = ReadFile(ini);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_TRUE(first.startsWith("lang=english\nlang_first=1\nSaveCurFolder=/docs\nwm_use=0\n"))
      << first.constData();
  EXPECT_TRUE(first.contains("\njpeg_quality=4\n"));
  // The work files survive a run without DeleteTempFilesAtEndWork.
  EXPECT_TRUE(QFile::exists(home.Temp() + "skalodesk/scandocs/scandoc1.bmp"));

  // A second start reads the settings back and writes them unchanged.
  {
    TProgramRun run;
    EXPECT_EQ(DataModHead->WorkValue->AssemblyParams->jpeg_quality, 4);
  }
  EXPECT_EQ(ReadFile(ini), first);
}

TEST(StartUp, DeleteTempFilesAtEndWorkEmptiesTheWorkFolders) {
  TTestHome home;
  TRecordingDialogs dialogs;
  WriteFile(home.Config() + "skalodesk/params.ini",
            "lang=english\nDeleteTempFilesAtEndWork=true\n");
  {
    TProgramRun run;
    WriteFile(DataModHead->WorkValue->AssemblyDir + "Assembly_1.png", "x");
  }
  EXPECT_FALSE(QFile::exists(home.Temp() + "skalodesk/assembly/Assembly_1.png"));
  EXPECT_TRUE(
      ReadFile(home.Config() + "skalodesk/params.ini").contains("DeleteTempFilesAtEndWork=true"));
}

// A settings file that exists but cannot be read is named once at start; it is not written over
// at exit, and no second message follows.
TEST(StartUp, UnreadableSettingsAreNamedOnceAndKept) {
  TTestHome home;
  TRecordingDialogs dialogs;
  const QString ini = home.Config() + "skalodesk/params.ini";
  QDir().mkpath(ini);  // a folder where the file belongs cannot be read as one
  {
    TProgramRun run;
    EXPECT_EQ(dialogs.Messages,
              QStringList({QString("The settings file %1 cannot be read. The program starts with "
                                   "the default settings, and the settings of this run will not "
                                   "be saved.")
                               .arg(ini)}));
    DataModHead->WorkValue->Params->SetValue("SaveCurFolder", "/docs");
  }
  EXPECT_TRUE(dialogs.Errors.isEmpty()) << dialogs.Errors.join("\n").toStdString();
  EXPECT_EQ(dialogs.Messages.size(), 1);
  EXPECT_TRUE(QFileInfo(ini).isDir());
}

// Settings that cannot be written at exit, and work folders that cannot be made, are reported
// with the dictionary's texts, also after the dictionaries are freed.
TEST(StartUp, FailedWorkFoldersAndSettingsAreReported) {
  TTestHome home;
  TRecordingDialogs dialogs;
  WriteFile(home.Config() + "skalodesk", "not a folder");
  home.Env.Set("TEMP", home.Root() + "missing/tmp");
  {
    TProgramRun run;
    EXPECT_EQ(dialogs.Messages, QStringList({QString("The work folder %1skalodesk/ cannot be "
                                                     "created: scanning, import and output will "
                                                     "fail.")
                                                 .arg(home.Root() + "missing/tmp/")}));
  }
  EXPECT_EQ(dialogs.Errors, QStringList({QString("The settings could not be saved to %1.")
                                             .arg(home.Config() + "skalodesk/params.ini")}));
}
