/*
 * Tests the language side of the program: naming and reading of language files, the
 * select-language dialog, the language editor TfrmLang, and the options and first-start language
 * dialogs in a full program start. The LanguageEditor fixture builds a head data module in a
 * temporary current folder holding "lang/", so relative "lang/..." paths stay inside the test. The
 * LanguageDialogs fixture writes two language files into a TTestLangFolder, writes params.ini when
 * asked and starts the program through TProgramHarness with four probe modules that log each
 * language change. Modal dialogs are driven by WhenModal callbacks queued before the action that
 * opens them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QRegularExpression>
#include <QScreen>
#include <cmath>
#include <functional>

#include "ProgramHarness.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "dmHead.h"
#include "frmLang.h"
#include "frmMain.h"
#include "frmOptions.h"
#include "frmSelectLang.h"
#include "frmSetLangFirst.h"
#include "ProjectWorkValue.h"
#include "uAppModule.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uCoreDialogs.h"
#include "uDictionary.h"
#include "uErrors.h"
#include "uLanguageFiles.h"
#include "uModuleFactory.h"
#include "uProgram.h"
#include "uStartHooks.h"

namespace {

// Chooses a list item as the user does.
void Choose(QComboBox* list, const QString& text) {
  // findText matches the whole item text; the assertion ends only this helper when the item is
  // missing.
  const int i = list->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  list->setCurrentIndex(i);
  // setCurrentIndex alone does not emit activated, the signal a user's choice raises and the
  // dialogs react to, so it is emitted here by hand.
  emit list->activated(i);
}

}  // namespace

// ---- Language files on disk ----

TEST(LanguageFiles, CodesNamesAndSafeCodes) {
  const struct {
    const char* Name;
    const char* Code;
  } cases[] = {{"language.de", "de"}, {"language.english", "en"}, {"language.", ""},
               {"language.x", "x"},   {"language.a.fr", "fr"},    {"language", ""}};
  // A name with no dot or with nothing after the dot yields an empty code; with two dots,
  // "language.a.fr", only the part after the last dot counts.
  for (const auto& c : cases) EXPECT_EQ(LanguageCodeOfFileName(c.Name), c.Code) << c.Name;

  for (const char* code : {"de", "EN", "zu"}) EXPECT_TRUE(IsSafeLanguageCode(code)) << code;
  // Accepted codes are exactly two letters in either case; empty, one- or three-character codes
  // and any with dots or slashes are refused.
  for (const char* code : {"", "d", "deu", "..", "/x", "d/", ".d", "d\\"})
    EXPECT_FALSE(IsSafeLanguageCode(code)) << code;

  CreateDictionaries();
  QTemporaryDir dir;
  for (const char* name : {"language.de", "language.english", "language.en", "language.zz",
                           "language.", "Language.fr", "other.ru", "language.x"})
    WriteFile(dir.path() + "/" + name, "");
  QDir(dir.path()).mkdir("language.nb");  // folders count too
  // Both "language.english" and "language.en" count, so ENGLISH appears twice; the capitalised,
  // other-prefixed, empty-code and unknown-code names are left out, and a folder named like a
  // language file is listed.
  EXPECT_EQ(LanguageNamesOfFolder(dir.path()),
            QStringList({"ENGLISH", "ENGLISH", "GERMAN", "NORWEGIAN_BOKMAL"}));
  EXPECT_TRUE(LanguageNamesOfFolder(dir.path() + "/missing").isEmpty());
  FreeDictionaries();
}

TEST(LanguageFiles, ReadsAnyLineEndAndWritesSafely) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/language.de";
  WriteFile(path,
            "\xEF\xBB\xBF"
            "a='1'\r\nb=2\rc=\xC3\xA4\n");
  EXPECT_EQ(ReadTextFileLines(path), QStringList({"a='1'", "b=2", "c=\u00e4"}));
  // A missing file raises ESkaloError instead of giving an empty list.
  EXPECT_THROW(ReadTextFileLines(dir.path() + "/none"), ESkaloError);

  ASSERT_TRUE(WriteTextFileLines(path, {"x='\u00e4'", "y="}));
  // Written as UTF-8 with no byte order mark, LF line ends and a newline after the last line.
  EXPECT_EQ(ReadFile(path), QByteArray("x='\xC3\xA4'\ny=\n"));
  // A folder in the way is not replaced and the reason is given.
  QDir(dir.path()).mkdir("language.fr");
  QString error;
  EXPECT_FALSE(WriteTextFileLines(dir.path() + "/language.fr", {"x="}, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(QFileInfo(dir.path() + "/language.fr").isDir());
  // A missing parent folder is not created; the final check shows that neither failed write
  // touched the earlier file.
  EXPECT_FALSE(WriteTextFileLines(dir.path() + "/missing/language.it", {"x="}));
  EXPECT_EQ(ReadFile(path), QByteArray("x='\xC3\xA4'\ny=\n"));
}

// ---- The new-language question ----

TEST(SelectLanguage, ListsEveryLanguageButAbAndNeedsAChoice) {
  CreateDictionaries();
  TRecordingDialogs dialogs;
  TfrmSelectLang d;
  EXPECT_EQ(d.objectName(), "frmSelectLang");
  EXPECT_EQ(d.windowTitle(), "Select Language");
  // One item per language in the table, each shown as the code, two spaces and the English name.
  ASSERT_EQ(d.cbSelectLanguage->count(), 185);
  EXPECT_EQ(d.cbSelectLanguage->itemText(0), "aa  Afar");
  EXPECT_EQ(d.cbSelectLanguage->currentIndex(), -1);
  for (const char* item :
       {"zh  Chinese (Simplified)", "tw  Chinese (Traditional)", "cu  Church Slavic", "kk  Kazakh+",
        "nb  Norwegian Bokmal", "nd  North Ndebele", "zu  Zulu"})
    EXPECT_GE(d.cbSelectLanguage->findText(item), 0) << item;
  EXPECT_LT(d.cbSelectLanguage->findText("ab  Abkhazian"), 0);

  // Queued before exec, so the callback runs once exec's modal loop has started.
  WhenModal<TfrmSelectLang>([&](TfrmSelectLang* s) {
    s->Button1->click();  // nothing chosen: a message, and the dialog stays open
    EXPECT_TRUE(s->isVisible());
    s->cbSelectLanguage->setCurrentIndex(s->cbSelectLanguage->findText("cy  Welsh"));
    s->Button1->click();
  });
  EXPECT_EQ(d.exec(), QDialog::Accepted);
  EXPECT_EQ(dialogs.Messages, QStringList({UiText("LanguageIsEmptySelectLanguage")}));
  EXPECT_FALSE(dialogs.Messages[0].isEmpty());
  // ChosenCode is read after the dialog has closed, so the choice outlives the dialog's accept.
  EXPECT_EQ(TfrmSelectLang::ChosenCode(), "cy");
  FreeDictionaries();
}

// ---- The language editor ----

namespace {

// A head data module with its work folders, fresh dictionaries, and a current folder of its own
// holding "lang/".
class LanguageEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    FOldCurrent = QDir::currentPath();
    // The current folder changes before "lang" is made and the head module is created, so the
    // editor's relative paths land inside FCwd.
    ASSERT_TRUE(QDir::setCurrent(FCwd.path()));
    QDir().mkdir("lang");
    FHead = new TDataModHead;
    FHead->DataModuleCreate();
    // FHome was built before SetUp runs, so the work folders are created under the test's own HOME
    // and configuration folder.
    FHead->WorkValue->CreateWorkFolders();
    FHead->WorkValue->LanguageName = "ENGLISH";
    CreateDictionaries();
  }
  void TearDown() override {
    // Reverse of SetUp: dictionaries freed, head module deleted, and only then the earlier current
    // folder restored.
    FreeDictionaries();
    delete FHead;
    QDir::setCurrent(FOldCurrent);
  }
  int RowOf(const TfrmLang& e, const QString& key) {
    // Linear search of the name column; -1 when the key has no row.
    for (int r = 0; r < e.asg->rowCount(); ++r)
      if (e.asg->item(r, TfrmLang::colName)->text() == key) return r;
    return -1;
  }
  QString Cell(const TfrmLang& e, const QString& key, int column = TfrmLang::colLocalization) {
    const int r = RowOf(e, key);
    // A missing key gives "<no row>", so a failed lookup shows in the comparison instead of
    // dereferencing a null item.
    return r < 0 ? QString("<no row>") : e.asg->item(r, column)->text();
  }
  void SetCell(TfrmLang& e, const QString& key, const QString& text) {
    e.asg->item(RowOf(e, key), TfrmLang::colLocalization)->setText(text);
  }
  QTemporaryDir FCwd;
  QString FOldCurrent;
  TTestHome FHome;
  TRecordingDialogs FDialogs;
  TDataModHead* FHead = nullptr;
};

}  // namespace

// The editor and its language choice open in the middle of the desktop, not over the dialog
// that opens them; the editor's check box shows its whole caption.
TEST_F(LanguageEditor, OpensCentredOnTheDesktopWithWholeCaptions) {
  QWidget opener;
  // The opener sits at the top-left corner, so a dialog centred over it would be far from the
  // desktop's centre.
  opener.setGeometry(0, 0, 200, 100);
  opener.show();
  const QPoint desktop = QGuiApplication::primaryScreen()->availableGeometry().center();
  TfrmLang e(&opener);
  e.show();
  EXPECT_LE((e.frameGeometry().center() - desktop).manhattanLength(), 8);  // frame aside
  // A width no smaller than the size hint means the caption is not cut off.
  EXPECT_GE(e.CheckBox1->width(), e.CheckBox1->sizeHint().width());
  EXPECT_EQ(e.CheckBox1->text(), "Open the localization folder after saving");
  TfrmSelectLang s(&opener);
  s.show();
  EXPECT_LE((s.frameGeometry().center() - desktop).manhattanLength(), 8);
}

TEST_F(LanguageEditor, GridHoldsEveryTranslatableKeyByBlock) {
  TfrmLang e;
  EXPECT_EQ(e.objectName(), "frmLang");
  EXPECT_EQ(e.windowTitle(), "Language");
  // Every line of the built-in table but the 17 marker lines.
  EXPECT_EQ(e.asg->rowCount(), BuiltInDictionaryLines().size() - 17);
  EXPECT_EQ(e.asg->item(0, TfrmLang::colFormName)->text(), "Localization");
  EXPECT_EQ(e.asg->item(0, TfrmLang::colName)->text(), "AutorOfLocalization");
  EXPECT_EQ(e.asg->item(0, TfrmLang::colEtalon)->text(), "'noname'");
  EXPECT_EQ(Cell(e, "acnClear", TfrmLang::colEtalon), "'  Clear'");
  EXPECT_EQ(Cell(e, "lbSetupLangFirst", TfrmLang::colFormName), "frmImgOption");
  EXPECT_EQ(Cell(e, "BlockfrmSanner", TfrmLang::colFormName), "frmMail");
  EXPECT_EQ(Cell(e, "BlockfrmSanner", TfrmLang::colEtalon), "'frmScan'");
  EXPECT_EQ(Cell(e, "btnScanGo", TfrmLang::colFormName), "frmMail");
  // Only the translation column can be edited.
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(bool(e.asg->item(5, c)->flags() & Qt::ItemIsEditable), c == TfrmLang::colLocalization)
        << c;
  // A quarter of the grid width less 20, rounded to nearest; for a grid 820 pixels wide that is
  // (820 - 20) * 0.25 = 200 per column.
  const int width = static_cast<int>(std::nearbyint((e.asg->width() - 20) * 0.25));
  for (int c = 0; c < 4; ++c) EXPECT_EQ(e.asg->columnWidth(c), width);
  // No file for the current language: nothing selected, nothing loaded.
  EXPECT_EQ(e.cbLang->currentIndex(), -1);
  EXPECT_EQ(Cell(e, "acnClear"), "");
  EXPECT_TRUE(FDialogs.Messages.isEmpty());
}

TEST_F(LanguageEditor, OpensTheCurrentLanguageAndShowsLinesAsWritten) {
  WriteFile("lang/language.de", "acnOpen='  Offnen'\nbtnSetupCancel=Abbrechen\n");
  // The upper-case key still fills acnOpen, the first of the two acnClear lines wins, and an empty
  // value stays empty.
  WriteFile("lang/language.en", "acnClear='Tidy'\nACNOPEN=' Open it'\nacnSave=\nacnClear='x'\n");
  WriteFile("lang/language.zz", "acnClear='?'\n");  // a code the table lacks
  // The editor is expected to put the built-in text back, which the check on UiText below
  // confirms.
  UiDictionary->SetValue("acnClear", "Tidy");       // as a loaded language leaves it
  TfrmLang e;
  // The zz file is not listed, so only German and English remain.
  EXPECT_EQ(e.cbLang->count(), 2);
  EXPECT_GE(e.cbLang->findText("German"), 0);
  EXPECT_EQ(e.cbLang->currentText(), "English");
  EXPECT_EQ(e.StBarPanel0->text(), "path: lang/language.en");
  EXPECT_EQ(Cell(e, "acnClear"), "'Tidy'");
  EXPECT_EQ(Cell(e, "acnOpen"), "' Open it'");
  EXPECT_EQ(Cell(e, "acnSave"), "");
  EXPECT_EQ(UiText("acnClear"), "  Clear");

  Choose(e.cbLang, "German");
  EXPECT_EQ(e.StBarPanel0->text(), "path: lang/language.de");
  EXPECT_EQ(Cell(e, "acnOpen"), "'  Offnen'");
  EXPECT_EQ(Cell(e, "btnSetupCancel"), "Abbrechen");
  // Keys the German file lacks show empty rather than keeping English values.
  EXPECT_EQ(Cell(e, "acnClear"), "");

  // A file removed meanwhile: the error, the path shown, the column as it was.
  QFile::remove("lang/language.en");
  e.cbLang->setCurrentIndex(e.cbLang->findText("English"));
  // The status bar already names the new path while the grid keeps the German column.
  EXPECT_THROW(e.cbLangChange(), ESkaloError);
  EXPECT_EQ(e.StBarPanel0->text(), "path: lang/language.en");
  EXPECT_EQ(Cell(e, "acnOpen"), "'  Offnen'");
}

TEST_F(LanguageEditor, FileLinesQuoteTranslations) {
  const struct {
    const char* Key;
    const char* Translation;
    const char* Line;
  } cases[] = {
      {"acnOpen", "Text", "acnOpen='Text'"},
      {"acnOpen", "'Text'", "acnOpen='Text'"},
      {"acnOpen", "  'Text", "acnOpen='Text'"},
      {"acnOpen", "Text'", "acnOpen='Text'"},
      {" acnOpen ", "  Field 'Name'  ", "acnOpen='Field 'Name'"},
      {"acnOpen", "   ", "acnOpen="},
      {"acnOpen", "", "acnOpen="},
      // A line break pasted into a cell cannot make a line of its own.
      {"acnOpen", "a\nacnSave='b'", "acnOpen='a acnSave='b'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TfrmLang::FileLine(c.Key, QString::fromUtf8(c.Translation)), c.Line) << c.Translation;
}

TEST_F(LanguageEditor, SavesOneCommentPerBlockAndReadsBackUnchanged) {
  WriteFile("lang/language.de", "");
  // The lower-case name still selects the "German" item.
  FHead->WorkValue->LanguageName = "german";
  TfrmLang e;
  ASSERT_EQ(e.cbLang->currentText(), "German");
  e.Button1->click();
  EXPECT_EQ(TfrmLang::LastSavedPath(), "lang/language.de");
  // Nothing was opened, since no fallback folder was involved.
  EXPECT_TRUE(FDialogs.Opened.isEmpty());
  const QByteArray saved = ReadFile("lang/language.de");
  EXPECT_FALSE(saved.startsWith("\xEF\xBB\xBF"));
  EXPECT_FALSE(saved.contains('\r'));
  EXPECT_TRUE(saved.endsWith("\n"));
  const QStringList lines = QString::fromUtf8(saved).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(
      lines.filter(QRegularExpression("^//")),
      QStringList({"//Localization", "//System", "//frmMain", "//frmImgOption", "//SetCropDorAll",
                   "//frmSaveOneIamge", "//frmSetup", "//frmAbout", "//frmMail",
                   "//frmQuickFolders", "//frmQuickFolderEdit", "//frmParentFolderEdit",
                   "//frmSaveAssembly", "//frmAutoScan", "//frmDPI", "//Import"}));
  // Empty lines are skipped by the split, leaving one line per grid row plus sixteen block
  // comments.
  EXPECT_EQ(lines.size(), e.asg->rowCount() + 16);
  EXPECT_EQ(lines[0], "//Localization");
  EXPECT_EQ(lines[1], "AutorOfLocalization=");
  EXPECT_TRUE(lines.contains("BlockfrmSanner="));
  // This key belongs to two blocks and is written once in each.
  EXPECT_EQ(lines.count("cbCheckNewVersion="), 2);
  // Reading the saved file back changes no text.
  const QStringList before = UiDictionary->Lines();
  // Every value in the file is empty, and empty values leave the built-in texts in place.
  ApplyLanguageLines(lines, TLanguageRule::First);
  EXPECT_EQ(UiDictionary->Lines(), before);

  // Translations typed in the column reach the file, quoted; blanks only mean untranslated.
  SetCell(e, "acnOpen", "  \u00d6ffnen ");
  SetCell(e, "btnSetupCancel", "'Abbrechen'");
  SetCell(e, "acnClear", "   ");
  e.Button1->click();
  const QString text = QString::fromUtf8(ReadFile("lang/language.de"));
  EXPECT_TRUE(text.contains("\nacnOpen='\u00d6ffnen'\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nbtnSetupCancel='Abbrechen'\n"));
  EXPECT_TRUE(text.contains("\nacnClear=\n"));
  // The program reads what the editor wrote.
  ApplyLanguageLines(ReadTextFileLines("lang/language.de"), TLanguageRule::First);
  EXPECT_EQ(UiText("acnOpen"), "\u00d6ffnen");
  // A blank cell was saved as a bare "acnClear=", so the built-in text stays.
  EXPECT_EQ(UiText("acnClear"), "  Clear");
}

TEST_F(LanguageEditor, SaveWithoutChoiceOrFileWritesNothing) {
  TfrmLang e;
  ASSERT_EQ(e.cbLang->currentIndex(), -1);
  e.Button1->click();
  // With nothing selected, saving creates no file and shows no message.
  EXPECT_TRUE(QDir("lang").entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(FDialogs.Messages.isEmpty());
}

TEST_F(LanguageEditor, NewLanguageCreatesAnEmptyFileOrSelectsAnExistingOne) {
  WriteFile("lang/language.de", "acnOpen='Offnen'\n");
  TfrmLang e;
  e.show();
  ASSERT_EQ(e.cbLang->count(), 1);

  // Cancel: nothing happens.
  WhenModal<TfrmSelectLang>([](TfrmSelectLang* s) { s->Button2->click(); });
  e.ToggleBox1->click();
  EXPECT_EQ(e.cbLang->count(), 1);
  EXPECT_EQ(e.cbLang->currentIndex(), -1);

  // An existing language is selected and loaded.
  WhenModal<TfrmSelectLang>([](TfrmSelectLang* s) {
    s->cbSelectLanguage->setCurrentIndex(s->cbSelectLanguage->findText("de  German"));
    s->Button1->click();
  });
  // An existing language is selected, not added a second time.
  e.ToggleBox1->click();
  EXPECT_EQ(e.cbLang->count(), 1);
  EXPECT_EQ(e.cbLang->currentText(), "German");
  EXPECT_EQ(Cell(e, "acnOpen"), "'Offnen'");

  // A new one: an empty file, the name appended and selected, an empty column painted yellow.
  WhenModal<TfrmSelectLang>([](TfrmSelectLang* s) {
    s->cbSelectLanguage->setCurrentIndex(s->cbSelectLanguage->findText("cy  Welsh"));
    s->Button1->click();
  });
  // The new code gets an empty file in lang/ and its name is added at the end of the list.
  e.ToggleBox1->click();
  EXPECT_TRUE(QFileInfo("lang/language.cy").isFile());
  EXPECT_EQ(QFileInfo("lang/language.cy").size(), 0);
  EXPECT_EQ(e.cbLang->count(), 2);
  EXPECT_EQ(e.cbLang->itemText(1), "Welsh");
  EXPECT_EQ(e.cbLang->currentText(), "Welsh");
  EXPECT_EQ(e.StBarPanel0->text(), "path: lang/language.cy");
  EXPECT_EQ(Cell(e, "acnOpen"), "");
  EXPECT_TRUE(FDialogs.Messages.isEmpty()) << FDialogs.Messages.join("|").toStdString();

  SetCell(e, "acnSave", "Cadw");
  e.asg->scrollToTop();
  QApplication::processEvents();
  const QImage shot = e.asg->viewport()->grab().toImage();
  auto cellColour = [&](int row, int column) {
    const QRect r = e.asg->visualItemRect(e.asg->item(row, column));
    // Colour sampled three pixels in from the cell's left edge, away from the centred text.
    return shot.pixelColor(r.center() - QPoint(r.width() / 2 - 3, 0));
  };
  EXPECT_EQ(cellColour(0, TfrmLang::colLocalization), QColor(255, 255, 128));
  EXPECT_EQ(cellColour(1, TfrmLang::colLocalization), QColor(255, 255, 128));
  // Only empty translation cells are yellow; the reference column keeps its usual background.
  EXPECT_NE(cellColour(1, TfrmLang::colEtalon), QColor(255, 255, 128));
  const int saveRow = RowOf(e, "acnSave");
  e.asg->scrollToItem(e.asg->item(saveRow, 0));
  QApplication::processEvents();
  const QImage shot2 = e.asg->viewport()->grab().toImage();
  const QRect r = e.asg->visualItemRect(e.asg->item(saveRow, TfrmLang::colLocalization));
  // A filled translation cell is not yellow; sampled three pixels in from its right edge.
  EXPECT_NE(shot2.pixelColor(r.right() - 3, r.center().y()), QColor(255, 255, 128));
}

TEST_F(LanguageEditor, NewLanguageFileThatCannotBeCreatedIsReported) {
  // Without lang/ the new file cannot be created.
  QDir(".").rmdir("lang");  // no folder to create it in
  TfrmLang e;
  WhenModal<TfrmSelectLang>([](TfrmSelectLang* s) {
    s->cbSelectLanguage->setCurrentIndex(s->cbSelectLanguage->findText("cy  Welsh"));
    s->Button1->click();
  });
  e.ToggleBox1->click();
  // No item is added, and the reload of the empty selection brings the second message.
  EXPECT_EQ(e.cbLang->count(), 0);
  // The message, then the empty selection is loaded again, which asks for a language.
  EXPECT_EQ(FDialogs.Messages, QStringList({UiText("TheFileCannotBeCreated"),
                                            UiText("LanguageIsEmptySelectLanguage")}));
  EXPECT_FALSE(QFileInfo::exists("lang/language.cy"));
}

TEST_F(LanguageEditor, TargetThatCannotBeWrittenGoesToTheWorkFolder) {
  // The folder is listed among the languages, but no file can be read or written under its name.
  QDir("lang").mkdir("language.de");  // listed like a file, but no file can be written there
  FHead->WorkValue->LanguageName = "German";
  TfrmLang e;
  // Loading it fails; the editor still opens with an empty column.
  ASSERT_EQ(FDialogs.Errors.size(), 1);
  ASSERT_EQ(e.cbLang->currentText(), "German");
  SetCell(e, "acnOpen", "Offnen");
  QTest::mouseClick(e.Button1, Qt::LeftButton);
  EXPECT_EQ(FDialogs.Messages, QStringList({" There is no write access to the folder lang/\n"
                                            " Save the localization to another folder"}));
  const QString spare = FHead->WorkValue->TmpDir + "language.de";
  // The save goes to the work folder's temporary directory under the same file name.
  EXPECT_TRUE(QString::fromUtf8(ReadFile(spare)).contains("\nacnOpen='Offnen'\n"));
  EXPECT_TRUE(e.CheckBox1->isChecked());
  EXPECT_EQ(TfrmLang::LastSavedPath(), spare);
  ASSERT_EQ(FDialogs.Opened.size(), 1);
  EXPECT_EQ(FDialogs.Opened[0],
            QUrl::fromLocalFile(QFileInfo(FHead->WorkValue->TmpDir).absolutePath()));
  EXPECT_TRUE(QFileInfo("lang/language.de").isDir());

  // When the spare copy cannot be written either, the error reaches the standard handler.
  FHead->WorkValue->TmpDir = FHome.Root() + "no/such/folder/";
  FDialogs.Errors.clear();
  QTest::mouseClick(e.Button1, Qt::LeftButton);
  ASSERT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_TRUE(FDialogs.Errors[0].contains("language.de")) << FDialogs.Errors[0].toStdString();
}

// ---- The options and first-language dialogs in the running program ----

namespace {

// Globals, because the probes are built by the module factory and cannot be handed fixture
// members; while CommandLog is null the probes log nothing.
QStringList* CommandLog = nullptr;
int FirstLanguageDialogs = 0;

// Stands for the four modules: docks an empty form and logs the language changes it receives.
class TLanguageProbe : public TAppModule {
 public:
  TLanguageProbe(QObject* owner, int panel) : TAppModule(owner), FPanel(panel) {}
  QString ModuleName() const override { return QString("probe%1").arg(FPanel); }
  void DataModuleCreate() override {
    // Panel index 0..3 picks left, centre, footer or right.
    QWidget* panels[] = {DataModHead->PanelLeft, DataModHead->PanelCentre, DataModHead->PanelFooter,
                         DataModHead->PanelRight};
    DockForm(new QWidget, panels[FPanel]);
  }
  void HandleCommand(TCustomCommand* cmd) override {
    if (CommandLog && IsCommand<TChangeLanguage>(cmd))
      *CommandLog << QString("language %1: %2").arg(FPanel).arg(UiText("tcPanel"));
  }

 private:
  int FPanel;
};

TCodeModuleSteps ProbeSteps() {
  TCodeModuleSteps steps;
  steps.InstallOperations = [] {
    InstallCoreDialogs();
    // The hook InstallCoreDialogs just set is captured by value and wrapped, so each
    // first-language dialog is counted and then created as usual.
    StartHooks().CreateFirstLanguageDialog = [create = StartHooks().CreateFirstLanguageDialog] {
      ++FirstLanguageDialogs;
      return create();
    };
  };
  steps.RegisterModules = [] {
    for (int i = 0; i < 4; ++i)
      ModuleFactory->RegisterModuleClass(i, [i](QObject* o) { return new TLanguageProbe(o, i); });
  };
  return steps;
}

// The whole start-up with the core's dialogs installed; language files in a language folder of
// the test's own, read in place of the program's.
class LanguageDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    CommandLog = &FLog;
    FirstLanguageDialogs = 0;
    // The msgScanFailed value holds quotes inside quotes, used later to tell the two reading rules
    // apart.
    FLang.Write("ka",
                "tcPanel='Galerea'\nfrmSetupCaption='Parametrebi'\nlbSetupLang='Ena'\n"
                "frmSetupCaptionFirst='Enis archeva'\nbtnSetupCancelFirst='Gauqmeba'\n"
                "acnOpen='Gaxsna'\nmsgScanFailed='Ver 'moxerxda''\n");
    FLang.Write("ln",
                "tcPanel='Bililingi'\nfrmSetupCaption='Maponi'\n"
                "frmSetupCaptionFirst='Kopona monoko'\n");
  }
  void Start(const QByteArray& params) {
    // A null array writes no params.ini, giving a first start; a non-null but empty array would
    // write an empty file.
    if (!params.isNull()) WriteFile(FHome.Config() + "skalodesk/params.ini", params);
    FProgram.Start(ProbeSteps());
  }
  void Stop() { FProgram.Stop(); }
  void TearDown() override {
    // The program stops while FLog and the wrapped hook still exist; the hooks are then reset so
    // the counting wrapper does not reach later tests.
    Stop();
    CommandLog = nullptr;
    StartHooks() = TStartHooks();
  }
  TmdSkaloWorkValue* WV() const { return DataModHead->WorkValue; }
  TMainF* Main() const { return WV()->MainForm; }
  // Opens the options dialog through the Option action and acts on it while it is shown.
  void WithOptions(std::function<void(TfrmOptions*)> act) {
    // Queued before the trigger; the trigger returns only after the dialog's modal loop has ended.
    WhenModal<TfrmOptions>(act);
    DataModHead->actionOption->trigger();
    EXPECT_EQ(Application->FindComponent("frmOptions"), nullptr);  // freed after it closed
  }
  TTestLangFolder FLang;
  TTestHome FHome;
  TRecordingDialogs FDialogs;
  QStringList FLog;
  TProgramHarness FProgram;
};

}  // namespace

TEST_F(LanguageDialogs, OptionsShowTheSettingsAndOkStoresThem) {
  Start(
      "lang=georgian\nlang_first=1\naddorg=TRUE\norg=ACME\ncbAddPageNumber=yes\n"
      "DeleteTempFilesAtEndWork=True\ncheck_newversion=false\n");
  EXPECT_EQ(WV()->PageNumberName, "page");  // the work value's default for the missing key
  WithOptions([&](TfrmOptions* d) {
    EXPECT_EQ(d->windowTitle(), "Parametrebi");
    EXPECT_EQ(d->lbLang->text(), "Ena");
    // These keys are missing from the Georgian file, so the English texts show.
    EXPECT_EQ(d->btnCancel->text(), "Cancel");
    EXPECT_EQ(d->Button1->text(), "Ok");
    EXPECT_EQ(d->btnNewEditLang->text(), "New\\Edit language");
    EXPECT_EQ(d->cbLang->currentText(), "GEORGIAN");
    EXPECT_GE(d->cbLang->findText("ENGLISH"), 0);
    EXPECT_GE(d->cbLang->findText("LINGALA"), 0);
    QStringList items;
    for (int i = 0; i < d->cbLang->count(); ++i) items << d->cbLang->itemText(i);
    QStringList sorted = items;
    sorted.sort();
    EXPECT_EQ(items, sorted);
    EXPECT_TRUE(d->cbAddOrg->isChecked());
    EXPECT_EQ(d->txtOrgName->text(), "ACME");
    EXPECT_FALSE(d->cbAddPageNumber->isChecked());
    EXPECT_EQ(d->txtPageNumber->text(), "");
    EXPECT_TRUE(d->cbDeleteTempFilesAtEndWork->isChecked());
    EXPECT_FALSE(d->cbCheckNewVersion->isChecked());
    d->txtOrgName->setText("Firm &\nCo");  // pasted over two lines: one line, for this run too
    d->cbAddPageNumber->setChecked(true);
    d->cbDeleteTempFilesAtEndWork->setChecked(false);
    d->cbCheckNewVersion->setChecked(true);
    QTest::mouseClick(d->Button1, Qt::LeftButton);
  });
  const TSettingsList* p = WV()->Params;
  EXPECT_EQ(p->Value("lang"), "GEORGIAN");
  // Booleans are stored in lower case whatever spelling was read.
  EXPECT_EQ(p->Value("addorg"), "true");
  EXPECT_EQ(p->Value("org"), "Firm & Co");
  // The empty text field is stored as empty, replacing the work value's default "page".
  EXPECT_EQ(p->Value("PageNumberName"), "");
  EXPECT_EQ(p->Value("cbAddPageNumber"), "true");
  EXPECT_EQ(p->Value("DeleteTempFilesAtEndWork"), "false");
  EXPECT_EQ(p->Value("check_newversion"), "true");
  EXPECT_TRUE(WV()->AddOrg);
  EXPECT_EQ(WV()->OrgText, "Firm & Co");
  EXPECT_EQ(WV()->PageNumberName, "");
  EXPECT_TRUE(WV()->AddPageNumber);
  EXPECT_FALSE(WV()->DeleteTempFilesAtEndWork);
  EXPECT_TRUE(WV()->CheckNewVersion);

  // Cancel stores nothing.
  WithOptions([&](TfrmOptions* d) {
    d->txtOrgName->setText("Other");
    d->cbAddOrg->setChecked(false);
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
  });
  EXPECT_EQ(p->Value("org"), "Firm & Co");
  EXPECT_EQ(WV()->OrgText, "Firm & Co");
  EXPECT_TRUE(WV()->AddOrg);
}

TEST_F(LanguageDialogs, OptionsApplyALanguageAtOnceAndOnlyOkStoresIt) {
  Start("lang=GEORGIAN\nlang_first=1\n");
  ASSERT_EQ(Main()->tcPanel->tabText(0), "Galerea");
  FLog.clear();
  WithOptions([&](TfrmOptions* d) {
    // lbLang falls back to English because the Lingala file lacks lbSetupLang; each probe logs in
    // panel order with the new tab text already in place.
    Choose(d->cbLang, "LINGALA");
    // This dialog, the modules and the main window follow before the next input.
    EXPECT_EQ(d->windowTitle(), "Maponi");
    EXPECT_EQ(d->lbLang->text(), "Language");
    EXPECT_EQ(FLog, QStringList({"language 0: Bililingi", "language 1: Bililingi",
                                 "language 2: Bililingi", "language 3: Bililingi"}));
    EXPECT_EQ(Main()->tcPanel->tabText(0), "Bililingi");
    // The Lingala file has no acnOpen, so the built-in English text shows.
    EXPECT_EQ(DataModHead->acnOpen->text(), "   Open");
    EXPECT_EQ(WV()->LanguageName, "LINGALA");
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
  });
  // Cancel keeps the language for the run but not in the settings.
  EXPECT_EQ(WV()->LanguageName, "LINGALA");
  EXPECT_EQ(UiText("tcPanel"), "Bililingi");
  EXPECT_EQ(WV()->Params->Value("lang"), "GEORGIAN");

  WithOptions([&](TfrmOptions* d) {
    // The list starts from the stored setting, not from the language the previous dialog applied.
    EXPECT_EQ(d->cbLang->currentText(), "GEORGIAN");  // the stored setting
    Choose(d->cbLang, "GEORGIAN");
    EXPECT_EQ(DataModHead->acnOpen->text(), "Gaxsna");
    QTest::mouseClick(d->Button1, Qt::LeftButton);
  });
  EXPECT_EQ(WV()->Params->Value("lang"), "GEORGIAN");
  // After the main window's reading the second rule holds.
  EXPECT_EQ(UiText("msgScanFailed"), "Ver ");
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join("|").toStdString();
}

TEST_F(LanguageDialogs, OptionsLanguageWhoseFileVanishedIsAnErrorAndEnglishStays) {
  const QString mh = FLang.Write("mh", "tcPanel='Marshallese'\n");
  Start("lang=GEORGIAN\nlang_first=1\n");
  WithOptions([&](TfrmOptions* d) {
    // The file vanishes after the dialog has listed it.
    QFile::remove(mh);
    d->cbLang->setCurrentIndex(d->cbLang->findText("MARSHALLESE"));
    EXPECT_THROW(d->cbLangChange(), ESkaloError);
    // The dictionary is back at its built-in English texts, while the dialog and the tab keep the
    // Georgian ones.
    EXPECT_EQ(UiText("tcPanel"), "    Image gallery    ");
    EXPECT_EQ(d->windowTitle(), "Parametrebi");  // the rest of the change did not happen
    EXPECT_EQ(Main()->tcPanel->tabText(0), "Galerea");
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
  });
}

// The same failure coming from the user's choice and from the editor's close: the handlers hand
// it to the standard error dialog, the signal returns, and the dialog and program go on.
TEST_F(LanguageDialogs, AnErrorInAHandlerIsShownAndTheDialogGoesOn) {
  const QString vanished = FLang.Write("mh", "tcPanel='Marshallese'\n");
  Start("lang=GEORGIAN\nlang_first=1\n");
  // The error text the vanished file is expected to produce.
  const QString error = QString("Unable to open file \"%1\"").arg(vanished);
  WithOptions([&](TfrmOptions* d) {
    QFile::remove(vanished);
    const int mh = d->cbLang->findText("MARSHALLESE");
    ASSERT_GE(mh, 0);
    d->cbLang->setCurrentIndex(mh);
    try {
      // The handler catches the error and gives it to the error dialog; the try block would catch
      // it if it crossed the signal.
      emit d->cbLang->activated(mh);
    } catch (...) {
      ADD_FAILURE() << "the error crossed the signal";
    }
    EXPECT_EQ(FDialogs.Errors, QStringList({error}));

    // Still usable: another language applies, then the editor's close meets the gone file.
    Choose(d->cbLang, "LINGALA");
    EXPECT_EQ(d->windowTitle(), "Maponi");
    EXPECT_EQ(Main()->tcPanel->tabText(0), "Bililingi");
    d->cbLang->setCurrentIndex(mh);
    // On the editor's close the options dialog applies its selected language again and meets the
    // vanished file a second time.
    WhenModal<TfrmLang>([](TfrmLang* e) { e->reject(); });
    try {
      d->btnNewEditLang->click();
    } catch (...) {
      ADD_FAILURE() << "the error crossed the signal";
    }
    EXPECT_EQ(FDialogs.Errors, QStringList({error, error}));
    QTest::mouseClick(d->Button1, Qt::LeftButton);
  });
  // OK stores the selected name even though its file is gone.
  EXPECT_EQ(WV()->Params->Value("lang"), "MARSHALLESE");
  EXPECT_EQ(FDialogs.Errors.size(), 2);
}

TEST_F(LanguageDialogs, OptionsWithNothingSelectedStoreAnEmptyLanguage) {
  // KLINGON has no file and no list item, so nothing is selected.
  Start("lang=KLINGON\nlang_first=1\n");
  FDialogs.Messages.clear();
  WithOptions([&](TfrmOptions* d) {
    EXPECT_EQ(d->cbLang->currentIndex(), -1);
    // Closing the editor with no language to apply again shows no error.
    WhenModal<TfrmLang>([](TfrmLang* e) { e->reject(); });
    QTest::mouseClick(d->btnNewEditLang, Qt::LeftButton);
    QTest::mouseClick(d->Button1, Qt::LeftButton);
  });
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join("|").toStdString();
  EXPECT_EQ(WV()->Params->Value("lang"), "");
  // The key is stored with an empty value, not removed.
  EXPECT_TRUE(WV()->Params->HasName("lang"));
}

TEST_F(LanguageDialogs, OptionsApplyTheLanguageAgainAfterTheEditor) {
  Start("lang=GEORGIAN\nlang_first=1\n");
  WithOptions([&](TfrmOptions* d) {
    WhenModal<TfrmLang>([](TfrmLang* e) {
      // While the editor is open the dictionary holds the built-in English texts.
      EXPECT_EQ(UiText("tcPanel"), "    Image gallery    ");  // the editor's reset
      e->reject();
    });
    QTest::mouseClick(d->btnNewEditLang, Qt::LeftButton);
    EXPECT_EQ(Application->FindComponent("frmLang"), nullptr);
    // After the editor closes the options language is applied again.
    EXPECT_EQ(UiText("tcPanel"), "Galerea");
    EXPECT_EQ(d->windowTitle(), "Parametrebi");
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
  });
  EXPECT_TRUE(FDialogs.Errors.isEmpty()) << FDialogs.Errors.join("|").toStdString();
}

TEST_F(LanguageDialogs, FirstStartChoosesTheLanguageOnce) {
  // Starts true so the check fails if the callback never runs.
  bool mainShown = true;
  WhenModal<TfrmSetLangFirst>([&](TfrmSetLangFirst* d) {
    mainShown = Main()->isVisible();
    EXPECT_EQ(d->windowTitle(), "Change the language");
    EXPECT_EQ(d->Button1->text(), "Ok");
    EXPECT_TRUE(d->Button1->isDefault());
    // Without a stored lang the list starts at ENGLISH.
    EXPECT_EQ(d->cbLang->currentText(), "ENGLISH");  // no lang yet counts as english
    EXPECT_FALSE(d->cbCheckNewVersion->isChecked());
    EXPECT_TRUE(d->Label1->text().startsWith(QString::fromUtf8("Изменить язык")));
    Choose(d->cbLang, "GEORGIAN");
    EXPECT_EQ(d->windowTitle(), "Enis archeva");
    EXPECT_EQ(d->btnCancel->text(), "Gauqmeba");
    // The main window exists, though hidden, and already follows the choice.
    EXPECT_EQ(Main()->tcPanel->tabText(0), "Galerea");
    d->cbCheckNewVersion->setChecked(true);
    // Enter presses the default button, accepting the choice.
    QTest::keyClick(d, Qt::Key_Return);  // the default button
  });
  // No params.ini is written, which makes this a first start.
  Start(QByteArray());
  EXPECT_FALSE(mainShown);
  EXPECT_EQ(WV()->Params->Value("lang"), "GEORGIAN");
  EXPECT_EQ(WV()->Params->Value("lang_first"), "1");
  EXPECT_EQ(WV()->Params->Value("check_newversion"), "true");
  EXPECT_TRUE(WV()->CheckNewVersion);
  // The start goes on in the chosen language.
  EXPECT_EQ(Main()->tcPanel->tabText(0), "Galerea");
  EXPECT_EQ(DataModHead->acnOpen->text(), "Gaxsna");
  EXPECT_TRUE(FDialogs.Messages.isEmpty()) << FDialogs.Messages.join("|").toStdString();
  Stop();

  // The next start shows no dialog and uses the stored language.
  EXPECT_EQ(FirstLanguageDialogs, 1);
  Start(QByteArray());
  EXPECT_EQ(FirstLanguageDialogs, 1);
  EXPECT_EQ(WV()->LanguageName, "GEORGIAN");
  EXPECT_EQ(Main()->tcPanel->tabText(0), "Galerea");
}

TEST_F(LanguageDialogs, FirstStartCancelReturnsToTheLanguageAtItsStart) {
  WhenModal<TfrmSetLangFirst>([&](TfrmSetLangFirst* d) {
    EXPECT_EQ(d->cbLang->currentText(), "LINGALA");
    EXPECT_TRUE(d->cbCheckNewVersion->isChecked());
    Choose(d->cbLang, "GEORGIAN");
    EXPECT_EQ(Main()->tcPanel->tabText(0), "Galerea");
    d->cbCheckNewVersion->setChecked(false);
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    // Cancel has applied the language from the dialog's start again.
    EXPECT_EQ(d->windowTitle(), "Kopona monoko");
    EXPECT_EQ(Main()->tcPanel->tabText(0), "Bililingi");
  });
  // The stored lang has no lang_first, so the dialog still opens, starting at Lingala with the
  // check box set.
  Start("lang=Lingala\ncheck_newversion=TRUE\n");
  // Cancel keeps the stored spelling and check_newversion as written, yet lang_first is still set
  // to 1.
  EXPECT_EQ(WV()->LanguageName, "Lingala");
  EXPECT_EQ(WV()->Params->Value("lang"), "Lingala");
  EXPECT_EQ(WV()->Params->Value("check_newversion"), "TRUE");
  EXPECT_EQ(WV()->Params->Value("lang_first"), "1");
  EXPECT_EQ(Main()->tcPanel->tabText(0), "Bililingi");
}

TEST_F(LanguageDialogs, FirstStartClosedByItsWindowKeepsTheChoiceForThisRunOnly) {
  WhenModal<TfrmSetLangFirst>([&](TfrmSetLangFirst* d) {
    Choose(d->cbLang, "GEORGIAN");
    d->close();
  });
  Start("check_newversion=false\n");
  EXPECT_EQ(WV()->LanguageName, "GEORGIAN");
  EXPECT_EQ(Main()->tcPanel->tabText(0), "Galerea");
  // Closing the window stores no language, though this run keeps Georgian.
  EXPECT_EQ(WV()->Params->Value("lang"), "");
  EXPECT_EQ(WV()->Params->Value("check_newversion"), "false");
}

TEST_F(LanguageDialogs, FirstStartCancelToALanguageWithoutFileLeavesEnglish) {
  WhenModal<TfrmSetLangFirst>([&](TfrmSetLangFirst* d) {
    Choose(d->cbLang, "GEORGIAN");
    QTest::mouseClick(d->btnCancel, Qt::LeftButton);
  });
  // TONGA has no language file.
  Start("lang=TONGA\n");
  // The remembered language has no file: the error on Cancel, again at start, English texts.
  EXPECT_EQ(FDialogs.Errors.size(), 1);
  EXPECT_EQ(UiText("tcPanel"), "    Image gallery    ");
  // The stored name stays TONGA while the texts are the built-in English ones.
  EXPECT_EQ(WV()->Params->Value("lang"), "TONGA");
}
