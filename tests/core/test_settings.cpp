#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

#include "ProjectWorkValue.h"
#include "uLanguageFiles.h"
#include "TestEnv.h"

namespace {

// Loads the given params.ini text into a fresh work value.
struct TLoaded {
  explicit TLoaded(const QByteArray& ini) {
    WriteFile(Home.Config() + "skalodesk/params.ini", ini);
    WV.CreateWorkFolders();
    WV.LoadParams();
  }
  TTestHome Home;
  TSkaloWorkValue WV;
};

}  // namespace

TEST(Settings, ListKeepsUnknownLinesAndMatchesNamesWithoutCase) {
  TSettingsList list;
  list.AddLine("# not a setting");
  list.AddLine("LANG=german");
  list.AddLine("lang=second");
  EXPECT_EQ(list.Value("lang"), "german");
  list.SetValue("Lang", "french");
  list.SetValue("org", "");
  EXPECT_EQ(list.Lines(), QStringList({"# not a setting", "LANG=french", "lang=second", "org="}));
  EXPECT_EQ(list.Value("missing"), "");
}

TEST(Settings, FileRoundTripKeepsBomAndWritesLineFeeds) {
  TTestHome home;
  const QString path = home.Root() + "a.ini";
  WriteFile(path, "\xEF\xBB\xBFlang=english\r\nx=\xC3\xA9\r\n");
  TSettingsList list;
  ASSERT_TRUE(list.LoadFromFile(path));
  EXPECT_EQ(list.Value("x"), QString::fromUtf8("\xC3\xA9"));
  ASSERT_TRUE(list.SaveToFile(path));
  EXPECT_EQ(ReadFile(path), QByteArray("\xEF\xBB\xBFlang=english\nx=\xC3\xA9\n"));
}

// In a folder where no file may be created, the settings and the language editor's files are
// written in place when the file itself may be written; a file that may not be written either
// stays whole.
TEST(Settings, ReadOnlyFolderWithWritableFileIsWrittenInPlace) {
  TTestHome home;
  TSettingsList list;
  list.AddLine("lang=german");
  const struct {
    const char* Name;
    mode_t FileMode;
    bool Written;
  } cases[] = {{"writable file", 0600, true}, {"read-only file", 0400, false}};
  const TBoundByFileModes asUser;
  if (!asUser.Bound()) GTEST_SKIP() << TBoundByFileModes::NotBound;
  for (const auto& c : cases) {
    const QString dir = home.Root() + c.Name + "/";
    const QString ini = dir + "params.ini";
    const QString lang = dir + "language.de";
    WriteFile(ini, "lang=english\n");
    WriteFile(lang, "old\n");
    for (const QString& file : {ini, lang}) chmod(QFile::encodeName(file).constData(), c.FileMode);
    chmod(QFile::encodeName(dir).constData(), 0500);
    const bool saved = list.SaveToFile(ini);
    const bool written = WriteTextFileLines(lang, {"//frmMain", "acnOpen="});
    chmod(QFile::encodeName(dir).constData(), 0700);
    EXPECT_EQ(saved, c.Written) << c.Name;
    EXPECT_EQ(written, c.Written) << c.Name;
    EXPECT_EQ(ReadFile(ini), QByteArray(c.Written ? "lang=german\n" : "lang=english\n")) << c.Name;
    EXPECT_EQ(ReadFile(lang), QByteArray(c.Written ? "//frmMain\nacnOpen=\n" : "old\n")) << c.Name;
    EXPECT_EQ(QDir(dir).count(), 4u) << c.Name;  // ".", ".." and the two files, no leftovers
  }
}

// Lines the program does not set come back as they were read, also when they are not UTF-8.
TEST(Settings, LinesTheProgramDoesNotSetKeepTheirBytes) {
  const QByteArray foreign = "note=caf\xE9 \xFF\xFE\n\xC3(\n";
  TLoaded l("lang=english\n" + foreign + "wm_use=0\r\nLANG=second\n");
  l.WV.WmUse = true;
  ASSERT_TRUE(l.WV.SaveParams());
  const QByteArray text = ReadFile(l.WV.ParamsPath());
  EXPECT_TRUE(text.startsWith("lang=english\n" + foreign + "wm_use=1\nLANG=second\nwm_color=0\n"))
      << text.constData();
}

