/*
 * Builds the names of output files from the save-as settings. FirstFileName joins the base name,
 * the optional date-time and page-count parts and the extension that OutputExtension picks from
 * the work value. NextFileName builds later names from the settings, after AdvanceBaseName has
 * stepped the base name's last number through NameCounter. Every built name goes through
 * SafeNamePart, and OutputFilePath joins folder and name only after rejecting names that would not
 * be a file inside the folder.
 */
#include "uOutputNames.h"

#include <QLocale>
#include <cstdint>
#include <limits>

#include "ProjectWorkValue.h"

namespace {

constexpr int kPreviewBytes = 50;
// Held as int64_t, so RunValue and the +1 step compare against it without overflowing.
constexpr int64_t kMaxCounter = std::numeric_limits<int32_t>::max();

bool IsDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of a run of decimal digits, leading zeros allowed; -1 beyond 2147483647.
int64_t RunValue(QStringView run) {
  int64_t value = 0;
  for (const QChar c : run) {
    value = value * 10 + (c.unicode() - '0');
    // Checking after each digit keeps value at most 2147483647 * 10 + 9, which still fits in
    // int64_t.
    if (value > kMaxCounter) return -1;
  }
  return value;
}

}  // namespace

QString NameCounter(const QString& name, const QString& direction) {
  if (direction != "inc" && direction != "dec") return name;
  QString result = name;
  qsizetype end = result.size();  // one past the last digit of the run
  while (end > 0 && !IsDigit(result[end - 1])) --end;
  // With no digits, " [0]" is appended and end points at its "]", so the run is that "0": "scan"
  // inc gives "scan [1]".
  if (end == 0) {
    result += " [0]";
    end = result.size() - 1;
  }
  // end is above 0 here and result[end - 1] is a digit, so the run has at least one digit.
  qsizetype start = end - 1;
  while (start > 0 && IsDigit(result[start - 1])) --start;
  const int64_t value = RunValue(QStringView(result).mid(start, end - start));
  if (value < 0) return name;
  const int64_t stepped =
      direction == "inc" ? std::min(value + 1, kMaxCounter) : std::max<int64_t>(value - 1, 0);
  result.replace(start, end - start, QString::number(stepped));
  return result;
}

QString DateTimePart(const QDateTime& when) {
  return QLocale::c().toString(when, "ddMMyy_HHmm");
}

QString SafeNamePart(const QString& text) {
  QString safe = text;
  safe.replace(QLatin1Char('/'), QLatin1Char('_'));
  safe.replace(QChar(0), QLatin1Char('_'));
  return safe;
}

QString OutputExtension(const TmdSkaloWorkValue& wv) {
  QString ext = wv.AssemblyParams->FileExt;
  const QString upper = ext.toUpper();
  if (upper == "JPEG" || upper == "JPG") ext = wv.AssemblyParams->jpeg_Ext == 0 ? "jpg" : "jpeg";
  if (wv.ExportPdf) ext = "pdf";
  if (wv.ExportRtf) ext = "rtf";
  if (wv.OcrMode == 1) ext = "txt";
  return ext;
}

QString FirstFileName(const TmdSkaloWorkValue& wv, const TFileNameChoice& choice,
                      const QDateTime& now) {
  QString name = choice.BaseName;
  if (choice.UseDateTime) name += "_" + DateTimePart(now);
  if (choice.UseNumberPages)
    name += QString("_%1_").arg(choice.OneFile ? wv.AssemblyCounter : 1) + choice.PagesCaption;
  return SafeNamePart(name + "." + OutputExtension(wv));
}

QString NextFileName(const TSettingsList& params, const QDateTime& now) {
  QString name = params.Value("SaveCurNameFile");
  if (params.Value("SaveUseDateTime") == "1") name += "_" + DateTimePart(now);
  if (params.Value("SaveUseNumberPages") == "1") name += "_1_" + params.Value("SavePagesCaption");
  return SafeNamePart(name);
}

QString NextFileName(const TSkaloWorkValue& wv, const QDateTime& now) {
  return NextFileName(*wv.Params, now);
}

void AdvanceBaseName(TSettingsList& params) {
  params.SetValue("SaveCurNameFile", NameCounter(params.Value("SaveCurNameFile"), "inc"));
}

QString ShortenedPreview(const QString& name) {
  const QByteArray bytes = name.toUtf8();
  if (bytes.size() <= kPreviewBytes) return name;
  qsizetype cut = bytes.size() - kPreviewBytes;
  while (cut < bytes.size() && (uchar(bytes[cut]) & 0xC0) == 0x80) ++cut;  // inside a character
  return "..." + QString::fromUtf8(bytes.mid(cut));
}

QString OutputFilePath(const QString& folder, const QString& fileName) {
  if (fileName.isEmpty() || fileName == "." || fileName == ".." ||
      fileName.contains(QLatin1Char('/')) || fileName.contains(QChar(0)))
    throw EOutputNameError(QString("\"%1\" is not a file name").arg(fileName));
  // An empty folder gives the bare name, and a trailing "/" is not doubled.
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder + fileName;
  return folder + "/" + fileName;
}

QString OutputFilePath(const TSkaloWorkValue& wv, const QString& fileName) {
  return OutputFilePath(wv.Params->Value("SaveCurFolder"), fileName);
}
