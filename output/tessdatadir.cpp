/*
 * Locates the Tesseract data folder and decides the language list and whether a language's data
 * file is present, using POSIX stat and readdir for the folder search and QFileInfo for the file
 * check.
 */
#include "tessdatadir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <memory>

namespace {

// stat follows symbolic links, so a link to a folder counts; a path that stat cannot read is no
// folder.
bool IsDirectory(const QByteArray& path) {
  struct stat st {};
  return stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);  // follows links
}

// The setting upper-cased in ASCII is "ENG".
bool IsEngSetting(const QString& setting) {
  if (setting.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    const char16_t c = setting[i].unicode();
    // Only ASCII letters are raised, so any other character must match "ENG" exactly.
    const char16_t upper = (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c;
    if (upper != u"ENG"[i]) return false;
  }
  return true;
}

}  // namespace

QString FindTessdataDir(const QString& version, const QString& fixedDir, const QString& searchDir) {
  if (IsDirectory(fixedDir.toUtf8())) return fixedDir;
  const int dot = version.indexOf(QLatin1Char('.'));
  // Without a dot, major is empty; no nonempty entry name starts with it, so the search finds
  // nothing. Version "4.1.1" gives "4", which matches an entry named "4.00".
  const QByteArray major = dot < 0 ? QByteArray() : version.left(dot).toUtf8();
  const QByteArray search = searchDir.toUtf8();
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(search.constData()), closedir);
  if (!dir) return {};
  QString result;
  while (const dirent* entry = readdir(dir.get())) {
    const QByteArray name(entry->d_name);
    if (name.startsWith('.')) continue;
    // Only the first byte of the name is compared, with the whole major version.
    if (name.left(1) != major) continue;
    if (!IsDirectory(search + name)) continue;
    // Each later match overwrites the result, so the last match in listing order wins.
    result = searchDir + QString::fromUtf8(name) + "/tessdata/";
  }
  return result;
}

QString OcrLanguageList(const QString& setting) {
  // "deu" gives "eng+deu"; "Eng" gives "eng".
  return IsEngSetting(setting) ? QStringLiteral("eng") : "eng+" + setting;
}

bool IsInstalledOcrLanguage(const QString& tessdataDir, const QString& setting) {
  if (setting.isEmpty()) return false;
  const QString name = IsEngSetting(setting) ? QStringLiteral("eng") : setting;
  if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) return false;
  QString dir = tessdataDir;
  if (dir.isEmpty()) {
    // The engine, given no folder, reads TESSDATA_PREFIX, else its own built-in folder.
    dir = qEnvironmentVariable("TESSDATA_PREFIX");
    if (dir.isEmpty()) return true;
  }
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  // A folder "/x" and the setting "deu" look for "/x/deu.traineddata".
  return QFileInfo(dir + name + ".traineddata").isFile();
}
