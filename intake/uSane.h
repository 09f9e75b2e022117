#pragma once
// Access to scanners through SANE: a holder for one sane_init ... sane_exit cycle, a holder for
// one open device, and the routines the scan dialog uses (device list, version, options by
// name). None of them shows anything; every SANE call blocks until the back end answers.

#include <sane/sane.h>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// One SANE session: sane_init when made, sane_exit when it goes (only if the start succeeded).
class TSaneSession {
 public:
  TSaneSession();
  ~TSaneSession();
  TSaneSession(const TSaneSession&) = delete;
  TSaneSession& operator=(const TSaneSession&) = delete;

  bool Ok() const { return FStatus == SANE_STATUS_GOOD; }
  SANE_Status Status() const { return FStatus; }
  // The version code that sane_init reported (0 when the start failed).
  SANE_Int VersionCode() const { return FVersion; }

 private:
  SANE_Int FVersion = 0;  // before FStatus: sane_init fills it
  SANE_Status FStatus;
};

// One open device of a session. The holder closes it when it goes; with CancelOnClose it asks
// the back end to cancel (end a scan, refill a feeder) first.
class TSaneDevice {
 public:
  TSaneDevice() = default;
  ~TSaneDevice() { Close(); }
  TSaneDevice(const TSaneDevice&) = delete;
  TSaneDevice& operator=(const TSaneDevice&) = delete;

  SANE_Status Open(const QString& name);
  void Close();
  bool IsOpen() const { return FHandle != nullptr; }
  SANE_Handle Handle() const { return FHandle; }
  bool CancelOnClose = false;

 private:
  SANE_Handle FHandle = nullptr;
};

// Empties the three lists, then fills them with the devices that could be opened, in SANE's
// order: Items "model [name]", Models, Names. Starts and ends SANE itself.
void GetSaneDeviceList(QStringList& items, QStringList& models, QStringList& names, bool localOnly);
// "major.minor.build" of the SANE library; empty when SANE cannot be started.
QString GetSaneVersion();
// The text "major.minor.build" of a version code of sane_init.
QString SaneVersionText(SANE_Int versionCode);

// The option number whose name equals name exactly (case-sensitive), or -1.
int32_t FindSaneOption(SANE_Handle handle, const QString& name);
// A copy of the option's descriptor; none when the device has no such option. Its text and
// constraint pointers stay valid only while the device is open.
std::optional<SANE_Option_Descriptor> GetSaneOptionDescriptor(SANE_Handle handle,
                                                              const QString& name);
// The current value of "resolution" as a raw word (fixed point for a FIXED option), or -1.
int32_t GetSaneResolution(SANE_Handle handle);
// The current value of "mode" / "source"; empty when the option is missing or unreadable.
QString GetSaneMode(SANE_Handle handle);
QString GetSaneSource(SANE_Handle handle);
// Sets an option from the text the user chose: a text option takes the text, an integer or
// Boolean option an integer, a fixed-point option a number (decimals allowed). An option the
// device lacks, or a text that does not fit the option, is not set (SANE_STATUS_INVAL).
SANE_Status SetSaneOption(SANE_Handle handle, const QString& name, const QString& value);

// Word x (1 / 65536).
double SaneUnfix(int32_t word);
// A word of an option as the user sees it: an integer in decimal, a fixed-point word as its
// number ("300", "75.5").
QString SaneWordText(int32_t word, SANE_Value_Type type);
// SANE's text for a status.
QString SaneStatusText(SANE_Status status);
