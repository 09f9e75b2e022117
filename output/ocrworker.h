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

// Runs pagereader with exactly these three arguments (empty strings included), the caller's
// environment with LC_ALL replaced by "LC_ALL=C", standard input and standard error on the null
// device, and answers the decoded line it wrote. A pagereader that is missing or cannot be started
// shows "File <folder>/ pagereader not found!" and answers empty; so does one that runs past its
// time-out (it is killed). An answer that is not hexadecimal raises EConvertError.
QString RunOcrWorker(const QString& command, const QString& arg2, const QString& arg3,
                     const TOcrWorkerOptions& options = {});

// The UTF-8 text of an answer of hexadecimal digit pairs (either letter case; a last single digit
// is a group of its own). A group that is not hexadecimal raises EConvertError.
QString DecodeHexText(const QString& answer);

// Sets TesseractVersion from pagereader's "getOCR4version" and TessdataDir to the data folder of
// that version.
void DetectOcrEngine(TmdSkaloWorkValue* workValue, const TOcrWorkerOptions& options = {});
