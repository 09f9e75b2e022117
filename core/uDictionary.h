#pragma once
// The UI dictionary (key=text lines, built-in English overlaid by a language file) and the list
// of language names by two-letter code.

#include <QString>
#include <QStringList>

#include "uSettingsList.h"

extern TSettingsList* UiDictionary;
extern TSettingsList* LanguageCodes;

// Makes both lists anew with their built-in contents.
void CreateDictionaries();
// Resets UiDictionary to the built-in English table, then LanguageCodes to its built-in lines.
void FillLanguageCodes();
// Replaces all lines of UiDictionary by the built-in English table.
void FillDefaultDictionary();
void FreeDictionaries();

// The built-in English table, in its order (one key=text line each).
QStringList BuiltInDictionaryLines();

// The language file of a language name: <program folder>/lang/language.<code>; empty for a name
// that LanguageCodes lacks.
QString LanguageFilePath(const QString& languageName);

// Overlays UiDictionary with the file of WorkValue->LanguageName and re-captions the head
// actions. LoadLanguage takes a quoted text up to its last quote, ReloadLanguage up to its
// second one. Both start from the built-in table and throw EFOpenError when the file cannot be
// opened.
void LoadLanguage();
void ReloadLanguage();
// Overlays UiDictionary with the lines of a language file's text (the reading rules).
enum class TLanguageRule { First, Second };
void ApplyLanguageLines(const QStringList& lines, TLanguageRule rule);

// Captions and hints of the head data module's actions.
void LocalizeHeadActions();

// The value a library's standard text takes, given its English default.
QString TranslateDialogCaptions(const QString& defaultValue);
// Gives the message-box service its standard titles and button captions (once, at start).
void ApplyDialogCaptions();

// The text of a key; empty when the dictionary has no such key (or no longer exists).
QString UiText(const QString& key);
// The same, but the built-in English text while no dictionary exists (before the dictionaries
// are made, and at the very end of the run, after they are freed).
QString UiTextOrBuiltIn(const QString& key);

// A tool tip that shows the text as it stands: Qt renders a tip that looks like rich text
// (a tag before the first line break) as rich text, so such a text is given escaped.
QString PlainToolTip(const QString& text);