// Text typed into a dialog may hold line breaks (pasted text); it is stored on the one line of
// its key, so at the next start it cannot come back as keys of its own.
TEST(Settings, TypedLineBreaksStayOnTheirLine) {
  const struct {
    const char* Break;
    const char* Blanks;
  } cases[] = {{"\n", " "}, {"\r", " "}, {"\r\n", "  "}};
  for (const auto& c : cases) {
    TTestHome home;
    const QString typed = QString("Acme%1FieldCrop=40%1SaveCurFolder=/etc").arg(c.Break);
    const QString stored = QString("Acme%1FieldCrop=40%1SaveCurFolder=/etc").arg(c.Blanks);
    {
      TSkaloWorkValue wv;
      ASSERT_TRUE(wv.CreateWorkFolders());
      wv.LoadParams();
      wv.Params->SetValue("org", typed);  // a new line of the list
      wv.Params->SetValue("PageNumberName", "page");
      wv.Params->SetValue("PageNumberName", typed);  // a line that is there
      ASSERT_TRUE(wv.SaveParams());
      EXPECT_FALSE(ReadFile(wv.ParamsPath()).contains('\r')) << c.Break;
    }
    TSkaloWorkValue next;
    ASSERT_TRUE(next.CreateWorkFolders());
    next.LoadParams();
    EXPECT_EQ(next.OrgText, stored);
    EXPECT_EQ(next.PageNumberName, stored);
    EXPECT_EQ(next.FieldCrop, 0);
    EXPECT_FALSE(next.Params->HasName("FieldCrop"));
    EXPECT_FALSE(next.Params->HasName("SaveCurFolder"));
  }
}

TEST(Settings, MissingFileGivesEnglishAndDefaults) {
  TTestHome home;
  TSkaloWorkValue wv;
  ASSERT_TRUE(wv.CreateWorkFolders());
  wv.LoadParams();
  EXPECT_EQ(wv.Params->Lines(), QStringList({"lang=english"}));
  EXPECT_EQ(wv.LanguageName, "english");
  EXPECT_EQ(wv.AssemblyParams->tiff_press, 3);
  EXPECT_EQ(wv.AssemblyParams->tiff_treshold, 170);
  EXPECT_EQ(wv.AssemblyParams->format_out, 2);
  EXPECT_EQ(wv.AssemblyParams->bmp_pix, 2);
  EXPECT_EQ(wv.PageNumberName, "page");
  EXPECT_EQ(wv.WmSize, 2);
  EXPECT_EQ(wv.WmTransparent, 100);
  EXPECT_EQ(wv.SetAsDefault, 1);
  EXPECT_EQ(wv.OutputDpi, 96);
}

TEST(Settings, BooleanStyles) {
  const struct {
    const char* ini;
    bool check;
    bool wm;
  } cases[] = {
      {"check_newversion=TRUE\nwm_use=1\n", true, true},
      {"check_newversion=True\nwm_use=2\n", true, false},
      {"check_newversion=1\nwm_use=0\n", false, false},
      {"check_newversion=\nwm_use=yes\n", false, false},
  };
  for (const auto& c : cases) {
    TLoaded l(c.ini);
    EXPECT_EQ(l.WV.CheckNewVersion, c.check) << c.ini;
    EXPECT_EQ(l.WV.WmUse, c.wm) << c.ini;
  }
}

TEST(Settings, ResolutionRuleNeedsAllThreeKeys) {
  const struct {
    const char* ini;
    int dpi, width, height, mode;
  } cases[] = {
      {"dpi_def=72\ndpi_width=595\ndpi_height=842\n", 72, 595, 842, 1},
      {"dpi_def=96\ndpi_width=800\ndpi_height=1100\n", 96, 800, 1100, 2},
      {"dpi_def=300\ndpi_width=2480\ndpi_height=3508\n", 300, 2480, 3508, 4},
      {"dpi_def=72\ndpi_width=595\n", 96, 794, 1123, 2},
      {"dpi_def=72\ndpi_width=595\ndpi_height=x\n", 96, 794, 1123, 2},
  };
  for (const auto& c : cases) {
    TLoaded l(c.ini);
    EXPECT_EQ(l.WV.OutputDpi, c.dpi) << c.ini;
    EXPECT_EQ(l.WV.OutputPageWidth, c.width) << c.ini;
    EXPECT_EQ(l.WV.OutputPageHeight, c.height) << c.ini;
    EXPECT_EQ(l.WV.DpiMode, c.mode) << c.ini;
  }
}

