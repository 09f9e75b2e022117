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

QString SystemError(int code) {
  return QString::fromLocal8Bit(std::strerror(code));
}

// The mode a new file of the folder gets (0666 less the process's umask), or the mode of the
// file that is there now.
mode_t TargetMode(const QString& target) {
  struct stat st {};
  if (::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode))
    return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

TSaveTarget::TSaveTarget(const QString& target) : FTarget(target) {
  const QString folder = QFileInfo(target).absolutePath();
  FFile = std::make_unique<QTemporaryFile>(QDir(folder).filePath(".skalodesk-XXXXXX.tmp"));
  if (!FFile->open()) Fail(FFile->errorString());
}

TSaveTarget::~TSaveTarget() {
  if (FCommitted || !FFile) return;
  FFile->close();
  QFile::remove(FFile->fileName());
}

QFile& TSaveTarget::File() {
  return *FFile;
}

QString TSaveTarget::TempPath() const {
  return FFile->fileName();
}

void TSaveTarget::Fail(const QString& reason) const {
  throw ESaveFileError(
      QString("%1 \"%2\": %3").arg(UiText("TheFileCannotBeCreated"), FTarget, reason));
}

void TSaveTarget::Write(const QByteArray& bytes) {
  if (FFile->write(bytes) != bytes.size()) Fail(FFile->errorString());
}

void TSaveTarget::Commit() {
  if (FCommitted) return;
  const QString temp = FFile->fileName();
  if (FFile->isOpen() && !FFile->flush()) Fail(FFile->errorString());
  FFile->close();
  const QByteArray native = QFile::encodeName(temp);
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(SystemError(errno));
  const bool synced = ::fsync(fd) == 0 && ::fchmod(fd, TargetMode(FTarget)) == 0;
  const int syncError = errno;
  ::close(fd);
  if (!synced) Fail(SystemError(syncError));
  if (std::rename(native.constData(), QFile::encodeName(FTarget).constData()) != 0)
    Fail(SystemError(errno));
  FFile->setAutoRemove(false);
  FCommitted = true;
}

bool ProbeWritable(const QString& path) {
  TSaveTarget probe(path);
  probe.Write(QByteArray(1, '\0'));
  return true;
}

bool CopyToTarget(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  try {
    TSaveTarget out(target);
    while (!in.atEnd()) {
      const QByteArray chunk = in.read(kCopyChunk);
      if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return false;
      out.Write(chunk);
    }
    out.Commit();
  } catch (const ESaveFileError&) {
    return false;
  }
  return true;
}
