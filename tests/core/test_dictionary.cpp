#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextDocument>

#include "TestDialogs.h"
#include "TestEnv.h"
#include "dmHead.h"
#include "uDialogs.h"
#include "uDictionary.h"
#include "uErrors.h"
#include "uLanguageFiles.h"

namespace {

// A head data module with its work value and fresh dictionaries; language files written by a
// test go to a language folder of its own, read in place of the program's.
class Dictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    FHead = new TDataModHead;
    FHead->DataModuleCreate();
    CreateDictionaries();
  }
  void TearDown() override {
    FreeDictionaries();
    delete FHead;
  }
  // Writes the language file of the code and makes <name> the current language; answers the
  // file's path.
  QString UseLanguage(const QString& code, const QString& name, const QByteArray& text) {
    FHead->WorkValue->LanguageName = name;
    return FLang.Write(code, text);
  }
  TTestLangFolder FLang;
  TDataModHead* FHead = nullptr;
};

}  // namespace

TEST_F(Dictionary, BuiltInTableHasEveryBlockAndNoEmptyText) {
  const QStringList lines = BuiltInDictionaryLines();
  EXPECT_EQ(lines.size(), 347);
  int markers = 0;
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf('=');
    ASSERT_GT(eq, 0) << line.toStdString();
    EXPECT_FALSE(line.mid(eq + 1).trimmed().isEmpty()) << line.toStdString();
    if (line.startsWith("BlockFRM") || line.startsWith("BlockfrmSanner")) ++markers;
  }
  EXPECT_EQ(markers, 18);
  EXPECT_EQ(UiText("acnClear"), "  Clear");
  EXPECT_EQ(UiText("tcPanel"), "    Image gallery    ");
  // Read in another letter case than the table spells them.
  EXPECT_EQ(UiText("acnMSWord"), "   RTF");
  EXPECT_EQ(UiText("imgToDOWN"), "DOWN");
  // Keys the language editor reads have texts, so its messages are never empty.
  EXPECT_FALSE(UiText("TheFileCannotBeCreated").isEmpty());
  EXPECT_FALSE(UiText("LanguageIsEmptySelectLanguage").isEmpty());
  EXPECT_EQ(LanguageCodes->Count(), 186);
  EXPECT_EQ(LanguageCodes->Value("EN"), "English");
}

// Without a dictionary every key reads the built-in text that the default dictionary gives it,
// in any letter case; with one, the dictionary's text.
TEST_F(Dictionary, BuiltInTextsWithoutADictionary) {
  TSettingsList table;
  for (const QString& line : BuiltInDictionaryLines()) table.AddLine(line);
  FreeDictionaries();
  for (const QString& line : table.Lines()) {
    const QString key = line.left(line.indexOf('='));
    EXPECT_EQ(UiTextOrBuiltIn(key), table.Value(key)) << key.toStdString();
    EXPECT_EQ(UiTextOrBuiltIn(key.toUpper()), table.Value(key)) << key.toStdString();
  }
  EXPECT_EQ(UiTextOrBuiltIn("msgunknownerror"), "Unknown error");
  EXPECT_EQ(UiTextOrBuiltIn("noSuchKey"), "");
  EXPECT_EQ(UiTextOrBuiltIn("msgUnknown"), "");  // a key's beginning is not the key
  CreateDictionaries();
  UiDictionary->SetValue("msgUnknownError", "Unbekannter Fehler");
  EXPECT_EQ(UiTextOrBuiltIn("msgUnknownError"), "Unbekannter Fehler");
}

TEST_F(Dictionary, LanguageFilePathIgnoresCaseAndIsEmptyForUnknownNames) {
  for (const char* name : {"english", "English", "ENGLISH"})
    EXPECT_EQ(LanguageFilePath(name), FLang.Path() + "language.en");
  EXPECT_EQ(LanguageFilePath("NORWEGIAN_BOKMAL"), FLang.Path() + "language.nb");
  // The program's own: the folder "lang" of its folder.
  SetProgramLangFolder(QString());
  EXPECT_EQ(LanguageFilePath("english"),
            QCoreApplication::applicationDirPath() + "/lang/language.en");
  SetProgramLangFolder(FLang.Path());
  EXPECT_TRUE(LanguageFilePath("klingon").isEmpty());
  FHead->WorkValue->LanguageName = "klingon";
  try {
    LoadLanguage();
    FAIL() << "no error";
  } catch (const ESkaloError& e) {
    EXPECT_EQ(e.Kind(), "EFOpenError");
  }
}

