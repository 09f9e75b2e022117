#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "uLanguageFiles.h"

TScopedEnv::~TScopedEnv() {
  for (auto& [name, value] : FSaved) {
    if (value)
      qputenv(name.c_str(), *value);
    else
      qunsetenv(name.c_str());
  }
}

void TScopedEnv::Remember(const char* name) {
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
  for (const QString& name : shipped.entryList(QDir::Files))
    QFile::copy(shipped.filePath(name), Path() + name);
  SetProgramLangFolder(Path());
}

TTestLangFolder::~TTestLangFolder() {
  SetProgramLangFolder(QString());
}

void WriteFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(data);
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::optional<bool> RunBoundByFileModes(const std::function<bool()>& check) {
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (geteuid() == 0 && unshare(CLONE_NEWUSER) != 0) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
    return std::nullopt;
  return WEXITSTATUS(status) == 0;
}
