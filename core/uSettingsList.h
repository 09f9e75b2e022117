#pragma once
// The settings list: ordered lines, most of them "Name=Value". Names match without regard to
// letter case and the first matching line wins; lines the program does not know are kept, and a
// line read from a file that the program does not set is written back byte for byte.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes the bytes into a file beside the target that is then renamed over it, so a failed write
// never leaves half a file; in a folder where no file may be created, a target that may be
// written is written in place. Answers false with the reason.
bool SaveBytesToFile(const QString& path, const QByteArray& data, QString* error = nullptr);

// The text with every carriage return and line feed turned into a blank, so that it stays on
// the one line of its key.
QString OneLine(QString text);

class TSettingsList {
 public:
  int Count() const { return static_cast<int>(FLines.size()); }
  bool IsEmpty() const { return FLines.isEmpty(); }
  const QStringList& Lines() const { return FLines; }
  void Clear();

  // Index of the first line whose name matches, or -1.
  int IndexOfName(const QString& name) const;
  bool HasName(const QString& name) const { return IndexOfName(name) >= 0; }
  // The value of the first matching line; empty when the name is missing.
  QString Value(const QString& name) const;
  // Replaces the value of the first matching line, or appends "name=value" at the end. A line
  // break in the value becomes a blank (OneLine): typed text can never start a line of its own.
  void SetValue(const QString& name, const QString& value);
  void AddLine(const QString& line) {
    FLines.append(line);
    FRaw.append(QByteArray());
  }

  // Reads a UTF-8 file (CR LF or LF line ends; a byte-order mark is remembered). A missing file
  // leaves the list empty and answers false; so does a file that cannot be read. The bytes of
  // each line are kept beside its text, so a line that is not valid UTF-8 survives a save.
  bool LoadFromFile(const QString& path, QString* error = nullptr);
  // Writes the list as UTF-8, every line ending with a line feed, with a byte-order mark only if
  // the loaded file had one. The file is written beside the old one and renamed over it, so a
  // failed write never leaves half a file; in a folder where no file may be created, a file that
  // may be written is written in place.
  bool SaveToFile(const QString& path, QString* error = nullptr) const;

 private:
  static QString NameOf(const QString& line);
  QStringList FLines;
  QList<QByteArray> FRaw;  // the bytes a line was read as; null for a line set by the program
  bool FHadBom = false;
};
