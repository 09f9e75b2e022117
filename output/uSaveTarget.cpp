/*
 * Writes an output file through a temporary file in the target's folder and renames it onto the
 * target when Commit is called. TSaveTarget opens the temporary file and a second, unbuffered
 * QFile on the same descriptor. Write and CopyToTarget fill it, and Commit flushes, closes,
 * fsyncs, sets the mode and renames. The destructor removes the temporary file when Commit did not
 * finish. Failures throw ESaveFileError naming the target.
 */
#include "uSaveTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "uDictionary.h"

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

// The process's umask, read without setting it (setting it to learn it would change the mode of
// files other threads create meanwhile); 022 when the system does not tell it.
mode_t ProcessUmask() {
  QFile status("/proc/self/status");
  if (status.open(QIODevice::ReadOnly | QIODevice::Text))
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("Umask:")) {
        bool ok = false;
        // The octal value after the six-character "Umask:" prefix: "Umask:\t0022" gives 022.
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok) return mode_t(mask & 0777);
      }
  return 022;
}

// The mode a new file of the folder gets (0666 less the process's umask), or the mode of the
// file that is there now.
mode_t TargetMode(const QString& target) {
  struct stat st {};
  if (::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode))
    return st.st_mode & 07777;
  // For example, umask 022 gives 0644.
  return 0666 & ~ProcessUmask();
}

}  // namespace

QString SystemErrorText(int code) {
  return QString::fromLocal8Bit(std::strerror(code));
}

bool WriteAll(QFileDevice& file, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
    // A zero-byte write also counts as failure, so the loop cannot spin forever.
    if (written <= 0) return false;
    done += qsizetype(written);
  }
  return true;
}

QString WriteWholeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QString reason;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    return file.errorString();
  if (!WriteAll(file, bytes)) reason = file.errorString();
  file.close();
  if (reason.isEmpty() && file.error() != QFileDevice::NoError) reason = file.errorString();
  // A partly written file is removed.
  if (!reason.isEmpty()) QFile::remove(path);
  return reason;
}

TSaveTarget::TSaveTarget(const QString& target) : FTarget(target) {
  const QString folder = QFileInfo(target).absolutePath();
  // The temporary file is kept in the target's folder so that the rename stays within one file
  // system.
  FName = std::make_unique<QTemporaryFile>(QDir(folder).filePath(".skalodesk-XXXXXX.tmp"));
  if (!FName->open()) Fail(FName->errorString());
  // The same descriptor, written without Qt's buffer.
  if (!FFile.open(FName->handle(), QIODevice::WriteOnly | QIODevice::Unbuffered,
                  QFileDevice::DontCloseHandle))
    Fail(FFile.errorString());
}

TSaveTarget::~TSaveTarget() {
  // After the rename the temporary file is the target and must stay.
  if (FCommitted) return;
  FFile.close();
  FName->close();
  QFile::remove(FName->fileName());
}

QFile& TSaveTarget::File() {
  return FFile;
}

QString TSaveTarget::TempPath() const {
  return FName->fileName();
}

void TSaveTarget::Fail(const QString& reason) const {
  throw ESaveFileError(
      QString("%1 \"%2\": %3").arg(UiText("TheFileCannotBeCreated"), FTarget, reason));
}

void TSaveTarget::Write(const QByteArray& bytes) {
  if (!WriteAll(FFile, bytes)) Fail(FFile.errorString());
}

void TSaveTarget::Commit() {
  if (FCommitted) return;
  const QString temp = FName->fileName();
  if (FFile.isOpen() && !FFile.flush()) Fail(FFile.errorString());
  FFile.close();
  FName->close();
  if (FName->error() != QFileDevice::NoError) Fail(FName->errorString());
  const QByteArray native = QFile::encodeName(temp);
  // The file is reopened by name and synced so that its data reaches the disk before the rename.
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(SystemErrorText(errno));
  const bool synced = ::fsync(fd) == 0 && ::fchmod(fd, TargetMode(FTarget)) == 0;
  // errno is saved before close can change it.
  const int syncError = errno;
  ::close(fd);
  if (!synced) Fail(SystemErrorText(syncError));
  if (std::rename(native.constData(), QFile::encodeName(FTarget).constData()) != 0)
    Fail(SystemErrorText(errno));
  // The temporary name no longer exists; turning off auto-removal keeps the destructor from
  // touching it.
  FName->setAutoRemove(false);
  FCommitted = true;
}

bool CopyToTarget(const QString& source, TSaveTarget& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  try {
    while (!in.atEnd()) {
      const QByteArray chunk = in.read(kCopyChunk);
      // An empty chunk with no error is the end of the file. A read error returns without
      // committing, so the destructor removes the temporary file.
      if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return false;
      target.Write(chunk);
    }
    target.Commit();
  } catch (const ESaveFileError&) {
    return false;
  }
  return true;
}
