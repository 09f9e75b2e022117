#pragma once
// Skalodesk's side of pagereader: start it, read its one line of answer, decode it; and, at
// start-up, learn the engine version and the Tesseract data folder from it.

#include <QString>

class TmdSkaloWorkValue;

struct TOcrWorkerOptions {
  // The folder that holds pagereader, with or without a trailing "/"; empty means the folder of
  // the running program's own file.
  QString ProgramDir;
  // How long a run may take before the child is killed and the answer is empty.
  int VersionTimeoutMs = 30'000;  // "getOCR4version"
  int PageTimeoutMs = 300'000;    // any other command (one page)
};

// How one run of pagereader went.
enum class TOcrWorkerOutcome {
  Answered,    // it ended by itself; Text is its decoded answer (empty when it wrote nothing)
  Missing,     // there is no file named pagereader in the folder
  NotStarted,  // the file is there but could not be started; Error says why
  NoAnswer,    // it ran past its time-out (killed, Text empty) or was ended by a signal (Text
               // is what it wrote before)
};

struct TOcrWorkerRun {
  TOcrWorkerOutcome Outcome = TOcrWorkerOutcome::Answered;
  QString Text;
  QString Error;
};

// The folder of pagereader with a trailing "/".
QString OcrWorkerFolder(const TOcrWorkerOptions& options = {});
// True when a file named pagereader is in that folder (links followed).
bool OcrWorkerExists(const TOcrWorkerOptions& options = {});
// "File <folder> pagereader not found!".
QString OcrWorkerMissingText(const TOcrWorkerOptions& options = {});
// Shows OcrWorkerMissingText.
void ShowOcrWorkerMissing(const TOcrWorkerOptions& options = {});

// Runs pagereader with exactly these three arguments (empty strings included), the caller's
// environment with LC_ALL replaced by "LC_ALL=C", standard input and standard error on the null
// device, and tells how the run went; shows nothing. An answer that is not hexadecimal raises
// EConvertError.
TOcrWorkerRun CallOcrWorker(const QString& command, const QString& arg2, const QString& arg3,
                            const TOcrWorkerOptions& options = {});

// CallOcrWorker, answering the decoded line. A pagereader that is missing or cannot be started
// shows "File <folder>/ pagereader not found!" and answers empty; one that gives no answer
// answers empty too.
QString RunOcrWorker(const QString& command, const QString& arg2, const QString& arg3,
                     const TOcrWorkerOptions& options = {});

// The UTF-8 text of an answer of hexadecimal digit pairs (either letter case; a last single digit
// is a group of its own). A group that is not hexadecimal raises EConvertError.
QString DecodeHexText(const QString& answer);

// Sets TesseractVersion from pagereader's "getOCR4version" and TessdataDir to the data folder of
// that version. An answer that is not hexadecimal counts as none: an empty version.
void DetectOcrEngine(TmdSkaloWorkValue* workValue, const TOcrWorkerOptions& options = {});
