/*
 * Starts pagereader as a child process, waits for it, and turns the first line of its standard
 * output, a run of hexadecimal digit pairs, back into UTF-8 text. OcrWorkerFolder resolves where
 * the program lies; the existence check, the missing-file message and CallOcrWorker all build on
 * it. CallOcrWorker reports the outcome without showing anything. RunOcrWorker adds the message
 * for a missing or unstartable worker. DetectOcrEngine uses RunOcrWorker to fill the work value's
 * engine version and data folder, and swallows a malformed answer.
 */
#include "ocrworker.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "ProjectWorkValue.h"
#include "tessdatadir.h"
#include "uDialogs.h"
#include "uErrors.h"

namespace {

// The first line of the output without its line break.
QByteArray AnswerLine(const QByteArray& output) {
  // Scans to the first CR or LF. Output with neither is taken whole, and empty output gives an
  // empty line.
  qsizetype end = 0;
  while (end < output.size() && output[end] != '\n' && output[end] != '\r') ++end;
  return output.left(end);
}

// Returns -1 for any character outside 0-9, A-F and a-f; DecodeHexText turns that into
// EConvertError.
int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}

}  // namespace

QString DecodeHexText(const QString& answer) {
  QByteArray bytes;
  bytes.reserve(answer.size() / 2 + 1);
  // Steps two characters at a time. For an odd length the last group is one digit, so "4a" gives
  // byte 74 and "4a7" gives bytes 74 and 7.
  for (qsizetype i = 0; i < answer.size(); i += 2) {
    const QString group = answer.mid(i, 2);
    int value = 0;
    for (QChar c : group) {
      const int digit = HexDigit(c);
      if (digit < 0) throw EConvertError("\"" + group + "\" is not a hexadecimal number");
      value = value * 16 + digit;
    }
    bytes.append(static_cast<char>(value));
  }
  // Bytes that are not valid UTF-8 become replacement characters rather than raising.
  return QString::fromUtf8(bytes);
}

QString OcrWorkerFolder(const TOcrWorkerOptions& options) {
  QString dir =
      options.ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : options.ProgramDir;
  // The trailing slash lets callers append "pagereader" directly.
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

bool OcrWorkerExists(const TOcrWorkerOptions& options) {
  return QFileInfo(OcrWorkerFolder(options) + "pagereader").isFile();  // links followed
}

QString OcrWorkerMissingText(const TOcrWorkerOptions& options) {
  return "File " + OcrWorkerFolder(options) + " pagereader" + " not found!";
}

void ShowOcrWorkerMissing(const TOcrWorkerOptions& options) {
  ShowMessage(OcrWorkerMissingText(options));
}

TOcrWorkerRun CallOcrWorker(const QString& command, const QString& arg2, const QString& arg3,
                            const TOcrWorkerOptions& options) {
  TOcrWorkerRun run;
  if (!OcrWorkerExists(options)) {
    run.Outcome = TOcrWorkerOutcome::Missing;
    return run;
  }

  // The engine needs the C locale: the caller's LC_ALL is replaced, not merely followed.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("LC_ALL");
  env.insert("LC_ALL", "C");

  QProcess process;
  process.setProgram(OcrWorkerFolder(options) + "pagereader");
  process.setArguments({command, arg2, arg3});
  process.setProcessEnvironment(env);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(QIODevice::ReadOnly);
  // A timeout of -1 waits for the start without a limit.
  if (!process.waitForStarted(-1)) {
    run.Outcome = TOcrWorkerOutcome::NotStarted;
    run.Error = process.errorString();
    return run;
  }
  // Only the version query gets the shorter time-out; every other command counts as a page.
  const int timeout =
      command == QLatin1String("getOCR4version") ? options.VersionTimeoutMs : options.PageTimeoutMs;
  // waitForFinished also returns false when the child had already ended before the call. The state
  // check keeps such a finished run from being treated as a time-out.
  if (!process.waitForFinished(timeout) && process.state() != QProcess::NotRunning) {
    process.kill();
    // Waiting after the kill lets the child end fully before the QProcess object goes away.
    process.waitForFinished(-1);
    run.Outcome = TOcrWorkerOutcome::NoAnswer;
    return run;
  }
  // A worker ended by a signal has not answered, whatever it wrote before.
  if (process.exitStatus() == QProcess::CrashExit) run.Outcome = TOcrWorkerOutcome::NoAnswer;
  const QByteArray line = AnswerLine(process.readAllStandardOutput());
  // fromLatin1 maps each byte to one character, so any non-ASCII byte becomes a non-hex character
  // and raises EConvertError out of this function.
  run.Text = DecodeHexText(QString::fromLatin1(line));
  return run;
}

QString RunOcrWorker(const QString& command, const QString& arg2, const QString& arg3,
                     const TOcrWorkerOptions& options) {
  const TOcrWorkerRun run = CallOcrWorker(command, arg2, arg3, options);
  // A time-out or crash shows nothing here and answers whatever Text holds; an EConvertError
  // passes through to the caller.
  if (run.Outcome == TOcrWorkerOutcome::Missing || run.Outcome == TOcrWorkerOutcome::NotStarted)
    ShowOcrWorkerMissing(options);
  return run.Text;
}

void DetectOcrEngine(TmdSkaloWorkValue* workValue, const TOcrWorkerOptions& options) {
  QString version;
  try {
    version = RunOcrWorker("getOCR4version", "", "", options);
  } catch (const EConvertError&) {
    // An answer that is not hexadecimal tells no version: no engine, as without an answer.
  }
  // Both fields are written after any answer, and also when decoding failed and the version is
  // left empty.
  workValue->TesseractVersion = version;
  workValue->TessdataDir = FindTessdataDir(version);
}
