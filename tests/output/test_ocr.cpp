// The OCR engine binding in process, the data-folder search, and Skalodesk's side of pagereader.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

#include "OcrTestPages.h"
#include "ProjectWorkValue.h"
#include "TestDialogs.h"
#include "TestEnv.h"
#include "ocrworker.h"
#include "tessdatadir.h"
#include "tesseractocr.h"
#include "uErrors.h"

namespace {

const QString kEngData = "/usr/share/tesseract-ocr/5/tessdata/";

// Folder of the running test binary with a trailing slash; the main program is started from it.
QString BinDir() {
  return QCoreApplication::applicationDirPath() + "/";
}

// The binding with the real libraries, loaded for each test and unloaded after it.
class TesseractBindingTest : public testing::Test {
 protected:
  // Both libraries are loaded before the pages are drawn, and TearDown unloads them in reverse
  // order. The ASSERTs end the test early if a page cannot be drawn, so a later image read does
  // not fail for an unrelated reason. hello.png holds one line and two.png holds two.
  void SetUp() override {
    LoadLeptonicaLibrary();
    LoadTesseractLibrary();
    ASSERT_TRUE(RenderTextPage(Dir.filePath("hello.png"), {"Hello World"}, 72));
    ASSERT_TRUE(RenderTextPage(Dir.filePath("two.png"), {"Hello", "World"}, 72));
  }
  // Unloading after each test means every test starts from the state SetUp gives it, with no
  // library left over from the test before.
  void TearDown() override {
    UnloadTesseractLibrary();
    UnloadLeptonicaLibrary();
  }
  // Owns the rendered pages; QTemporaryDir removes the folder when the fixture is destroyed.
  QTemporaryDir Dir;
};

// Checks the loaded file name and the size of each function-name list per engine major version.
// The version-5 list must have 116 names, two fewer than version 4, and must not contain either of
// the two names checked in the loop.
TEST_F(TesseractBindingTest, LoadsTheInstalledLibrariesWithTheirLists) {
  EXPECT_TRUE(LeptonicaLibraryLoaded());
  EXPECT_TRUE(TesseractLibraryLoaded());
  EXPECT_EQ(TesseractLibraryFileName(), "libtesseract.so.5");
  EXPECT_EQ(LeptonicaFunctionNames().size(), 11u);
  EXPECT_EQ(TesseractFunctionNames(4).size(), 118u);
  const auto& names5 = TesseractFunctionNames(5);
  EXPECT_EQ(names5.size(), 116u);
  for (const char* name : names5) {
    EXPECT_STRNE(name, "TessBaseAPIInitLangMod");
    EXPECT_STRNE(name, "TessBaseAPIRecognizeForChopTest");
  }
  // Loading again keeps the library that is loaded.
  LoadTesseractLibrary();
  EXPECT_EQ(TesseractLibraryFileName(), "libtesseract.so.5");
}

// Runs the whole path on a real engine. The scope publishes its engine in TesseractInstance,
// InitEngine loads eng from kEngData, SetImageFile reads the page, and RecognizeText returns text
// with each line ended by CR LF. The same text is kept in Utf8Text.
TEST_F(TesseractBindingTest, RecognisesAnImageFileWithCrLfLineBreaks) {
  // The scope's engine and the global TesseractInstance must be the same object for as long as the
  // scope lives.
  TTesseractInstanceScope engine;
  EXPECT_EQ(TesseractInstance, &*engine);
  EXPECT_TRUE(engine->EngineVersion().startsWith("5."));
  // ASSERT rather than EXPECT, because without initialised data every later call would fail for
  // the wrong reason.
  ASSERT_TRUE(engine->InitEngine(kEngData, "eng", 3));
  EXPECT_TRUE(engine->SetImageFile(Dir.filePath("two.png")));
  EXPECT_EQ(engine->RecognizeText(), "Hello\r\nWorld\r\n");
  EXPECT_EQ(engine->Utf8Text, "Hello\r\nWorld\r\n");
  // A second image replaces the first.
  EXPECT_TRUE(engine->SetImageFile(Dir.filePath("hello.png")));
  // Only the second page's text comes back, so nothing from the earlier image remains.
  EXPECT_EQ(engine->RecognizeText(), "Hello World\r\n");
}

// Each failing step answers false or empty text instead of throwing. Each engine sits in its own
// block, so it is destroyed before the next one is made.
TEST_F(TesseractBindingTest, FailuresAreAnswersNotErrors) {
  {
    // Only a list none of whose languages loads fails; "eng+xyz" would pass with eng alone.
    TTesseractOCR4 engine;
    EXPECT_FALSE(engine.InitEngine(kEngData, "xyz", 3));
  }
  {
    TTesseractOCR4 engine;
    // Dir holds only the two PNG pages, so no traineddata is found. The trailing slash keeps the
    // folder in the same form as kEngData.
    EXPECT_FALSE(engine.InitEngine(Dir.path() + "/", "eng", 3));  // no data there
  }
  TTesseractOCR4 engine;
  ASSERT_TRUE(engine.InitEngine(kEngData, "eng", 3));
  // A missing file gives false, and the engine is left without an image.
  EXPECT_FALSE(engine.SetImageFile(Dir.filePath("missing.png")));
  // A fresh engine that never got an image yields no text.
  EXPECT_EQ(engine.RecognizeText(), "");
}

// With Tesseract unloaded, constructing the scope must throw EOcrError with a fixed message. The
// global instance stays null, so a failed construction publishes nothing.
TEST_F(TesseractBindingTest, AnEngineNeedsTheLoadedLibrary) {
  // No scope is alive when the test starts, so the global pointer is null.
  EXPECT_EQ(TesseractInstance, nullptr);
  UnloadTesseractLibrary();
  EXPECT_FALSE(TesseractLibraryLoaded());
  try {
    TTesseractInstanceScope engine;
    FAIL() << "no error";
  } catch (const EOcrError& e) {
    EXPECT_EQ(e.Message(), "Tesseract library is not loaded");
  }
  EXPECT_EQ(TesseractInstance, nullptr);
}

// A null C string becomes an empty QString. Other bytes are read as UTF-8, so the two-byte
// sequence becomes the single character U+00E9.
TEST(Utf8CStrToString, NullIsEmptyAndBytesAreUtf8) {
  EXPECT_EQ(Utf8CStrToString(nullptr, false), "");
  EXPECT_EQ(Utf8CStrToString("\xC3\xA9", false), QString(QChar(0xE9)));
}

// A folder tree for the data-folder search.
class TessdataTree {
 public:
  // Checked before the search folder. It does not exist until a test creates it, which is how a
  // test switches it on.
  QString Fixed() const { return Dir.path() + "/fixed/tessdata/"; }
  // Root whose entries are matched against the version; each candidate's data sits in a tessdata
  // subfolder below it.
  QString Search() const { return Dir.path() + "/search/"; }
  // mkpath also creates the search root and any missing parent, so the first AddFolder builds the
  // tree.
  void AddFolder(const QString& name) { QDir().mkpath(Search() + name + "/tessdata"); }
  void AddFile(const QString& name) { WriteFile(Search() + name, "x"); }
  // Creates the search root first, because symlink does not create parent folders. A target that
  // does not exist makes a broken link. The ASSERT_EQ only returns from this helper, not from the
  // calling test.
  void AddLink(const QString& name, const QString& target) {
    QDir().mkpath(Search());
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(),
                      QFile::encodeName(Search() + name).constData()),
              0);
  }
  // Passes both folders explicitly, so the search never looks at the system folders.
  QString Find(const QString& version) const { return FindTessdataDir(version, Fixed(), Search()); }
  // Expected result for an entry, with the trailing slash that FindTessdataDir returns.
  QString Data(const QString& entry) const { return Search() + entry + "/tessdata/"; }
  // The entries in the order the system lists them.
  QStringList Listing() const {
    // The order comes from the file system unsorted, so tests derive their expectations from it
    // instead of naming a fixed entry.
    QStringList names;
    // Hidden entries are included, and each path is cut to its last slash-separated section, which
    // is the bare entry name.
    QDirIterator it(Search(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) names << it.next().section('/', -1);
    return names;
  }
  QTemporaryDir Dir;
};

