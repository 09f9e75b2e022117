#pragma once
// Helpers shared by the tests: a private folder per test for HOME, the configuration folder and
// the temporary folder, so that no test touches the user's own files.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

// Sets environment variables for the lifetime of the object and restores them afterwards.
class TScopedEnv {
 public:
  TScopedEnv() = default;
  ~TScopedEnv();
  void Set(const char* name, const QString& value);
  void Unset(const char* name);

 private:
  void Remember(const char* name);
  std::map<std::string, std::optional<QByteArray>> FSaved;
};

// A fresh folder with home/, config/ and tmp/ inside; HOME, XDG_CONFIG_HOME and TEMP point there.
class TTestHome {
 public:
  TTestHome();
  QString Root() const { return FDir.path() + "/"; }
  QString Home() const { return Root() + "home/"; }
  QString Config() const { return Root() + "config/"; }
  QString Temp() const { return Root() + "tmp/"; }
  TScopedEnv Env;

 private:
  QTemporaryDir FDir;
};

// A language folder of the test's own, in place of the program's lang folder (which holds only
// what the build put there): it starts with copies of the shipped language files, and the
// program's own folder is used again when the object goes.
class TTestLangFolder {
 public:
  TTestLangFolder();
  ~TTestLangFolder();
  // The folder, with a trailing "/".
  QString Path() const { return FDir.path() + "/"; }
  // Writes the language file "language.<code>" of the folder with these bytes; answers its path.
  QString Write(const QString& code, const QByteArray& text) const;

 private:
  QTemporaryDir FDir;
};

// Writes a file with the given bytes, creating its folder.
void WriteFile(const QString& path, const QByteArray& data);
QByteArray ReadFile(const QString& path);

// Binds this thread by the permission bits of files, as a user is, for the object's lifetime:
// root's rights to pass over them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) leave the thread's
// effective capabilities and come back when the object goes. Where they cannot be dropped,
// Bound() is false and the test skips:
//   const TBoundByFileModes asUser;
//   if (!asUser.Bound()) GTEST_SKIP() << TBoundByFileModes::NotBound;
class TBoundByFileModes {
 public:
  TBoundByFileModes();
  ~TBoundByFileModes();
  TBoundByFileModes(const TBoundByFileModes&) = delete;
  TBoundByFileModes& operator=(const TBoundByFileModes&) = delete;
  bool Bound() const { return FBound; }
  static constexpr const char* NotBound =
      "this thread cannot give up root's right to pass over file modes";

 private:
  bool FBound = false;
  bool FDropped = false;
  unsigned FSaved[2] = {0, 0};
};

// Files written by this process are cut at `bytes` while the object lives, as on a full disk: a
// write beyond fails with EFBIG ("File too large"), the signal it would raise ignored.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(unsigned long bytes);
  ~TFileSizeLimit();
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  unsigned long FOldLimit = 0;
  void (*FOldSignal)(int) = nullptr;
};
