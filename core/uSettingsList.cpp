/*
 * Keeps each settings line as text and, for lines read from a file, as its original bytes. Lookups
 * and edits work on the text. Saving writes the original bytes of every line the program has not
 * set, and every write goes through SaveBytesToFile.
 */
#include "uSettingsList.h"

#include <QFile>
#include <QSaveFile>

namespace {
const QByteArray Bom("\xEF\xBB\xBF");
}

bool SaveBytesToFile(const QString& path, const QByteArray& data, QString* error) {
  QSaveFile f(path);
  // With the direct-write fallback, QSaveFile writes the target in place when it cannot create its
  // temporary file beside it.
  f.setDirectWriteFallback(true);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

QString OneLine(QString text) {
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

void TSettingsList::Clear() {
  FLines.clear();
  FRaw.clear();
  FHadBom = false;
}

QString TSettingsList::NameOf(const QString& line) {
  const qsizetype eq = line.indexOf('=');
  return eq < 0 ? QString() : line.left(eq);
}

int TSettingsList::IndexOfName(const QString& name) const {
  for (qsizetype i = 0; i < FLines.size(); ++i) {
    const QString& line = FLines[i];
    const qsizetype eq = line.indexOf('=');
    // The '=' must sit right after the name, so "Zoom" matches "zoom=2" but not "Zoom2=1" or "Zoom
    // =1".
    if (eq == name.size() && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

QString TSettingsList::Value(const QString& name) const {
  const int i = IndexOfName(name);
  // A matched line's name has the same length as the one asked for, so the value starts at
  // name.size() + 1 whatever its letter case.
  return i < 0 ? QString() : FLines[i].mid(name.size() + 1);
}

void TSettingsList::SetValue(const QString& name, const QString& value) {
  const int i = IndexOfName(name);
  if (i < 0) {
    AddLine(name + '=' + OneLine(value));
  } else {
    FLines[i] = NameOf(FLines[i]) + '=' + OneLine(value);
    // A null byte array marks the line as set by the program, so SaveToFile writes its new text
    // instead of the bytes that were read.
    FRaw[i] = QByteArray();
  }
}

bool TSettingsList::LoadFromFile(const QString& path, QString* error) {
  Clear();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  QByteArray data = f.readAll();
  if (data.startsWith(Bom)) {
    FHadBom = true;
    data.remove(0, Bom.size());
  }
  if (data.isEmpty()) return true;
  // FRaw and FLines hold one entry per line at the same index, which SaveToFile relies on.
  FRaw = data.split('\n');
  if (FRaw.last().isEmpty()) FRaw.removeLast();  // the final line feed
  for (QByteArray& raw : FRaw) {
    if (raw.endsWith('\r')) raw.chop(1);
    FLines.append(QString::fromUtf8(raw));
  }
  return true;
}

bool TSettingsList::SaveToFile(const QString& path, QString* error) const {
  QByteArray data;
  if (FHadBom) data += Bom;
  for (qsizetype i = 0; i < FLines.size(); ++i) {
    data += FRaw[i].isNull() ? FLines[i].toUtf8() : FRaw[i];
    data += '\n';
  }
  return SaveBytesToFile(path, data, error);
}
