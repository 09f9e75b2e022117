#pragma once
// Files written for the user (documents, copies, multipage TIFF, text) never appear half
// written: the bytes go to a temporary file in the target's folder, which is renamed over the
// target only when it is complete. A write that fails or is abandoned removes the temporary file
// and leaves an older file of the target name as it was.

#include <QFile>
#include <QString>
#include <memory>

#include "uErrors.h"

class QTemporaryFile;

// A file that cannot be created or completed in the folder it was meant for.
class ESaveFileError : public ESkaloError {
 public:
  explicit ESaveFileError(const QString& message) : ESkaloError("EFCreateError", message) {}
};

class TSaveTarget {
 public:
  // Creates the temporary file beside target, open for writing. Throws ESaveFileError when no
  // file can be created in that folder (missing, read-only, not a folder).
  explicit TSaveTarget(const QString& target);
  ~TSaveTarget();
  TSaveTarget(const TSaveTarget&) = delete;
  TSaveTarget& operator=(const TSaveTarget&) = delete;

  const QString& Target() const { return FTarget; }
  // The temporary file's path, for libraries that write files by name; it ends in ".tmp".
  QString TempPath() const;
  // The temporary file, open for writing (unbuffered: each write reaches the system at once).
  QFile& File();
  // Appends bytes to the temporary file; throws ESaveFileError when they cannot be written.
  void Write(const QByteArray& bytes);
  void Write(const char* text) { Write(QByteArray(text)); }
  // Closes the temporary file (written to its end by this object or by a library through
  // TempPath), flushes it to the disk, gives it the permissions a new file of the folder gets
  // (or those of the older target), and renames it over the target. Throws ESaveFileError.
  void Commit();

 private:
  [[noreturn]] void Fail(const QString& reason) const;
  QString FTarget;
  std::unique_ptr<QTemporaryFile> FName;  // holds the temporary name; removes the file
  QFile FFile;
  bool FCommitted = false;
};

// The system's text for an errno value ("No space left on device").
QString SystemErrorText(int code);

// Writes all of bytes at the file's position. A write that the system takes only in part is
// carried on with the rest, so that a full disk fails with its own reason in file.errorString().
bool WriteAll(QFileDevice& file, const QByteArray& bytes);

// Writes bytes as the whole file at path (created or replaced, in place), every write and the
// closing checked. Empty, or the system's reason why the file is not whole on disk (it is then
// removed).
QString WriteWholeFile(const QString& path, const QByteArray& bytes);

// Copies the file source into target and commits it; false (the target name untouched, the
// temporary file removed when target goes) when the source cannot be read or the copy cannot be
// completed. Making target is the write test: it throws for a folder that takes no file.
bool CopyToTarget(const QString& source, TSaveTarget& target);
