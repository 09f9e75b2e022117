#pragma once
// The UI dictionary (key=text lines, built-in English overlaid by a language file) and the list
// of language names by two-letter code.

#include <QString>

#include "uSettingsList.h"

extern TSettingsList* UiDictionary;
extern TSettingsList* LanguageCodes;

// Fills both lists with their built-in contents.
void CreateDictionaries();
void FreeDictionaries();

// The text of a key; empty when the dictionary has no such key (or no longer exists).
QString UiText(const QString& key);
