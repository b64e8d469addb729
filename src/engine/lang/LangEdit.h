#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// What the translation editor does with the language file: the merge of a
// section's original texts with its translations, the statistics, storing
// an edited section and the editor's own settings.

// The editor's view of one section: its lines and what they count.
struct LangMerge {
    QStringList Lines;
    int Translated = 0;
    int NotTranslated = 0;
    int MissingHints = 0;
};

// Merges the originals (key=value lines: the texts the window was created
// with, or a source language's) with the section's current values:
//  - a ".Font.", ".View" or ".Hint" key the originals lack goes after the
//    lines of its component; "Font.Charset" and "Font.Name" go on top;
//  - a line whose current value is set and differs from the original shows
//    that value (translated); a ".View" line always shows the current value;
//  - any other line shows the original marked with "> " (not translated);
//  - a hint with neither an original nor a translation is a missing hint:
//    an empty line with showAllHints, else left out;
//  - a current key the originals know nothing of stays, as translated, so
//    that saving the view never drops a translation the user did not see.
LangMerge MergeSection(const QStringList& originals, const QStringList& current, bool showAllHints);

// The statistics box: "Items:", with show-all "Missing hints:", then
// "Translated:" and "Not translated:", one a line.
QString MergeStatistics(const LangMerge& merge, bool showAllHints);

// The editor's lines as they are stored: each split at its first "=";
// blanks and ">" removed from the start of the key; an empty "Font.Name"
// becomes "_"; a line with an empty key or value is not stored.
// prefixWarning: a value that is no hint begins with "~+", "~-" or "~~".
QStringList EditorLinesToSection(const QStringList& editorLines, bool* prefixWarning = nullptr);

// The warning for a show/hide prefix outside a hint.
QString HintPrefixWarning();

// The language file's bytes with one section replaced by the given lines:
// the section's header and every other byte of the file stay as they were
// (line ends, blank lines, comments, other sections); a repeated section
// is folded into its first place; a missing section is added at the end.
// The new lines are written in the file's encoding and line ends; a text
// that Windows-1251 cannot hold turns a Windows-1251 file into UTF-8.
QByteArray ReplaceSectionBytes(const QByteArray& fileBytes, const QString& section, const QStringList& lines);

// Stores a section in the language file in memory and on disk (the rest of
// the file on disk kept byte for byte). Raises DbError when the file cannot
// be read or written.
void SaveLanguageSection(const QString& section, const QStringList& lines);

// The originals of a section without a window: the source language's
// values when it has the section, else the current language file's.
QStringList SectionOriginals(const QString& section);
// A window's collected texts with the source language's values put over
// the keys it has for that section.
QStringList OverlaySource(const QStringList& collected, const QString& section);

// The source language (a file name in the program folder; a missing file
// opens empty) and closing it.
void OpenSourceLanguage(const QString& fileName);
void CloseSourceLanguage();
// The other language files of the program folder ("*.lng" but the current
// one), sorted.
QStringList OtherLanguageFiles();

// The editor's settings, kept in "Lexmorph.ini" in the configuration folder
// under "Software\Tovel\Lexmorph". Failures to read or write are not
// reported: the editor then starts with its defaults.
struct LangEditorSettings {
    QString LangSourceFile;   // file name without folder; empty: none
    QString View;             // "LangForm.View": left, top, width, height
    bool ShowAllHints = false;
};
QString LangEditorSettingsFile();
LangEditorSettings ReadLangEditorSettings();
void WriteLangEditorSettings(const LangEditorSettings& settings);
