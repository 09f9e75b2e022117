/*
 * Wraps SANE's C interface for the scan dialog. TSaneSession pairs sane_init with sane_exit, and
 * TSaneDevice pairs sane_open with sane_close. Every option routine follows the same path: it
 * finds the option number by name, reads the descriptor for its type and size, and then calls
 * sane_control_option with a buffer sized from that descriptor. GetSaneDeviceList and
 * GetSaneVersion start and end their own session, so they need none from the caller. The other
 * routines need a handle from a device opened within a live session.
 */
#include "uSane.h"

#include <cmath>
#include <cstring>
#include <vector>

TSaneSession::TSaneSession() : FStatus(sane_init(&FVersion, nullptr)) {
  // After a failed start the version code is reset to 0, so VersionCode never reports whatever
  // sane_init may have left.
  if (FStatus != SANE_STATUS_GOOD) FVersion = 0;
}

TSaneSession::~TSaneSession() {
  if (Ok()) sane_exit();
}

SANE_Status TSaneDevice::Open(const QString& name) {
  // Reopening closes the held device first, so one holder never owns two handles. The new handle
  // is kept only on SANE_STATUS_GOOD, which leaves the holder closed after a failed open.
  Close();
  SANE_Handle handle = nullptr;
  const SANE_Status status = sane_open(name.toUtf8().constData(), &handle);
  if (status == SANE_STATUS_GOOD) FHandle = handle;
  return status;
}

void TSaneDevice::Close() {
  if (!FHandle) return;
  // The cancel must come before sane_close, because the handle cannot be used once it is closed.
  if (CancelOnClose) sane_cancel(FHandle);
  sane_close(FHandle);
  FHandle = nullptr;
}

void GetSaneDeviceList(QStringList& items, QStringList& models, QStringList& names,
                       bool localOnly) {
  items.clear();
  models.clear();
  names.clear();
  // The session lasts for the whole loop. The list from sane_get_devices and each trial open
  // belong to it, and they end with sane_exit when the function returns.
  TSaneSession session;
  if (!session.Ok()) return;
  const SANE_Device** list = nullptr;
  if (sane_get_devices(&list, localOnly ? SANE_TRUE : SANE_FALSE) != SANE_STATUS_GOOD || !list)
    return;
  for (const SANE_Device** d = list; *d; ++d) {
    const QString name = QString::fromUtf8((*d)->name ? (*d)->name : "");
    const QString model = QString::fromUtf8((*d)->model ? (*d)->model : "");
    // Each device is opened only to test that it can be used. Its holder goes out of scope at the
    // end of the iteration, so it is closed before the next device is tried.
    TSaneDevice device;
    if (device.Open(name) != SANE_STATUS_GOOD) continue;  // busy or no access: left out
    items << model + " [" + name + "]";
    models << model;
    names << name;
  }
}

QString SaneVersionText(SANE_Int versionCode) {
  return QString("%1.%2.%3")
      .arg(SANE_VERSION_MAJOR(versionCode))
      .arg(SANE_VERSION_MINOR(versionCode))
      .arg(SANE_VERSION_BUILD(versionCode));
}

QString GetSaneVersion() {
  TSaneSession session;
  return session.Ok() ? SaneVersionText(session.VersionCode()) : QString();
}

int32_t FindSaneOption(SANE_Handle handle, const QString& name) {
  if (!handle) return -1;
  const QByteArray wanted = name.toUtf8();
  // Option numbers are walked from 0 until the back end returns no descriptor. A null option name
  // is compared as empty text.
  for (SANE_Int i = 0;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
    if (!d) return -1;
    if (std::strcmp(d->name ? d->name : "", wanted.constData()) == 0) return i;
  }
}

std::optional<SANE_Option_Descriptor> GetSaneOptionDescriptor(SANE_Handle handle,
                                                              const QString& name) {
  const int32_t n = FindSaneOption(handle, name);
  if (n < 0) return std::nullopt;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, n);
  if (!d) return std::nullopt;
  return *d;
}

