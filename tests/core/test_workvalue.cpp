/*
 * Tests the work-value object of the head data module: its creation defaults, how its setters and
 * getters read and write the current record of the page table, the guard that stops zoom redraws,
 * the zoom popup menu, and when the save and export actions run. Each test starts a fresh
 * mediator, registers a module that counts redraw commands, and only then creates the data module.
 * TearDown frees the data module first and the mediator after it.
 */
#include <gtest/gtest.h>

#include "TestEnv.h"

#include "dmHead.h"
#include "uAppModule.h"
#include "uCommands.h"

namespace {

// Counts each TImageViewer_ShowCurImage command that reaches it over the mediator, so a test can
// tell whether a zoom change asked for a redraw.
class TRedrawCounter : public TAppModule {
 public:
  TRedrawCounter() : TAppModule(nullptr) {}
  QString ModuleName() const override { return "Counter"; }
  void HandleCommand(TCustomCommand* cmd) override {
    if (IsCommand<TImageViewer_ShowCurImage>(cmd)) ++Redraws;
  }
  int Redraws = 0;
};

class WorkValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateMediator();
    // The counter is registered before the data module is created, so the redraw asked for by the
    // creation's zoom is already counted.
    Mediator->Register(&Counter);  // a fresh bus per test: see TearDown
    Head = new TDataModHead;
    Head->DataModuleCreate();
    WV = Head->WorkValue;
    WV->ConfigDir.clear();  // nothing to save at the end
  }
  void TearDown() override {
    delete Head;
    FreeMediator();
  }
  // Appends n page records with ids 1 to n, e.g. n = 2 gives ids 1 and 2, which LocateId can then
  // select.
  void AddPages(int n) {
    for (int i = 1; i <= n; ++i) {
      Head->mdImages->Append();
      Head->mdImages->Buf().id = i;
      Head->mdImages->Post();
    }
  }
  TRedrawCounter Counter;
  TDataModHead* Head = nullptr;
  TmdSkaloWorkValue* WV = nullptr;
};

}  // namespace

TEST_F(WorkValueTest, CreationSetsProductZoomAndRasterResolution) {
  EXPECT_EQ(WV->ProductName, "Skalodesk");
  EXPECT_EQ(WV->Zoom, 50);
  EXPECT_EQ(WV->PdfRasterDpi, 150);
  EXPECT_EQ(WV->AssemblyParams->tiff_treshold, 175);
  EXPECT_EQ(WV->AssemblyParams->bmp_pix, 3);
  EXPECT_EQ(Counter.Redraws, 1);  // the zoom of the creation asked for a redraw
}

TEST_F(WorkValueTest, SettersWithAnEmptyTableOnlyChangeTheBaseFields) {
  WV->SetBrightness(30);
  WV->SetPos({1.5L, 2.5L});
  EXPECT_EQ(WV->CurBrightness, 30);
  EXPECT_EQ(WV->GetBrightness(), 0);
  EXPECT_EQ(WV->GetPos(), TMMPoint{});
  EXPECT_EQ(Head->mdImages->RecordCount(), 0);  // no record was appended
  EXPECT_EQ(WV->Guard, 0);
}

TEST_F(WorkValueTest, SettersWriteOnlyTheCurrentPageRecord) {
  AddPages(2);
  // Making id 1 the current page means the setters below write only the first record; the second
  // keeps its zero defaults.
  Head->mdImages->LocateId(1);
  WV->SetPos({10.25L, 20.5L});
  WV->SetPos1({100, 200});
  WV->SetNoOtstup(true);
  WV->SetRotate(90);
  WV->SetContrast(-12);
  EXPECT_EQ(WV->Guard, 0);

  const auto& recs = Head->mdImages->Records();
  EXPECT_DOUBLE_EQ(recs[0].pos_x, 10.25);
  EXPECT_DOUBLE_EQ(recs[0].pos1_y, 200);
  EXPECT_TRUE(recs[0].no_otstup);
  EXPECT_EQ(recs[0].Rotate, 90);
  EXPECT_EQ(recs[0].contrast, -12);
  EXPECT_FALSE(recs[1].no_otstup);
  EXPECT_EQ(recs[1].pos_x, 0);

  Head->mdImages->LocateId(2);
  EXPECT_EQ(WV->GetRotate(), 0);
  Head->mdImages->LocateId(1);
  EXPECT_EQ(WV->GetRotate(), 90);
}

TEST_F(WorkValueTest, PointsComeBackWithDoublePrecisionOnly) {
  AddPages(1);
  const long double x = 1.0L / 3.0L;
  WV->SetPos({x, x});
  // A third in long double is rounded to the nearest double on storage, so the value read back
  // equals that double and differs from the original.
  EXPECT_EQ(WV->GetPos().X, static_cast<long double>(static_cast<double>(x)));
  EXPECT_NE(WV->GetPos().X, x);
}

TEST_F(WorkValueTest, GettersReadThePageTableWhileResultsAreShown) {
  AddPages(1);
  WV->SetBrightness(25);
  Head->mdAssembly->Append();
  Head->mdAssembly->Buf().brightness = 99;
  Head->mdAssembly->Post();
  // With the data source on the result table, the getter still reads the page record, giving 25
  // and not the result's 99.
  Head->dsImages->DataSet = Head->mdAssembly;
  EXPECT_EQ(WV->GetBrightness(), 25);
}

TEST_F(WorkValueTest, GuardStopsTheZoomRedraw) {
  const int before = Counter.Redraws;
  WV->Guard = 1;
  WV->SetScale(200);
  EXPECT_EQ(WV->Zoom, 200);
  EXPECT_EQ(Counter.Redraws, before);
  WV->Guard = 0;
  WV->SetScale(75);
  EXPECT_EQ(Counter.Redraws, before + 1);
}

TEST_F(WorkValueTest, ZoomMenuSetsTheZoomAndMovesTheCheckMark) {
  // The sixth entry of the menu is the one that sets the zoom to 200.
  Head->popSize->actions().at(5)->trigger();
  EXPECT_EQ(WV->Zoom, 200);
  int checked = 0;
  for (QAction* a : Head->popSize->actions()) checked += a->isChecked();
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(Head->popSize->actions().at(5)->isChecked());
}

TEST_F(WorkValueTest, SaveAndExportActionsNeedResultPages) {
  int saves = 0, exports = 0;
  WV->Operations.SaveImageFiles = [&] { ++saves; };
  WV->Operations.ExportDocument = [&] { ++exports; };
  WV->AssemblyParams->FileExt = "png";
  // With an empty result table, neither action calls its operation.
  Head->acnSaveExecute();
  Head->acnPDFExecute();
  EXPECT_EQ(saves + exports, 0);

  Head->mdAssembly->Append();
  Head->mdAssembly->Buf().id = 1;
  Head->mdAssembly->Post();
  WV->OcrMode = 1;
  Head->acnPDFExecute();
  Head->acnMSWordExecute();
  EXPECT_EQ(exports, 0);  // nothing after a recognition run
  WV->OcrMode = 0;
  Head->acnMSWordExecute();
  EXPECT_EQ(exports, 1);
  // A Word export marks the RTF export and leaves the PDF flag at zero.
  EXPECT_EQ(WV->ExportRtf, 1);
  EXPECT_EQ(WV->ExportPdf, 0);
  Head->acnSaveExecute();
  EXPECT_EQ(saves, 1);
}
