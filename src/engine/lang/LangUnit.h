#pragma once
#include "text/IniFile.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

// The language file and everything read from it. One instance per process,
// kept in the session state (State().Lang) from the language start-up to
// the exit.
struct LangData {
    // The language file in memory; written back to disk only by the editors.
    IniFile File;
    // Full path of the language file (set even when the file did not exist,
    // so the editors know where to write it).
    QString FileName;
    // True once the start-up ran: windows are translated only from then on.
    bool Loaded = false;
    // "Global": the font name given to every control (empty: keep each
    // control's font) and the character set (-1: keep).
    QString FontName;
    int FontCharset = -1;
    // Ctrl and Shift were held at start: the windows' own texts are kept,
    // one list of key=value lines per window name, at the first creation of
    // each window.
    bool CaptureMode = false;
    QHash<QString, QStringList> Originals;
    // The source language of the translation editor: another language file
    // of the program folder, opened for the rest of the run (empty name:
    // none is open).
    IniFile Source;
    QString SourceFileName;
    // How the program ends after a fatal form-text error; empty: the process
    // exits. Tests put a function here that throws instead.
    std::function<void()> FatalEnd;
};

// The process's language data (created on first use).
LangData& Lang();

// The English name of the locale's language, at most 100 characters;
// "English" when the locale names no language.
QString LanguageName(const QLocale& locale = QLocale::system());
// <program folder>/<language name>.lng
QString LanguageFileName(const QString& languageName);
// The folder of the signed form-text files: <program folder>/Forms/
QString FormsFolder();

// Start-up, once, before any window: opens the language file of the given
// language in memory (an empty one when the file is missing), reads the
// global font settings and the message table. captureMode: Ctrl and Shift
// were held.
void StartLanguage(const QString& languageName, bool captureMode);

// The languages the program folder has files for (the names of its ".lng"
// files without the extension), sorted.
QStringList AvailableLanguages();
// The language of that name among the available ones, letter case ignored;
// empty when the program folder has no such file.
QString FindLanguage(const QString& name);

// The language chosen inside the program (Options > Language), kept in the
// configuration folder; empty when none was chosen.
QString ChosenLanguage();
// Remembers the choice; raises DbError when the configuration cannot be
// written.
void SaveLanguageChoice(const QString& languageName);
// The language the program starts in: the one chosen inside the program
// while its file exists, else the system's.
QString StartupLanguage();

// Changes the language of a running program: the file of that language is
// read into memory in place of the current one, with its global font
// settings and message table. Capture mode and the captured originals stay.
// The windows are retranslated by the caller.
void SwitchLanguage(const QString& languageName);

// Re-reads "Global" ("Font.Name": "_" or missing = none; "Font.Charset":
// missing or not a number = -1).
void LoadGlobalFont();
// Re-reads the message table from "Strings" into State().Messages.
void LoadMessageTable();
// Writes the in-memory language file to disk; raises DbError on failure.
void SaveLanguageFile();

// The message table made from the lines of a "Strings" section: line n is
// message n; its text starts after the line's fifth character (four-character
// key and '='), escapes resolved, cut at the first "//" with the blanks, tabs
// and line breaks before it. Positions 0..4 default to the standard box
// titles; the table is padded to 69 entries with the "Missing message" text.
QStringList BuildMessageTable(const QStringList& sectionLines);
// One entry of the "Strings" section as it becomes a message.
QString MessageFromLine(const QString& line);

inline constexpr int MessageTableSize = 69;

// A message of the table with its "%s" and "%d" places filled in order by the
// arguments ("%%" is one percent sign); the language files use these places.
QString FormatMsg(const QString& format, const QStringList& args);
