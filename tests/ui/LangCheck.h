#pragma once
// The one judge of "a text in the other language" the language file tests
// share: with English.lng no Cyrillic may be shown; with Bulgarian.lng no
// English word (names of products, drivers and formats, SQL words and keys
// of the keyboard excepted).
#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace LangCheck {

// Words that stay as they are in a Bulgarian interface.
inline const QSet<QString>& keptWords()
{
    static const QSet<QString> words{
        "Quarlo", "SQL", "DDL", "DB", "ODBC", "BDE", "Windows", "DOS", "Dravik", "Sybase", "Anywhere", "TransForm",
        "SELECT", "COMMIT", "Index", "SQLite", "PostgreSQL", "aliases", "ini", "Ctrl", "Shift", "Alt", "Del", "Tab",
        "TAB", "Enter", "Esc", "String", "lng",
        // driver names as the alias file writes them
        "SQLITE", "POSTGRESQL",
        // the translation component's maker and name; the suffix of a hint's key
        "Tovel", "Lexmorph", "Hint",
        // the alias the login window is made for
        "DEMO",
        // names of quarlo-cli's arguments as its help shows them, and the
        // environment variable it reads a password from
        "ALIAS", "FILE", "TABLE", "NAME", "COMMAND", "QUARLO", "PASSWORD",
        // SQL words, standards and encodings its help names
        "INSERT", "NULL", "GO", "ISO", "RFC", "UTF",
    };
    return words;
}

inline bool hasCyrillic(const QString& s)
{
    for (const QChar c : s)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

// The first Latin word of a text a Bulgarian interface may not show; empty
// when there is none. File patterns of a file dialog's filter ("*.txt") are
// not words, nor is what a user types on quarlo-cli's command line: the
// program's name, option names ("--password-file") and the values and
// names a message quotes ('utf8', 'frobnicate').
inline QString foreignWord(const QString& s)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    static const QRegularExpression pattern(QStringLiteral("\\*\\.[A-Za-z0-9*]*"));
    static const QRegularExpression typed(
        QStringLiteral("quarlo-cli|(?<![A-Za-z0-9])--?[A-Za-z][A-Za-z0-9-]*|'[^'\\n]*'"));
    const QString text = QString(s).remove(pattern).remove(typed);
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (!keptWords().contains(w) && !(w.size() <= 3 && w.at(0) == 'F' && w.mid(1).toInt() > 0))
            return w;
    }
    return {};
}

// True when the text is in the other language than the file's.
inline bool inOtherLanguage(const QString& language, const QString& text)
{
    return language == QLatin1String("English") ? hasCyrillic(text) : !foreignWord(text).isEmpty();
}

}