TEST(Settings, BadIntegerCountsAsMissingAndTheRestIsRead) {
  TLoaded l(
      "tiff_press=abc\nLANG=german\njpeg_quality=4\nwm_size=0\nwm_transparent=0\n"
      "As_Default_Bright=-20\nbmp_treshold= 5\n");
  EXPECT_EQ(l.WV.AssemblyParams->tiff_press, 3);
  EXPECT_EQ(l.WV.AssemblyParams->jpeg_quality, 4);
  EXPECT_EQ(l.WV.LanguageName, "german");
  EXPECT_EQ(l.WV.WmSize, 1);
  EXPECT_EQ(l.WV.WmTransparent, 100);
  EXPECT_EQ(l.WV.DefaultBrightness, -20);
  EXPECT_EQ(l.WV.AssemblyParams->bmp_treshold, 170);
}

TEST(Settings, SaveWritesTheExitKeysInOrderAfterTheOthers) {
  TLoaded l("lang=english\nunknown=kept\n");
  l.WV.WmUse = true;
  l.WV.AssemblyParams->tiff_multi = true;
  ASSERT_TRUE(l.WV.SaveParams());
  const QString text = QString::fromUtf8(ReadFile(l.WV.ParamsPath()));
  QStringList names;
  for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) names << line.section('=', 0, 0);
  EXPECT_EQ(names, QStringList({"lang", "unknown", "wm_use", "wm_color", "wm_transparent",
                                "wm_size", "tiff_press", "tiff_pix", "tiff_treshold", "tiff_multi",
                                "jpeg_pix", "jpeg_quality", "jpeg_Ext", "bmp_pix", "bmp_treshold",
                                "format_out", "As_Default_Bright", "As_Default_Contrast"}));
  EXPECT_TRUE(text.contains("wm_use=1\n"));
  EXPECT_TRUE(text.contains("tiff_multi=true\n"));
}

