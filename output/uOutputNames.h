#pragma once
// The names of the output files: a base name typed in the save-as dialog, an optional
// date-time part "ddmmyy_hhmm", an optional page-count part and an extension chosen by the kind
// of output. After each written file the base name's last number advances (NameCounter), so
// that the next save does not overwrite the last one.
//
// The name settings live in WorkValue->Params: "SaveCurFolder" (output folder),
// "SaveCurNameFile" (base name), "SaveUseDateTime" and "SaveUseNumberPages" ("1" = on) and
// "SavePagesCaption". WorkValue->SaveFileName holds the full name, without folder, of the next
// file to write.
//
// Names built here never hold a path separator: a "/" (or a NUL) in user text becomes "_", so a
// name always stays inside the folder it is written to (OutputFilePath).

#include <QDateTime>
#include <QString>

#include "uErrors.h"

class TSkaloWorkValue;
class TmdSkaloWorkValue;
class TSettingsList;

// A target name that is no file name of the chosen folder (empty, "." or "..", or holding "/").
class EOutputNameError : public ESkaloError {
 public:
  explicit EOutputNameError(const QString& message) : ESkaloError("EOutputNameError", message) {}
};

// The name with its last run of ASCII digits stepped by "inc" (+1, at most 2147483647) or "dec"
// (-1, at least 0), written without leading zeros; the rest of the name stays as it is. A name
// without digits first gets " [0]". A run beyond 2147483647 leaves the name unchanged; so does
// any other direction.
QString NameCounter(const QString& name, const QString& direction);

// The date-time part: two-digit day, month, year, "_", 24-hour hour, minutes (141226_1507).
QString DateTimePart(const QDateTime& when);

// The user text with every path separator (and NUL) replaced by "_".
QString SafeNamePart(const QString& text);

// The extension (without the dot) of the next output file: TAssemblyParams::FileExt, "jpg" for
// JPEG pages when jpeg_Ext is 0 and "jpeg" otherwise, then "pdf" while ExportPdf is set, "rtf"
// while ExportRtf is set, "txt" in OCR mode (the later rule wins).
QString OutputExtension(const TmdSkaloWorkValue& wv);

// The choices of the save-as dialog that the first file's name is built from.
struct TFileNameChoice {
  QString BaseName;
  bool UseDateTime = false;
  bool UseNumberPages = false;
  QString PagesCaption;
  bool OneFile = true;  // one file of all pages; false: one file per page
};

// The first file's name: base + "_" + date-time + "_" + N + "_" + caption + "." + extension,
// the two middle parts only when chosen; N is wv.AssemblyCounter for one file, else 1.
QString FirstFileName(const TmdSkaloWorkValue& wv, const TFileNameChoice& choice,
                      const QDateTime& now = QDateTime::currentDateTime());

// The name of a following file, without extension, from the settings: "SaveCurNameFile"
// (already advanced by the caller), "_" + date-time when "SaveUseDateTime" is "1", "_1_" +
// "SavePagesCaption" when "SaveUseNumberPages" is "1".
QString NextFileName(const TSettingsList& params,
                     const QDateTime& now = QDateTime::currentDateTime());
QString NextFileName(const TSkaloWorkValue& wv,
                     const QDateTime& now = QDateTime::currentDateTime());

// Advances the base name in the settings: "SaveCurNameFile" := NameCounter(value, "inc").
void AdvanceBaseName(TSettingsList& params);

// The preview text of a name: whole when at most 50 UTF-8 bytes, else "..." and its last 50
// bytes (fewer when the cut would split a character: the cut moves to the next character).
QString ShortenedPreview(const QString& name);

// The target path of an output file: the value of "SaveCurFolder" followed by fileName. A folder
// without a trailing "/" gets one, so the file lands inside the folder and not beside it; an
// empty folder gives fileName alone. Throws EOutputNameError for a fileName that is empty, "."
// or "..", or holds "/".
QString OutputFilePath(const QString& folder, const QString& fileName);
QString OutputFilePath(const TSkaloWorkValue& wv, const QString& fileName);