namespace {

// The number of words an option of `size` bytes holds (at least one).
size_t WordsOf(SANE_Int size) {
  // Rounds the byte size up to whole 4-byte words: size 4 gives 1 and size 12 gives 3. A size of 0
  // or less still gives 1, so the buffer is never empty.
  return std::max<size_t>(1, (static_cast<size_t>(std::max(size, 0)) + 3) / 4);
}

// Reads a text option into a buffer of the size its descriptor declares.
QString GetTextOption(SANE_Handle handle, const char* name) {
  const int32_t n = FindSaneOption(handle, name);
  if (n < 0) return QString();
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, n);
  if (!d || d->size <= 0) return QString();
  // The buffer is zeroed and one byte longer than declared, so the text is terminated even if the
  // back end fills every declared byte. strnlen then stops at the first zero within the declared
  // size.
  std::vector<char> buffer(static_cast<size_t>(d->size) + 1, 0);
  if (sane_control_option(handle, n, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) !=
      SANE_STATUS_GOOD)
    return QString();
  return QString::fromUtf8(buffer.data(), static_cast<qsizetype>(strnlen(buffer.data(), d->size)));
}

}  // namespace

int32_t GetSaneResolution(SANE_Handle handle) {
  const int32_t n = FindSaneOption(handle, "resolution");
  if (n < 0) return -1;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, n);
  if (!d) return -1;
  // Room for every word the option declares, so that an array option cannot overrun.
  std::vector<SANE_Word> words(WordsOf(d->size), 0);
  if (sane_control_option(handle, n, SANE_ACTION_GET_VALUE, words.data(), nullptr) !=
      SANE_STATUS_GOOD)
    return -1;
  // Only the first word is answered, so for an array option the result is its first element.
  return words[0];
}

QString GetSaneMode(SANE_Handle handle) {
  return GetTextOption(handle, "mode");
}
QString GetSaneSource(SANE_Handle handle) {
  return GetTextOption(handle, "source");
}

SANE_Status SetSaneOption(SANE_Handle handle, const QString& name, const QString& value) {
  const int32_t n = FindSaneOption(handle, name);
  if (n < 0) return SANE_STATUS_INVAL;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, n);
  if (!d) return SANE_STATUS_INVAL;
  SANE_Int info = 0;
  switch (d->type) {
    case SANE_TYPE_STRING: {
      const QByteArray text = value.toUtf8();
      // The text and its terminator must both fit the declared size. With size 8, a 7-byte text
      // passes and an 8-byte text is refused. The buffer is zero-filled past the text.
      if (d->size <= 0 || text.size() + 1 > d->size) return SANE_STATUS_INVAL;
      std::vector<char> buffer(static_cast<size_t>(d->size), 0);
      std::memcpy(buffer.data(), text.constData(), static_cast<size_t>(text.size()));
      return sane_control_option(handle, n, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_BOOL: {
      bool ok = false;
      const int v = value.trimmed().toInt(&ok);
      if (!ok) return SANE_STATUS_INVAL;
      // Every word of an array option receives the same value. A Boolean takes the parsed integer
      // as given, without checking it.
      std::vector<SANE_Word> words(WordsOf(d->size), v);
      return sane_control_option(handle, n, SANE_ACTION_SET_VALUE, words.data(), &info);
    }
    case SANE_TYPE_FIXED: {
      bool ok = false;
      const double v = value.trimmed().toDouble(&ok);
      // Values at or beyond ±32767 are refused before SANE_FIX, so the 16.16 result fits a word.
      // Example: 75.5 becomes 75.5 × 65536 = 4947968.
      if (!ok || !std::isfinite(v) || std::fabs(v) >= 32767.0) return SANE_STATUS_INVAL;
      std::vector<SANE_Word> words(WordsOf(d->size), SANE_FIX(v));
      return sane_control_option(handle, n, SANE_ACTION_SET_VALUE, words.data(), &info);
    }
    default:
      return SANE_STATUS_INVAL;
  }
}

double SaneUnfix(int32_t word) {
  // The inverse of SANE_FIX: 4947968 gives 75.5.
  return word * (1.0 / 65536);
}

QString SaneWordText(int32_t word, SANE_Value_Type type) {
  if (type != SANE_TYPE_FIXED) return QString::number(word);
  // Ten significant digits keep the fraction, and 'g' drops trailing zeros. Example: 19660800
  // shows as 300.
  return QString::number(SaneUnfix(word), 'g', 10);
}

QString SaneStatusText(SANE_Status status) {
  const char* text = sane_strstatus(status);
  return QString::fromUtf8(text ? text : "");
}