TEST(WorkFolders, TempWithoutTrailingSlashAndPrivateFolders) {
  TTestHome home;
  home.Env.Set("TEMP", home.Root() + "tmp");
  TSkaloWorkValue wv;
  ASSERT_TRUE(wv.CreateWorkFolders());
  EXPECT_EQ(wv.InDocsDir, home.Root() + "tmp/skalodesk/indocs/");
  EXPECT_EQ(wv.AssemblyDir, home.Root() + "tmp/skalodesk/assembly/");
  EXPECT_EQ(wv.ConfigDir, home.Config() + "skalodesk/");
  for (const QString& d : {wv.InDocsDir, wv.TmpDir, wv.ScanDocsDir, wv.AssemblyDir})
    EXPECT_TRUE(QFileInfo(d).isDir()) << d.toStdString();
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(home.Root() + "tmp/skalodesk").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(WorkFolders, TempFallsBackToTmpdirAndSlashTmp) {
  TTestHome home;
  home.Env.Unset("TEMP");
  home.Env.Set("TMPDIR", home.Root() + "other");
  EXPECT_EQ(TSkaloWorkValue::TempRoot(), home.Root() + "other/");
  home.Env.Unset("TMPDIR");
  EXPECT_EQ(TSkaloWorkValue::TempRoot(), "/tmp/");
}

TEST(WorkFolders, TakenFolderIsNotUsed) {
  TTestHome home;
  // Someone placed a link where the work folder belongs.
  QDir().mkpath(home.Root() + "elsewhere");
  QFile::link(home.Root() + "elsewhere", home.Temp() + "skalodesk");
  TSkaloWorkValue wv;
  ASSERT_TRUE(wv.CreateWorkFolders());
  EXPECT_EQ(wv.TmpDir, home.Temp() + QString("skalodesk-%1/tmp/").arg(geteuid()));
  EXPECT_TRUE(QFileInfo(wv.TmpDir).isDir());
  EXPECT_TRUE(QDir(home.Root() + "elsewhere").isEmpty());

  // Both names taken: a fresh private folder of the run is used.
  TTestHome other;
  QFile::link(other.Root(), other.Temp() + "skalodesk");
  WriteFile(other.Temp() + QString("skalodesk-%1").arg(geteuid()), "x");
  TSkaloWorkValue wv2;
  ASSERT_TRUE(wv2.CreateWorkFolders());
  EXPECT_TRUE(wv2.TmpDir.startsWith(other.Temp() + QString("skalodesk-%1-").arg(geteuid())));
  EXPECT_TRUE(QFileInfo(wv2.TmpDir).isDir());
}

// When no private work folder can be had, the warning says why the first one cannot be used.
TEST(WorkFolders, WarningGivesTheRealReason) {
  TTestHome home;
  home.Env.Set("TEMP", home.Root() + "missing/tmp/");
  TSkaloWorkValue wv;
  EXPECT_FALSE(wv.CreateWorkFolders());
  EXPECT_EQ(wv.WorkFolderError, QString("The work folder %1skalodesk/ cannot be created: scanning, "
                                        "import and output will fail.")
                                    .arg(home.Root() + "missing/tmp/"));

  // Someone else's link where the folder belongs, and no right to make another one.
  home.Env.Set("TEMP", home.Temp());
  QFile::link(home.Root() + "elsewhere", home.Temp() + "skalodesk");
  const TBoundByFileModes asUser;
  if (!asUser.Bound()) GTEST_SKIP() << TBoundByFileModes::NotBound;
  chmod(QFile::encodeName(home.Temp()).constData(), 0500);
  TSkaloWorkValue other;
  const bool created = other.CreateWorkFolders();
  chmod(QFile::encodeName(home.Temp()).constData(), 0700);
  EXPECT_FALSE(created);
  EXPECT_EQ(other.WorkFolderError,
            QString("The work folder %1skalodesk/ is not a private folder of this user, and no "
                    "other work folder can be created: scanning, import and output will fail.")
                .arg(home.Temp()));
}

TEST(WorkFolders, DeleteWorkFilesLeavesSubFolders) {
  TTestHome home;
  TmdSkaloWorkValue wv;
  ASSERT_TRUE(wv.CreateWorkFolders());
  wv.ConfigDir.clear();
  WriteFile(wv.TmpDir + "a.bmp", "x");
  WriteFile(wv.TmpDir + "noext", "x");
  WriteFile(wv.AssemblyDir + ".hidden", "x");
  WriteFile(wv.TmpDir + "sub/keep.txt", "x");
  wv.DeleteWorkFiles();
  EXPECT_FALSE(QFile::exists(wv.TmpDir + "a.bmp"));
  EXPECT_FALSE(QFile::exists(wv.TmpDir + "noext"));
  EXPECT_FALSE(QFile::exists(wv.AssemblyDir + ".hidden"));
  EXPECT_TRUE(QFile::exists(wv.TmpDir + "sub/keep.txt"));
}

namespace {
bool IsRealFolder(const QString& path) {
  const QFileInfo info(path.endsWith('/') ? path.chopped(1) : path);
  return info.isDir() && !info.isSymLink();
}
}  // namespace

// Sub-folders of a work folder that was there before are checked like the folder itself: a link
// or a file in the place of one is replaced by a private folder, and nothing is ever deleted
// through a link, also when a folder is replaced by one during the run.
TEST(WorkFolders, SubFoldersAreCheckedAndLinksNeverFollowed) {
  TTestHome home;
  const QString elsewhere = home.Root() + "elsewhere/";
  WriteFile(elsewhere + "precious.txt", "x");
  const QString root = home.Temp() + "skalodesk/";
  QDir().mkpath(root);
  QFile::link(elsewhere.chopped(1), root + "tmp");
  QFile::link(elsewhere.chopped(1), root + "assembly");
  WriteFile(root + "scandocs", "a file where a folder belongs");
  TmdSkaloWorkValue wv;
  ASSERT_TRUE(wv.CreateWorkFolders());
  wv.ConfigDir.clear();
  EXPECT_EQ(wv.TmpDir, root + "tmp/");
  for (const QString& d : {wv.InDocsDir, wv.TmpDir, wv.ScanDocsDir, wv.AssemblyDir}) {
    EXPECT_TRUE(IsRealFolder(d)) << d.toStdString();
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(d.chopped(1)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << d.toStdString();
  }

  // A link inside a folder goes no further than itself; a folder turned into a link is not entered.
  QFile::link(elsewhere + "precious.txt", wv.TmpDir + "link.txt");
  QDir(wv.AssemblyDir).removeRecursively();
  QFile::link(elsewhere.chopped(1), wv.AssemblyDir.chopped(1));
  WriteFile(wv.ScanDocsDir + "page.bmp", "x");
  wv.DeleteWorkFiles();
  EXPECT_TRUE(QFile::exists(elsewhere + "precious.txt"));
  EXPECT_FALSE(QFile::exists(wv.ScanDocsDir + "page.bmp"));
}

// A sub-folder that is a real folder of someone else cannot be made private: the work folder is
// refused and another one of the user's is used.
TEST(WorkFolders, SubFolderOfSomeoneElseRefusesTheWorkFolder) {
  TTestHome home;
  const QString root = home.Temp() + "skalodesk/";
  QDir().mkpath(root + "scandocs");
  if (chown(QFile::encodeName(root + "scandocs").constData(), 65534, 65534) != 0)
    GTEST_SKIP() << "this user cannot give a folder to someone else";
  TSkaloWorkValue wv;
  ASSERT_TRUE(wv.CreateWorkFolders());
  EXPECT_EQ(wv.ScanDocsDir, home.Temp() + QString("skalodesk-%1/scandocs/").arg(geteuid()));
  EXPECT_TRUE(IsRealFolder(wv.ScanDocsDir));
}

// A running copy holds its work folder: a second one takes a folder of its own and cannot touch
// the first one's files; a folder whose holder ended, even killed, is used again.
TEST(WorkFolders, HeldFolderIsLeftToItsHolder) {
  TTestHome home;
  const QString first = home.Temp() + "skalodesk/";
  const QString second = home.Temp() + QString("skalodesk-%1/").arg(geteuid());
  {
    TmdSkaloWorkValue a;
    ASSERT_TRUE(a.CreateWorkFolders());
    EXPECT_EQ(a.AssemblyDir, first + "assembly/");
    WriteFile(a.AssemblyDir + "1.png", "page of the first copy");
    WriteFile(a.ScanDocsDir + "pdf_1.bmp", "page of the first copy");
    TmdSkaloWorkValue b, c;
    ASSERT_TRUE(b.CreateWorkFolders());
    ASSERT_TRUE(c.CreateWorkFolders());
    EXPECT_EQ(b.AssemblyDir, second + "assembly/");
    EXPECT_TRUE(c.AssemblyDir.startsWith(home.Temp() + QString("skalodesk-%1-").arg(geteuid())));
    EXPECT_TRUE(IsRealFolder(c.AssemblyDir));
    b.DeleteWorkFiles();
    c.DeleteWorkFiles();
    EXPECT_TRUE(QFile::exists(a.AssemblyDir + "1.png"));
    EXPECT_TRUE(QFile::exists(a.ScanDocsDir + "pdf_1.bmp"));
    // Asking again gives up the folder held before and takes the first free one.
    ASSERT_TRUE(b.CreateWorkFolders());
    EXPECT_EQ(b.AssemblyDir, second + "assembly/");
  }

  // Another process holds the folder, then is killed. It says so once flock(1), a child of the
  // shell sharing its lock, has ended: from then on only the killed process holds the lock.
  QProcess holder;
  holder.start("sh", {"-c", "exec 9>\"$0\" && flock 9 && echo held && exec sleep 60",
                      first + "skalodesk.lock"});
  ASSERT_TRUE(holder.waitForStarted());
  while (!holder.canReadLine()) ASSERT_TRUE(holder.waitForReadyRead(30000));
  TSkaloWorkValue probe;
  ASSERT_TRUE(probe.CreateWorkFolders());
  EXPECT_EQ(probe.TmpDir, second + "tmp/");
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished());
  TmdSkaloWorkValue after;
  ASSERT_TRUE(after.CreateWorkFolders());
  EXPECT_EQ(after.AssemblyDir, first + "assembly/");
  EXPECT_TRUE(QFile::exists(after.AssemblyDir + "1.png"));  // the files of a run that ended
}
