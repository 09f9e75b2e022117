// pagereader run as a program, with the real engine and with stand-in libraries.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <sys/stat.h>

#include "OcrTestPages.h"
#include "TestEnv.h"
#include "ocrworker.h"
#include "pagereader.h"

namespace {

// Result of one pagereader run: standard output, standard error and the exit code, which stays -1
// until set.
struct TRun {
  QByteArray Out;
  QByteArray Err;
  int Status = -1;
};

// Directory of the test binary, with a trailing slash. Both pagereader and the fakeocr folders are
// looked for there.
QString BinDir() {
  return QCoreApplication::applicationDirPath() + "/";
}

// Runs pagereader with the arguments, the test's environment and the changes given.
TRun RunPagereader(const QStringList& arguments, const QMap<QString, QString>& env = {}) {
  QProcess process;
  // The run starts from the test's own environment with LC_ALL=C. The entries of env are inserted
  // after that, so they replace any variable of the same name.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LC_ALL", "C");
  for (auto it = env.begin(); it != env.end(); ++it) environment.insert(it.key(), it.value());
  process.setProcessEnvironment(environment);
  process.start(BinDir() + "pagereader", arguments);
  // A run that does not finish within two minutes fails the test, but whatever output it produced
  // is still returned.
  EXPECT_TRUE(process.waitForFinished(120'000));
  return {process.readAllStandardOutput(), process.readAllStandardError(), process.exitCode()};
}

QMap<QString, QString> FakeLibraries(const QString& folder) {
  return {{"LD_LIBRARY_PATH", BinDir() + "fakeocr/" + folder}};
}

// Expects one hex line ending in a newline, drops that newline and decodes the rest. If the
// newline is absent the test fails, but the whole output is still decoded.
QString DecodeLine(const QByteArray& out) {
  EXPECT_TRUE(out.endsWith('\n')) << out.constData();
  return DecodeHexText(QString::fromLatin1(out.chopped(out.endsWith('\n') ? 1 : 0)));
}

class PagereaderTest : public testing::Test {
 protected:
  // The three pages are rendered once for the whole suite into one temporary directory.
  // TearDownTestSuite deletes the QTemporaryDir, which removes the pages with it.
  static void SetUpTestSuite() {
    Dir = new QTemporaryDir;
    ASSERT_TRUE(RenderTextPage(HelloPng(), {"Hello World"}, 72));
    ASSERT_TRUE(RenderTextPage(Dir->filePath("hello.bmp"), {"Hello World"}, 72));
    ASSERT_TRUE(RenderTextPage(TwoLinesPng(), {"Hello", "World"}, 72));
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  static QString HelloPng() { return Dir->filePath("hello.png"); }
  // The name contains a space, and the path still reaches pagereader as a single argument.
  static QString TwoLinesPng() { return Dir->filePath("two lines.png"); }
  static QTemporaryDir* Dir;
};
QTemporaryDir* PagereaderTest::Dir = nullptr;

// Each UTF-8 byte becomes two upper-case hex digits, so é gives C3A9 and CR LF gives 0D0A; an
// empty string stays empty.
TEST(EncodeHexText, WritesTwoUpperCaseDigitsPerUtf8Byte) {
  EXPECT_EQ(EncodeHexText(QString::fromUtf8("\xC3\xA9")), "C3A9");
  EXPECT_EQ(EncodeHexText("A\r\nB\r\n"), "410D0A420D0A");
  EXPECT_EQ(EncodeHexText(""), "");
  EXPECT_EQ(EncodeHexText(QString::fromUtf8("\xE2\x82\xAC z")), "E282AC207A");
}

TEST_F(PagereaderTest, VersionIsTheEngineVersionInHex) {
  const TRun run = RunPagereader({"getOCR4version", "", ""});
  EXPECT_EQ(run.Status, 0);
  // The whole of standard output must be pairs of hex digits followed by exactly one newline.
  EXPECT_TRUE(
      QRegularExpression("^([0-9A-F]{2})+\n$").match(QString::fromLatin1(run.Out)).hasMatch())
      << run.Out.data();
  EXPECT_TRUE(DecodeLine(run.Out).startsWith("5.")) << run.Out.data();
  // Arguments after the third are ignored.
  EXPECT_EQ(RunPagereader({"getOCR4version", "", "", "more"}).Out, run.Out);
}

// Language codes match whatever their case, and recognised lines come back joined by CR LF, with
// CR LF after the last line too.
TEST_F(PagereaderTest, RecognisesThePageWithCrLfLineBreaks) {
  struct TCase {
    QString Image;
    QString Language;
    QString Expected;
  } cases[] = {
      {HelloPng(), "eng", "Hello World\r\n"},
      {Dir->filePath("hello.bmp"), "eng", "Hello World\r\n"},
      {HelloPng(), "ENG", "Hello World\r\n"},
      {HelloPng(), "eNg", "Hello World\r\n"},
      {TwoLinesPng(), "eng", "Hello\r\nWorld\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE((c.Image + " " + c.Language).toStdString());
    const TRun run = RunPagereader({"getOCR4text", c.Image, c.Language});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(DecodeLine(run.Out), c.Expected);
  }
}

// Every case exits with status 0. A wrong or wrongly cased command, a missing argument or an
// unusable language prints nothing at all, while an unreadable image prints one empty line.
TEST_F(PagereaderTest, FailureTable) {
  const QString missing = Dir->filePath("no such page.png");
  const QString notAnImage = Dir->filePath("not an image.png");
  WriteFile(notAnImage, "plain text, no picture");
  struct TCase {
    QStringList Arguments;
    QByteArray Out;
  } cases[] = {
      {{}, ""},
      {{"GETOCR4TEXT", HelloPng(), "eng"}, ""},
      {{"getocr4version", "", ""}, ""},
      {{"frobnicate", "", ""}, ""},
      {{"getOCR4text", HelloPng()}, ""},
      {{"getOCR4text", HelloPng(), ""}, ""},
      // Settings that name no installed language data file do not reach the engine.
      {{"getOCR4text", HelloPng(), "xyz"}, ""},
      {{"getOCR4text", HelloPng(), "eng+eng"}, ""},
      {{"getOCR4text", HelloPng(), "../5/tessdata/eng"}, ""},
      {{"getOCR4text", HelloPng(), "~eng"}, ""},
      // An image that cannot be read gives an empty answer line.
      {{"getOCR4text", missing, "eng"}, "\n"},
      {{"getOCR4text", notAnImage, "eng"}, "\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments.join(" | ").toStdString());
    const TRun run = RunPagereader(c.Arguments);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, c.Out);
  }
}

// When a library lacks one required function, both commands exit with 217 and print nothing on
// standard output. Standard error names the missing function.
TEST_F(PagereaderTest, MissingEntryPointEndsTheRunWith217AndNoOutput) {
  struct TCase {
    QString Folder;
    QString Error;
  } cases[] = {
      {"tess4missing", "Error while loading Tesseract function: TessChoiceIteratorConfidence"},
      {"leptmissing", "Error while loading Leptonica function: pixDeskew"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Folder.toStdString());
    for (const QStringList& arguments :
         {QStringList{"getOCR4version", "", ""}, QStringList{"getOCR4text", HelloPng(), "eng"}}) {
      const TRun run = RunPagereader(arguments, FakeLibraries(c.Folder));
      EXPECT_EQ(run.Status, 217);
      EXPECT_EQ(run.Out, "");
      EXPECT_TRUE(run.Err.contains(c.Error.toUtf8())) << run.Err.data();
    }
  }
}

TEST_F(PagereaderTest, LoadsVersion4FirstAndVersion5WithoutTheOldNames) {
  // The stand-in version 4 is preferred over the installed version 5; the stand-in version 5
  // lacks the two names that only version 4 has.
  EXPECT_EQ(DecodeLine(RunPagereader({"getOCR4version", "", ""}, FakeLibraries("tess4")).Out),
            "4.1.1");
  const TRun run5 = RunPagereader({"getOCR4version", "", ""}, FakeLibraries("tess5"));
  EXPECT_EQ(run5.Status, 0);
  EXPECT_EQ(DecodeLine(run5.Out), "5.9.9");
}

// With no loadable engine, the text command exits with 217 even for an empty language, which the
// real library rejects with status 0. The library check therefore comes before the language check.
TEST_F(PagereaderTest, NoLoadableTesseractEndsWith217) {
  for (const QStringList& arguments :
       {QStringList{"getOCR4version", "", ""}, QStringList{"getOCR4text", HelloPng(), ""}}) {
    const TRun run = RunPagereader(arguments, FakeLibraries("none"));
    EXPECT_EQ(run.Status, 217);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(run.Err.contains("Tesseract library is not loaded")) << run.Err.data();
  }
  // Without a command nothing needs the engine.
  EXPECT_EQ(RunPagereader({"other", "", ""}, FakeLibraries("none")).Status, 0);
}

TEST_F(PagereaderTest, StartsItselfAgainWithOneOpenMpThreadWhenUnset) {
  // A page read from a pipe keeps the run waiting, so its environment can be looked at.
  const QString fifo = Dir->filePath("page.fifo");
  // Opening a FIFO for reading blocks until a writer appears, and none ever does, so pagereader
  // stays alive long enough to be inspected.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("OMP_THREAD_LIMIT");
  process.setProcessEnvironment(environment);
  process.start(BinDir() + "pagereader", {"getOCR4text", fifo, "eng"});
  ASSERT_TRUE(process.waitForStarted());
  // The test reads the environment of the process id it started, so the restarted program must
  // keep that id. /proc/<pid>/environ lists the entries separated by NUL bytes.
  const QString environ = QString("/proc/%1/environ").arg(process.processId());
  QByteArray seen;
  // Polls up to 200 times at 25 ms intervals, about five seconds, until OMP_THREAD_LIMIT=1
  // appears.
  for (int i = 0; i < 200 && !seen.split('\0').contains("OMP_THREAD_LIMIT=1"); ++i) {
    QThread::msleep(25);
    seen = ReadFile(environ);
  }
  EXPECT_TRUE(seen.split('\0').contains("OMP_THREAD_LIMIT=1"));
  // The FIFO is never written, so the run has to be killed rather than waited for.
  process.kill();
  process.waitForFinished();
}

}  // namespace
