#pragma once
// The Tesseract data folder for an engine version, and the OCR language rule. Shared by
// Skalodesk and pagereader.

#include <QString>

inline constexpr const char* kTessdataFixedDir = "/usr/share/tesseract/tessdata/";
inline constexpr const char* kTessdataSearchDir = "/usr/share/tesseract-ocr/";

// fixedDir when it is a folder, whatever the version. Otherwise, in searchDir, the last folder in
// listing order (links followed, names starting with "." skipped) whose first character is the
// whole major version (the text before the first "."), followed by "/tessdata/"; empty when none
// matches. Both folders end with "/".
QString FindTessdataDir(const QString& version, const QString& fixedDir = kTessdataFixedDir,
                        const QString& searchDir = kTessdataSearchDir);

// The language list for a language setting: "eng" for "ENG" in any letter case, else "eng+"
// followed by the setting.
QString OcrLanguageList(const QString& setting);

// Whether the language of a setting is installed, for pagereader and the in-process recognition
// alike. With a data folder, the language is installed when its data file ("<setting>.traineddata",
// or "eng.traineddata" for ENG in any letter case) is there. Without one (empty: the engine gets
// the empty folder and looks for its data itself), the file is looked for in $TESSDATA_PREFIX
// when that is set, else the language is taken as given. An empty setting, or one that is no
// plain file name (a "/", a leading "."), is never installed, so that no other text reaches the
// engine's language parser.
bool IsInstalledOcrLanguage(const QString& tessdataDir, const QString& setting);