// Matches entries by the version's major number: 5.3.0 picks folder 5 and 4.1.1 picks 4.00. A bare
// "5", an empty version, and majors with no folder (10, 6) all give an empty result.
TEST(FindTessdataDir, ChoosesTheFolderOfTheMajorVersion) {
  TessdataTree tree;
  tree.AddFolder("4.00");
  tree.AddFolder("5");
  struct TCase {
    QString Version;
    QString Expected;
  } cases[] = {
      {"5.3.0", tree.Data("5")},
      {"4.1.1", tree.Data("4.00")},
      {"10.0.0", ""},
      {"5", ""},
      {"", ""},
      {"6.0", ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(tree.Find(c.Version), c.Expected) << c.Version.toStdString();
  // The fixed folder wins whatever the version.
  QDir().mkpath(tree.Fixed());
  // Once the fixed folder exists, it is returned even for an empty version and ahead of the
  // matching search entry.
  EXPECT_EQ(tree.Find(""), tree.Fixed());
  EXPECT_EQ(tree.Find("5.3.0"), tree.Fixed());
}

// Two entries start with 4, so which one wins depends on listing order. The expectation takes the
// last 4-entry the listing shows, so the test holds under any file-system order.
TEST(FindTessdataDir, TheLastMatchInListingOrderWins) {
  TessdataTree tree;
  tree.AddFolder("4.00");
  tree.AddFolder("4.1");
  tree.AddFolder("5");
  QString last;
  for (const QString& name : tree.Listing())
    if (name.startsWith('4')) last = name;
  EXPECT_EQ(tree.Find("4.1.1"), tree.Data(last));
}

// A hidden entry, a plain file and a broken link all start with 5 and are all rejected. A link to
// a folder that has a tessdata subfolder is accepted, and the result is reported under the link's
// own name, not the target's path.
TEST(FindTessdataDir, FollowsLinksToFoldersOnly) {
  TessdataTree tree;
  tree.AddFolder(".5hidden");
  tree.AddFile("5file");
  tree.AddLink("5broken", tree.Dir.path() + "/nowhere");
  EXPECT_EQ(tree.Find("5.3.0"), "");
  QDir().mkpath(tree.Dir.path() + "/elsewhere/tessdata");
  tree.AddLink("5", tree.Dir.path() + "/elsewhere");
  EXPECT_EQ(tree.Find("5.3.0"), tree.Data("5"));
  // No search folder at all.
  EXPECT_EQ(FindTessdataDir("5.3.0", tree.Fixed(), tree.Dir.path() + "/none/"), "");
}

// Uses the default fixed and search folders, so this passes only where the installed data sits at
// kEngData.
TEST(FindTessdataDir, DefaultFoldersFindTheInstalledData) {
  EXPECT_EQ(FindTessdataDir("5.3.0"), kEngData);
}

// "eng" in any case becomes "eng" alone. Any other setting keeps its case and gets "eng+" in
// front. The installed check accepts ENG and osd and rejects empty names, unknown names, combined
// lists, paths, a leading tilde and near matches.
TEST(OcrLanguage, ListAndInstalledFiles) {
  EXPECT_EQ(OcrLanguageList("ENG"), "eng");
  EXPECT_EQ(OcrLanguageList("eNg"), "eng");
  EXPECT_EQ(OcrLanguageList("deu"), "eng+deu");
  EXPECT_EQ(OcrLanguageList("Deu"), "eng+Deu");
  EXPECT_TRUE(IsInstalledOcrLanguage(kEngData, "ENG"));
  EXPECT_TRUE(IsInstalledOcrLanguage(kEngData, "osd"));
  for (const char* setting : {"", "xyz", "eng+osd", "../tessdata/eng", "~eng", "engl"})
    EXPECT_FALSE(IsInstalledOcrLanguage(kEngData, setting)) << setting;
}

TEST(OcrLanguage, WithoutADataFolderTheEnginesOwnPlaceDecides) {
  TScopedEnv env;
  // No folder and no TESSDATA_PREFIX: the engine looks in its built-in folder, so the language
  // is taken as given; only names that are no plain file name are refused.
  env.Unset("TESSDATA_PREFIX");
  // With no folder and no TESSDATA_PREFIX, any plain name passes, even an unknown one.
  for (const char* setting : {"eng", "ENG", "xyz"})
    EXPECT_TRUE(IsInstalledOcrLanguage("", setting)) << setting;
  // Empty names, parent-relative names and names starting with a dot are refused in every case.
  for (const char* setting : {"", "../eng", ".eng"})
    EXPECT_FALSE(IsInstalledOcrLanguage("", setting)) << setting;
  // With TESSDATA_PREFIX the engine reads that folder, and so does the test.
  QTemporaryDir prefix;
  // The prefix folder holds only deu, so eng fails there even though it is installed in kEngData.
  WriteFile(prefix.filePath("deu.traineddata"), "x");
  env.Set("TESSDATA_PREFIX", prefix.path());
  EXPECT_TRUE(IsInstalledOcrLanguage("", "deu"));
  EXPECT_FALSE(IsInstalledOcrLanguage("", "eng"));
  // A folder that was found wins over the variable.
  QTemporaryDir found;
  WriteFile(found.filePath("eng.traineddata"), "x");
  // found holds only eng, so deu fails even though the prefix folder has it; the variable is not
  // consulted once a folder is given.
  EXPECT_TRUE(IsInstalledOcrLanguage(found.path() + "/", "eng"));
  EXPECT_FALSE(IsInstalledOcrLanguage(found.path() + "/", "deu"));
}

// Each pair of hex digits is one byte, and the bytes are read as UTF-8, so C3A9 gives U+00E9 in
// either letter case. A trailing odd digit forms a byte on its own, and any non-hex character, a
// space included, throws EConvertError.
TEST(DecodeHexText, PairsOfDigitsInEitherCase) {
  struct TCase {
    QString Answer;
    QString Text;
  } cases[] = {
      {"C3A9", QString(QChar(0xE9))},
      {"c3a9", QString(QChar(0xE9))},
      {"", ""},
      {"410D0A420D0A", "A\r\nB\r\n"},
      {"4142F", "AB\x0F"},  // a last single digit is a group of its own
  };
  for (const TCase& c : cases) EXPECT_EQ(DecodeHexText(c.Answer), c.Text) << c.Answer.toStdString();
  for (const char* bad : {"ZZ", "41G1", "4 "})
    EXPECT_THROW(DecodeHexText(bad), EConvertError) << bad;
}

// A folder with a stand-in pagereader: a script that records its arguments and environment
// beside itself and answers with the given output.
class StandInWorker {
 public:
  // Writes the body after a shebang line and makes the script executable for the owner only. Tests
  // that need a program that cannot run remove the execute bit afterwards.
  explicit StandInWorker(const QByteArray& body) {
    WriteFile(Program(), "#!/bin/sh\n" + body);
    QFile::setPermissions(Program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString Folder() const { return Dir.path() + "/"; }
  QString Program() const { return Folder() + "pagereader"; }
  // ProgramDir is set without a trailing slash, unlike Folder(). Both time-outs take one value, so
  // a short value makes every command give up quickly.
  TOcrWorkerOptions Options(int timeoutMs = 60'000) const {
    TOcrWorkerOptions options;
    options.ProgramDir = Dir.path();
    options.VersionTimeoutMs = timeoutMs;
    options.PageTimeoutMs = timeoutMs;
    return options;
  }
  QTemporaryDir Dir;
};

// Records the argument count and each argument in brackets, so an empty argument stays visible. It
// also records the whole environment from /proc and the working folder. It then fills stderr with
// zero bytes before printing the answer line, so the run only completes if the caller reads stderr
// or leaves it unpiped.
const QByteArray kRecordingBody =
    "d=$(dirname \"$0\")\n"
    "printf '%s\\n' \"$#\" > \"$d/argc\"\n"
    "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$d/args\"\n"
    "cat /proc/$$/environ > \"$d/env\"\n"
    "pwd > \"$d/cwd\"\n"
    "head -c 300000 /dev/zero >&2\n"  // more than a pipe holds
    "echo 48656C6C6F0D0A\n";

// The worker must get exactly three arguments, the empty third one included, and run in the test's
// current folder. It sees the parent environment with LC_ALL replaced by C. SKALO_PROBE contains
// "=" and a space, which checks that values pass through unchanged.
TEST(RunOcrWorker, PassesThreeArgumentsAndTheEnvironmentWithLcAllC) {
  StandInWorker worker(kRecordingBody);
  TScopedEnv env;
  env.Set("LC_ALL", "de_DE.UTF-8");
  env.Set("SKALO_PROBE", "a=b c");
  // The expectation is built after the variables are set. It then swaps LC_ALL for C and is
  // sorted, because the order of environ is not fixed.
  QStringList expected = QProcessEnvironment::systemEnvironment().toStringList();
  expected.removeIf([](const QString& s) { return s.startsWith("LC_ALL="); });
  expected << "LC_ALL=C";
  expected.sort();

  EXPECT_EQ(RunOcrWorker("getOCR4text", "/some folder/page 1.png", "", worker.Options()),
            "Hello\r\n");
  EXPECT_EQ(ReadFile(worker.Folder() + "argc"), "3\n");
  EXPECT_EQ(ReadFile(worker.Folder() + "args"), "[getOCR4text]\n[/some folder/page 1.png]\n[]\n");
  // The environ file is NUL-separated, so it is split on NUL and the empty tail piece is dropped
  // before comparing.
  QStringList seen = QString::fromUtf8(ReadFile(worker.Folder() + "env")).split('\0');
  seen.removeAll("");
  seen.sort();
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(ReadFile(worker.Folder() + "cwd").trimmed(), QDir::currentPath().toUtf8());
}

// Only the first stdout line is decoded, and a missing final newline does not matter. No output,
// an empty line, a nonzero exit or a killed worker all give an empty answer. A first line that is
// not hex throws EConvertError instead.
TEST(RunOcrWorker, AnswersTheFirstLineOrNothing) {
  struct TCase {
    QByteArray Body;
    QString Answer;
  } cases[] = {
      {"echo C3A9\n", QString(QChar(0xE9))},
      {"printf 'C3A9'\n", QString(QChar(0xE9))},
      {"echo\n", ""},
      {"true\n", ""},
      {"exit 3\n", ""},
      {"echo 41; echo 42\n", "A"},
      {"kill -9 $$\n", ""},
  };
  for (const TCase& c : cases) {
    StandInWorker worker(c.Body);
    EXPECT_EQ(RunOcrWorker("getOCR4version", "", "", worker.Options()), c.Answer) << c.Body.data();
  }
  StandInWorker bad("echo ZZ\n");
  EXPECT_THROW(RunOcrWorker("getOCR4version", "", "", bad.Options()), EConvertError);
}

// The script answers at once and then turns into a 60 s sleep. With a 300 ms limit, both commands
// must come back empty well within the 20 s bound, even though an answer line was already written.
TEST(RunOcrWorker, GivesUpOnAWorkerThatHangs) {
  for (const char* command : {"getOCR4version", "getOCR4text"}) {
    StandInWorker worker("echo 41\nexec sleep 60\n");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(RunOcrWorker(command, "", "", worker.Options(300)), "") << command;
    EXPECT_LT(timer.elapsed(), 20'000) << command;
  }
  // The default time-outs.
  const TOcrWorkerOptions defaults;
  EXPECT_EQ(defaults.VersionTimeoutMs, 30'000);
  EXPECT_EQ(defaults.PageTimeoutMs, 300'000);
}

// A missing program, a program without execute permission and a folder named pagereader each give
// an empty answer and one message, in the order run. The message joins the folder and name with a
// space. A slash is added only when ProgramDir lacks one, which is why all three folders show a
// single slash.
TEST(RunOcrWorker, MissingOrUnstartableWorkerShowsTheMessage) {
  TRecordingDialogs dialogs;
  QTemporaryDir empty;
  TOcrWorkerOptions options;
  options.ProgramDir = empty.path();
  EXPECT_EQ(RunOcrWorker("getOCR4version", "", "", options), "");

  StandInWorker notExecutable("echo 41\n");
  QFile::setPermissions(notExecutable.Program(), QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(RunOcrWorker("getOCR4version", "", "", notExecutable.Options()), "");

  QTemporaryDir withFolder;
  QDir(withFolder.path()).mkdir("pagereader");
  options.ProgramDir = withFolder.path() + "/";
  EXPECT_EQ(RunOcrWorker("getOCR4version", "", "", options), "");

  EXPECT_EQ(dialogs.Messages,
            QStringList({"File " + empty.path() + "/ pagereader not found!",
                         "File " + notExecutable.Folder() + " pagereader not found!",
                         "File " + withFolder.path() + "/ pagereader not found!"}));
}

// Runs the real pagereader found beside the test binary. The worker itself still gets LC_ALL=C, as
// the argument test shows. An empty language setting gives an empty answer.
TEST(RunOcrWorker, RealPagereaderRecognisesAPage) {
  QTemporaryDir dir;
  ASSERT_TRUE(RenderTextPage(dir.filePath("page.png"), {"Hello World"}, 72));
  TScopedEnv env;
  env.Set("LC_ALL", "en_US.UTF-8");
  EXPECT_EQ(RunOcrWorker("getOCR4text", dir.filePath("page.png"), "eng"), "Hello World\r\n");
  EXPECT_EQ(RunOcrWorker("getOCR4text", dir.filePath("page.png"), ""), "");
}

// The work value takes the version pagereader reports and the folder FindTessdataDir picks for
// that version. When pagereader is missing, the version is cleared, the folder falls back to what
// an empty version finds, and exactly one message is shown.
TEST(DetectOcrEngine, TakesVersionAndDataFolderFromPagereader) {
  TmdSkaloWorkValue workValue;
  DetectOcrEngine(&workValue);
  EXPECT_TRUE(workValue.TesseractVersion.startsWith("5."))
      << workValue.TesseractVersion.toStdString();
  EXPECT_EQ(workValue.TessdataDir, FindTessdataDir(workValue.TesseractVersion));
  EXPECT_EQ(workValue.TessdataDir, kEngData);

  TRecordingDialogs dialogs;
  QTemporaryDir empty;
  TOcrWorkerOptions options;
  options.ProgramDir = empty.path();
  DetectOcrEngine(&workValue, options);
  EXPECT_EQ(workValue.TesseractVersion, "");
  EXPECT_EQ(workValue.TessdataDir, FindTessdataDir(""));
  EXPECT_EQ(dialogs.Messages.size(), 1);
}

// Starts the main program with LD_LIBRARY_PATH set to a library folder from which
// TessChoiceIteratorConfidence cannot be loaded. The program must exit with 217, print nothing on
// stdout and name the function on stderr. HOME, XDG_CONFIG_HOME and TEMP point into a temporary
// folder, and the offscreen platform lets the program run without a display.
TEST(SkalodeskStart, MissingEntryPointEndsTheProgramWith217) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LD_LIBRARY_PATH", BinDir() + "fakeocr/tess4missing");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  environment.insert("HOME", home.path());
  environment.insert("XDG_CONFIG_HOME", home.path());
  environment.insert("TEMP", home.path());
  process.setProcessEnvironment(environment);
  process.start(BinDir() + "skalodesk", {});
  // A program that does not finish is killed after 60 s, so the test cannot hang; the exit code is
  // checked either way.
  if (!process.waitForFinished(60'000)) process.kill();
  EXPECT_EQ(process.exitCode(), 217);
  EXPECT_EQ(process.readAllStandardOutput(), "");
  EXPECT_TRUE(process.readAllStandardError().contains(
      "Error while loading Tesseract function: TessChoiceIteratorConfidence"));
}

}  // namespace
