#pragma once
// The recognition of one page image by an engine object, as pagereader and Skalodesk's
// in-process path both do it: the language list of the setting, the data folder of the engine's
// own version, engine mode 3, and only a language that is installed.

#include <QString>
#include <cstdint>
#include <optional>

class TTesseractOCR4;

// The engine mode both programs initialise the engine with (the engine's default).
inline constexpr uint8_t kOcrEngineMode = 3;

// The text of the page image (CR LF line breaks), or nothing when the setting is empty, its
// language is not installed or the engine cannot be initialised with it. An image that cannot be
// read gives an empty text.
std::optional<QString> RecognizePageFile(TTesseractOCR4& engine, const QString& imagePath,
                                         const QString& setting);