TEST_F(Dictionary, ReadingRulesOverlayOnlyKnownKeys) {
  // key line, rule, key read back, expected text
  struct TCase {
    const char* Line;
    TLanguageRule Rule;
    const char* Key;
    const char* Text;
  };
  const TCase cases[] = {
      {"msgScanFailed=", TLanguageRule::First, "msgScanFailed", "Scan failed: "},
      {"msgScanFailed=   ", TLanguageRule::First, "msgScanFailed", ""},
      {"msgScanFailed=  Scan kaput  ", TLanguageRule::First, "msgScanFailed", "Scan kaput"},
      {"msgScanFailed =X", TLanguageRule::First, "msgScanFailed", "Scan failed: "},
      {"MSGSCANFAILED='X'", TLanguageRule::First, "msgScanFailed", "X"},
      {"msgScanFailed='Scan", TLanguageRule::First, "msgScanFailed", "Scan"},
      {"msgScanFailed='Scan", TLanguageRule::Second, "msgScanFailed", ""},
      {"msgQuickFoldersEdit='Feld 'Name' leer!'", TLanguageRule::First, "msgQuickFoldersEdit",
       "Feld 'Name' leer!"},
      {"msgQuickFoldersEdit='Feld 'Name' leer!'", TLanguageRule::Second, "msgQuickFoldersEdit",
       "Feld "},
      {"acnClear='  Leeren'", TLanguageRule::Second, "acnClear", "  Leeren"},
      {"NoSuchKey='x'", TLanguageRule::First, "NoSuchKey", ""},
      {"TheFileCannotBeCreated='Datei?'", TLanguageRule::First, "TheFileCannotBeCreated", "Datei?"},
  };
  for (const TCase& c : cases) {
    FillLanguageCodes();
    ApplyLanguageLines({QString::fromUtf8(c.Line)}, c.Rule);
    EXPECT_EQ(UiText(c.Key), QString::fromUtf8(c.Text)) << c.Line;
  }
  // A repeated key takes the first line's value; of a key met twice in the table only the
  // first line changes.
  FillLanguageCodes();
  ApplyLanguageLines({"lbMode='Modus'", "lbMode='Art'", "cbCheckNewVersion='Updates'"},
                     TLanguageRule::First);
  EXPECT_EQ(UiText("lbMode"), "Modus");
  const QStringList lines = UiDictionary->Lines();
  EXPECT_EQ(lines.filter("cbCheckNewVersion=").size(), 2);
  EXPECT_EQ(lines.filter("cbCheckNewVersion=").first(), "cbCheckNewVersion=Updates");
  EXPECT_EQ(lines.filter("cbCheckNewVersion=").last(),
            "cbCheckNewVersion=Check for Skalodesk updates");
}

TEST_F(Dictionary, LanguageFileWithBomAndCrLfReadsLikePlainOne) {
  UseLanguage("zu", "Zulu", "\xEF\xBB\xBFlbMode='Imodi'\r\nacnRecog='  Bona  '\r\n//comment\r\n");
  LoadLanguage();
  EXPECT_EQ(UiText("lbMode"), "Imodi");
  // Head actions follow every reading; acnRecog is trimmed, acnClear is not.
  EXPECT_EQ(DataModHead->acnRecog->text(), "Bona");
  EXPECT_EQ(DataModHead->acnClear->text(), "  Clear");
  EXPECT_EQ(DataModHead->acnClear->toolTip(), " Clear Skalodesk working folders");
}

TEST_F(Dictionary, MissingFileResetsToEnglishAndKeepsActionCaptions) {
  const QString yo = UseLanguage("yo", "Yoruba", "acnOpen='  Vula'\nlbMode='Imodi'\n");
  LoadLanguage();
  EXPECT_EQ(DataModHead->acnOpen->text(), "  Vula");
  QFile::remove(yo);
  EXPECT_THROW(ReloadLanguage(), ESkaloError);
  EXPECT_EQ(UiText("lbMode"), "Mode");
  EXPECT_EQ(DataModHead->acnOpen->text(), "  Vula");
}

TEST_F(Dictionary, ShippedEnglishFileGivesTheBuiltInTable) {
  FHead->WorkValue->LanguageName = "english";
  LoadLanguage();
  EXPECT_EQ(UiDictionary->Lines(), BuiltInDictionaryLines());
  ReloadLanguage();
  EXPECT_EQ(UiDictionary->Lines(), BuiltInDictionaryLines());
}

TEST_F(Dictionary, StandardDialogCaptionsComeFromTheBuiltInTextsOnce) {
  EXPECT_EQ(TranslateDialogCaptions("&OK"), "OK");
  EXPECT_EQ(TranslateDialogCaptions("Confirmation"), "Confirm");
  EXPECT_EQ(TranslateDialogCaptions("&Yes"), "&Yes");
  EXPECT_EQ(TranslateDialogCaptions("OK"), "OK");
  EXPECT_EQ(TranslateDialogCaptions("&Abort"), "&Abort");
  ApplyDialogCaptions();
  const TDialogCaptions& c = DefaultDialogService().Captions;
  EXPECT_EQ(c.Text("mbOK", ""), "OK");
  EXPECT_EQ(c.Text("mtConfirmation", ""), "Confirm");
  // A language file read later leaves them alone.
  UseLanguage("xh", "Xhosa", "SOKButton='Kulungile'\nSMsgDlgConfirm='Qinisekisa'\n");
  LoadLanguage();
  EXPECT_EQ(UiText("SOKButton"), "Kulungile");
  EXPECT_EQ(c.Text("mbOK", ""), "OK");
  EXPECT_EQ(c.Text("mtConfirmation", ""), "Confirm");
}

// A translated hint that looks like markup shows in the tool tip as it was written; an ordinary
// hint is left as it is.
TEST_F(Dictionary, ActionHintsShowMarkupAsTypedText) {
  const QString markup = "<b>Open</b><img src=\"/etc/x.png\"> & more";
  UseLanguage("xh", "Xhosa", "acnOpenHint='" + markup.toUtf8() + "'\n");
  LoadLanguage();
  // What a tool tip shows: Qt renders a tip that looks like rich text as rich text.
  const auto shown = [](const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
  };
  EXPECT_EQ(shown(FHead->acnOpen->toolTip()), markup);
  EXPECT_EQ(FHead->acnClear->toolTip(), " Clear Skalodesk working folders");
}
