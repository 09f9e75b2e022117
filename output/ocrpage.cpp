#include "ocrpage.h"

#include "tessdatadir.h"
#include "tesseractocr.h"

std::optional<QString> RecognizePageFile(TTesseractOCR4& engine, const QString& imagePath,
                                         const QString& setting) {
  if (setting.isEmpty()) return std::nullopt;
  const QString dataDir = FindTessdataDir(engine.EngineVersion());
  // Only the name of an installed language reaches the engine.
  if (!IsInstalledOcrLanguage(dataDir, setting)) return std::nullopt;
  if (!engine.InitEngine(dataDir, OcrLanguageList(setting), kOcrEngineMode)) return std::nullopt;
  engine.SetImageFile(imagePath);  // an unreadable image leaves the engine without one: no text
  return engine.RecognizeText();
}
