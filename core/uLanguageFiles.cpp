/*
 * Finds the language files of a folder and turns their names into language names through the
 * LanguageCodes dictionary. It keeps the program's language folder in one function-local static
 * that tests may redirect. It also reads and writes text files as lists of lines.
 * LanguageNamesOfFolder goes through LanguageFileEntries, then LanguageCodeOfFileName, then
 * LanguageCodes. WriteTextFileLines checks the target, then leaves the write to SaveBytesToFile.
 */
#include "uLanguageFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "uDictionary.h"
#include "uErrors.h"
#include "uSettingsList.h"

QString LanguageCodeOfFileName(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf('.');
  // No dot gives an empty code; otherwise at most two characters are taken, so "language.x" gives
  // "x" and "language." gives an empty code.
  return dot < 0 ? QString() : fileName.mid(dot + 1, 2);
}

QStringList LanguageFileEntries(const QString& folder) {
  const QDir dir(folder);
  return dir.entryList(
      {QStringLiteral("language.*")},
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::CaseSensitive,
      QDir::Unsorted);
}

bool IsSafeLanguageCode(const QString& code) {
  // Exactly two characters, each inside the ASCII letter ranges, so digits, dots, slashes and
  // non-ASCII letters all fail.
  if (code.size() != 2) return false;
  for (const QChar c : code)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

QStringList LanguageNamesOfFolder(const QString& folder) {
  QStringList names;
  if (!LanguageCodes) return names;
  for (const QString& entry : LanguageFileEntries(folder)) {
    const QString code = LanguageCodeOfFileName(entry);
    // An entry with an empty code, or a code unknown to LanguageCodes, gives an empty name and is
    // left out.
    const QString name = code.isEmpty() ? QString() : LanguageCodes->Value(code);
    if (!name.isEmpty()) names << name.toUpper();
  }
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return names;
}

namespace {
QString& LangFolderInUse() {
  static QString folder;
  return folder;
}
}  // namespace

QString ProgramLangFolder() {
  const QString& set = LangFolderInUse();
  return set.isEmpty() ? QCoreApplication::applicationDirPath() + "/lang/" : set;
}

void SetProgramLangFolder(const QString& folder) {
  // The stored folder always ends in "/" so a file name can be appended directly: "/tmp/l" is
  // stored as "/tmp/l/".
  LangFolderInUse() = folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/';
}

QStringList ProgramLanguageNames() {
  return LanguageNamesOfFolder(ProgramLangFolder());
}

QStringList ReadTextFileLines(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
    throw ESkaloError("EFOpenError", QString("Unable to open file \"%1\"").arg(path));
  QByteArray data = file.readAll();
  // The three bytes of a UTF-8 byte-order mark are dropped so the first line does not start with
  // U+FEFF.
  if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  QString text = QString::fromUtf8(data);
  // CR LF becomes LF before lone CRs are converted; otherwise each CR LF would give an extra empty
  // line.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  // Split leaves an empty last element after a final line break, and it is removed here: "a\nb\n"
  // gives two lines, and an empty file gives none.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

bool WriteTextFileLines(const QString& path, const QStringList& lines, QString* error) {
  const QFileInfo target(path);
  // A missing target is allowed; only an existing folder or non-writable file stops the write
  // before anything is written.
  if (target.exists() && (!target.isFile() || !target.isWritable())) {
    if (error) *error = QString("\"%1\" may not be written").arg(path);
    return false;
  }
  QByteArray data;
  for (const QString& line : lines) {
    data += line.toUtf8();
    data += '\n';
  }
  return SaveBytesToFile(path, data, error);
}
