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

// True when the setting names a language data file ("<setting>.traineddata", or
// "eng.traineddata" for ENG in any letter case) in the data folder. Only such a setting is handed
// to the engine, so that no other text reaches the engine's language parser.
bool IsInstalledOcrLanguage(const QString& tessdataDir, const QString& setting);
