/*
 * Checks the Clear action and the ClearWorkspace operation. The fixture starts the program with
 * the intake operations and a module that logs the clear commands. Fill puts records in the image
 * and assembly tables, binds the data source to the assembly table and leaves files in the four
 * work folders. The tests check that nothing is asked before any import, that every answer but Yes
 * leaves everything alone, and that Yes empties the tables and the top-level files. After a Yes
 * the logged commands come in order with Guard at 0, and in the fully started program the main
 * window returns to the page list.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "ProgramTest.h"
#include "TestDialogs.h"
#include "IntakeTestSteps.h"
#include "TestEnv.h"
#include "PdfiumCore.h"
#include "dmHead.h"
#include "frmMain.h"
#include "uAppModule.h"
#include "uClearWorkspace.h"
#include "uCommands.h"
#include "uDictionary.h"
#include "uIntakeOperations.h"
#include "uModuleFactory.h"
#include "uProgram.h"

namespace {

// Logs the commands of the clear operation with the guard as each arrived.
class TCommandLog : public TProbeModule {
 public:
  TCommandLog() : TProbeModule("Log") {}
  void HandleCommand(TCustomCommand* cmd) override {
    // A guard of -1 in the log means the command came while no data module or work value existed.
    const int guard = DataModHead && DataModHead->WorkValue ? DataModHead->WorkValue->Guard : -1;
    if (IsCommand<TImageen_ClearImageGalery>(cmd)) Log << QString("gallery/%1").arg(guard);
    if (IsCommand<TImageen_ClearImageAssembly>(cmd)) Log << QString("assembly/%1").arg(guard);
    if (IsCommand<TImageViewer_ShowCurImage>(cmd)) Log << QString("show/%1").arg(guard);
  }
  QStringList Log;
};

class ClearTest : public ProgramTest {
 protected:
  void SetUp() override {
    TCodeModuleSteps steps = ModuleSteps();
    steps.InstallOperations = InstallIntakeOperations;
    Start(steps, HeadDataModule, {&Log});
    ASSERT_TRUE(WV->CreateWorkFolders());
    WV->ConfigDir.clear();  // nothing to save at the end
    // Clearing after start-up means only the commands caused by the test body are compared.
    Log.Log.clear();
  }
  // Two pages, one result page, a file in each work folder and a sub-folder with a file.
  void Fill() {
    for (int i = 1; i <= 2; ++i) {
      Head->mdImages->Append();
      Head->mdImages->Buf().id = i;
      Head->mdImages->Post();
    }
    Head->mdAssembly->Append();
    Head->mdAssembly->Buf().id = 1;
    Head->mdAssembly->Post();
    // Binding the source to the assembly table lets a clear be seen switching it back to the image
    // table.
    Head->dsImages->DataSet = Head->mdAssembly;
    // Four folders get page.bmp and the scan folder also gets .hidden, so FileCount gives 5. The
    // file in the sub-folder is not counted.
    for (const QString& dir : Folders()) WriteFile(dir + "page.bmp", "x");
    WriteFile(WV->ScanDocsDir + ".hidden", "x");
    WriteFile(WV->ScanDocsDir + "mine/keep.txt", "x");
  }
  QStringList Folders() const {
    return {WV->AssemblyDir, WV->ScanDocsDir, WV->InDocsDir, WV->TmpDir};
  }
  int FileCount() const {
    int n = 0;
    for (const QString& dir : Folders())
      n += QDir(dir).entryList(QDir::Files | QDir::Hidden).size();
    return n;
  }
  TTestHome Home;
  TRecordingDialogs Dialogs;
  TCommandLog Log;
};

}  // namespace

TEST_F(ClearTest, BeforeAnyImportNothingIsAskedOrCleared) {
  WriteFile(WV->TmpDir + "left.tmp", "x");
  // Yes is ready, but with no import done the action neither asks nor clears.
  Dialogs.Answer = mrYes;
  Head->acnClear->trigger();
  EXPECT_TRUE(Dialogs.Questions.isEmpty());
  EXPECT_TRUE(Log.Log.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(WV->TmpDir + "left.tmp"));
  // A null source shows that the page list was never bound.
  EXPECT_EQ(Head->dsImages->DataSet, nullptr);
}

TEST_F(ClearTest, OnlyYesClears) {
  for (TModalResult answer : {mrNo, mrCancel, mrClose, mrNone}) {
    Fill();
    Dialogs.Questions.clear();
    Dialogs.Answer = answer;
    Head->acnClear->trigger();
    EXPECT_EQ(Dialogs.Questions, QStringList({"Clear working folders Skalodesk?"})) << answer;
    EXPECT_EQ(Head->mdImages->RecordCount(), 2) << answer;
    EXPECT_EQ(Head->mdAssembly->RecordCount(), 1) << answer;
    EXPECT_EQ(Head->dsImages->DataSet, Head->mdAssembly) << answer;
    EXPECT_EQ(FileCount(), 5) << answer;
    EXPECT_TRUE(Log.Log.isEmpty()) << answer;
    // Closing both tables and reopening the image table lets the next pass start again from the
    // same 2 and 1 records the checks expect.
    Head->mdImages->Close();
    Head->mdAssembly->Close();
    Head->mdImages->Open();
  }
}

TEST_F(ClearTest, YesEmptiesTablesAndWorkFilesButKeepsSubFolders) {
  Fill();
  Dialogs.Answer = mrYes;
  // The operation is called directly, so the question and the commands come from it and not from
  // the action.
  WV->ClearWorkspace();  // the operation the Clear action runs
  EXPECT_EQ(Dialogs.Questions.size(), 1);
  EXPECT_TRUE(Head->mdImages->Active());
  EXPECT_TRUE(Head->mdAssembly->Active());
  EXPECT_EQ(Head->mdImages->RecordCount(), 0);
  EXPECT_EQ(Head->mdAssembly->RecordCount(), 0);
  EXPECT_EQ(Head->dsImages->DataSet, Head->mdImages);
  // The gallery is cleared before the assembly and the current image is shown last, each with the
  // guard already at 0.
  EXPECT_EQ(Log.Log, QStringList({"gallery/0", "assembly/0", "show/0"}));
  EXPECT_EQ(WV->Guard, 0);
  EXPECT_EQ(FileCount(), 0);
  for (const QString& dir : Folders()) EXPECT_TRUE(QFileInfo(dir).isDir()) << dir.toStdString();
  EXPECT_TRUE(QFileInfo::exists(WV->ScanDocsDir + "mine/keep.txt"));

  // Without asking (no caller does this today) it clears at once.
  Fill();
  Dialogs.Questions.clear();
  // Passing false skips the question, so no dialog is recorded.
  ClearWorkspace(false);
  EXPECT_TRUE(Dialogs.Questions.isEmpty());
  EXPECT_EQ(Head->mdImages->RecordCount(), 0);
  EXPECT_EQ(FileCount(), 0);
}

TEST(ClearInProgram, ClearActionOfTheStartedProgramShowsThePageList) {
  TTestHome home;
  TRecordingDialogs dialogs;
  TProgramHarness program;
  program.Start(IntakeTestSteps());
  ASSERT_NE(DataModHead, nullptr);
  TmdSkaloWorkValue* wv = DataModHead->WorkValue;
  ASSERT_TRUE(wv->Operations.ClearWorkspace);  // installed before the main window was made
  DataModHead->mdImages->Append();
  DataModHead->mdImages->Buf().id = 1;
  DataModHead->mdImages->Post();
  // A PDF page file in the scan folder must be gone after the clear.
  WriteFile(wv->ScanDocsDir + "b_PDF[0].bmp", "x");
  // Switching to tab 1 first is what lets the later check see the clear bring the panel back to
  // tab 0.
  wv->MainForm->Perform(UM_SHOW_GALLERY_PAGE, 1);

  dialogs.Answer = mrYes;
  DataModHead->acnClear->trigger();
  EXPECT_EQ(dialogs.Questions, QStringList({"Clear working folders Skalodesk?"}));
  EXPECT_EQ(DataModHead->mdImages->RecordCount(), 0);
  EXPECT_EQ(wv->MainForm->tcPanel->currentIndex(), 0);
  EXPECT_EQ(DataModHead->dsImages->DataSet, DataModHead->mdImages);
  EXPECT_FALSE(QFileInfo::exists(wv->ScanDocsDir + "b_PDF[0].bmp"));
  EXPECT_EQ(wv->Guard, 0);

  program.Stop();
  // The errors are read after Stop so that anything reported during shutdown fails the test too.
  EXPECT_TRUE(dialogs.Errors.isEmpty()) << dialogs.Errors.join("\n").toStdString();
}
