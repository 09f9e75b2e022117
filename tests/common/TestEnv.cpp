/*
 * Implements the shared test helpers. TScopedEnv saves each variable's prior value the first time
 * it is changed and puts it back or removes it on destruction. TTestHome creates its three folders
 * and points the environment at them through its own TScopedEnv. TTestLangFolder points the
 * program at a copy of the shipped language files until it is destroyed. TBoundByFileModes and
 * TFileSizeLimit change thread or process state through Linux capability system calls and resource
 * limits, and each destructor puts back what its constructor saved.
 */
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "uLanguageFiles.h"

TScopedEnv::~TScopedEnv() {
  // Entries come back in the map's key order; a name that had no value before its first change is
  // unset rather than set to an empty value.
  for (auto& [name, value] : FSaved) {
    if (value)
      qputenv(name.c_str(), *value);
    else
      qunsetenv(name.c_str());
  }
}

void TScopedEnv::Remember(const char* name) {
  // Only the first change of a name is recorded, so Set("HOME", a) followed by Set("HOME", b)
  // still restores the value from before a.
  if (FSaved.count(name)) return;
  if (qEnvironmentVariableIsSet(name))
    FSaved[name] = qgetenv(name);
  else
    FSaved[name] = std::nullopt;
}

void TScopedEnv::Set(const char* name, const QString& value) {
  Remember(name);
  qputenv(name, value.toUtf8());
}

void TScopedEnv::Unset(const char* name) {
  Remember(name);
  qunsetenv(name);
}

TTestHome::TTestHome() {
  QDir().mkpath(Home());
  QDir().mkpath(Config());
  QDir().mkpath(Temp());
  Env.Set("HOME", Home());
  Env.Set("XDG_CONFIG_HOME", Config());
  Env.Set("TEMP", Temp());
  Env.Unset("TMP");
  Env.Unset("TMPDIR");
}

TTestLangFolder::TTestLangFolder() {
  const QDir shipped(ProgramLangFolder());
  // Only plain files are copied, not subfolders; a failed copy is passed over silently and that
  // language is simply absent from the copy.
  for (const QString& name : shipped.entryList(QDir::Files))
    QFile::copy(shipped.filePath(name), Path() + name);
  // The program is redirected only after the copies exist, so it never sees a half-filled folder.
  SetProgramLangFolder(Path());
}

TTestLangFolder::~TTestLangFolder() {
  SetProgramLangFolder(QString());
}

QString TTestLangFolder::Write(const QString& code, const QByteArray& text) const {
  const QString path = Path() + "language." + code;
  WriteFile(path, text);
  return path;
}

void WriteFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // A failed open writes nothing and reports nothing; tests see the failure only through the
  // file's contents.
  if (f.open(QIODevice::WriteOnly)) f.write(data);
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  // A missing or unreadable file gives an empty array, the same as an empty file.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {

// Both capability numbers are below 32, so the mask only ever touches the first data word.
constexpr unsigned DacCapabilities = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The calling thread's capabilities (the first word holds capabilities 0..31).
bool GetCapabilities(__user_cap_data_struct (&data)[2]) {
  // Version 3 of the interface uses two data words, and pid 0 names the calling thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &header, data) == 0;
}

bool SetCapabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

TBoundByFileModes::TBoundByFileModes() {
  __user_cap_data_struct data[2]{};
  // When the capabilities cannot be read, FBound stays false and FDropped false, so the destructor
  // restores nothing.
  if (!GetCapabilities(data)) return;
  FSaved[0] = data[0].effective;
  FSaved[1] = data[1].effective;
  // A thread that lacks both capabilities, as an ordinary user's does, changes nothing and counts
  // as bound, with FDropped left false.
  if (data[0].effective & DacCapabilities) {
    data[0].effective &= ~DacCapabilities;
    FDropped = SetCapabilities(data);
  }
  // The capabilities are read again so that Bound() reflects the kernel's state, not just the
  // result of capset.
  FBound = GetCapabilities(data) && (data[0].effective & DacCapabilities) == 0;
}

TBoundByFileModes::~TBoundByFileModes() {
  // Only an object that actually dropped the capabilities puts them back.
  if (!FDropped) return;
  __user_cap_data_struct data[2]{};
  if (!GetCapabilities(data)) return;
  data[0].effective = FSaved[0];
  data[1].effective = FSaved[1];
  SetCapabilities(data);
}

TFileSizeLimit::TFileSizeLimit(unsigned long bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit is saved and changed; the hard limit stays as it was.
  FOldLimit = limit.rlim_cur;
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
  FOldSignal = signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = FOldLimit;
  setrlimit(RLIMIT_FSIZE, &limit);
  // The limit is lifted before the old handler returns, so no write in between can raise the
  // signal under its old action.
  signal(SIGXFSZ, FOldSignal);
}
