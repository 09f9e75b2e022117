#include "uDictionary.h"

TSettingsList* UiDictionary = nullptr;
TSettingsList* LanguageCodes = nullptr;

namespace {

// The built-in English texts, in the table's order.
const char* const BuiltInTexts[] = {
    "msgOCRChoiceLang=Select the language for recognition (OCR)",
};

const char* const BuiltInCodes[] = {
    "en=English",
};

}  // namespace

void CreateDictionaries() {
  FreeDictionaries();
  UiDictionary = new TSettingsList;
  for (const char* line : BuiltInTexts) UiDictionary->AddLine(QString::fromUtf8(line));
  LanguageCodes = new TSettingsList;
  for (const char* line : BuiltInCodes) LanguageCodes->AddLine(QString::fromUtf8(line));
}

void FreeDictionaries() {
  delete UiDictionary;
  UiDictionary = nullptr;
  delete LanguageCodes;
  LanguageCodes = nullptr;
}

QString UiText(const QString& key) { return UiDictionary ? UiDictionary->Value(key) : QString(); }
