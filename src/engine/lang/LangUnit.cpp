/*
 * Keeps the process's single language file in the session state and derives two things from it:
 * the font settings and the message table. It also finds the language files of the program folder
 * and keeps the chosen language in an INI settings file. StartLanguage and SwitchLanguage load the
 * file from its path, then call LoadGlobalFont and LoadMessageTable in that order, so
 * State().Messages follows the file just loaded. StartLanguage also resets capture mode and the
 * captured originals. FindLanguage and StartupLanguage build on AvailableLanguages. FormatMsg
 * fills the %s and %d places of a message in order.
 */
#include "LangUnit.h"
#include "lang/Messages.h"

#include "session/Paths.h"
#include "session/SessionState.h"
#include "text/Escapes.h"
#include "db/DbError.h"

#include <QDir>
#include <QSettings>

LangData& Lang()
{
    // The reference is into the session state, so the data is created only on the first call, and
    // later calls get the same object back.
    std::shared_ptr<LangData>& lang = State().Lang;
    if (!lang)
        lang = std::make_shared<LangData>();
    return *lang;
}

QString LanguageName(const QLocale& locale)
{
    const QLocale::Language language = locale.language();
    // The C locale and AnyLanguage name no real language, so they fall back to "English", just as
    // an empty name does below.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return QStringLiteral("English");
    const QString name = QLocale::languageToString(language).left(100);
    return name.isEmpty() ? QStringLiteral("English") : name;
}

QString LanguageFileName(const QString& languageName)
{
    return Paths::programFolder() + languageName + QStringLiteral(".lng");
}

QString FormsFolder()
{
    return Paths::programFolder() + QStringLiteral("Forms/");
}

void StartLanguage(const QString& languageName, bool captureMode)
{
    LangData& lang = Lang();
    lang.FileName = LanguageFileName(languageName);
    // Unlike SwitchLanguage, nothing is cleared before loading, because at start-up the file in
    // memory is still the default-constructed one.
    lang.File.load(lang.FileName);
    lang.CaptureMode = captureMode;
    lang.Originals.clear();
    lang.Loaded = true;
    // The font and the message table are both read from lang.File, so both calls must follow the
    // load.
    LoadGlobalFont();
    LoadMessageTable();
}

QStringList AvailableLanguages()
{
    QStringList names;
    const QDir folder(Paths::programFolder());
    // completeBaseName drops only the last suffix, so "pt.BR.lng" lists as "pt.BR".
    for (const QFileInfo& f : folder.entryInfoList({QStringLiteral("*.lng")}, QDir::Files | QDir::Readable, QDir::Name))
        names << f.completeBaseName();
    // The directory listing is already sorted by name, but this second sort ignores letter case,
    // so "english" and "German" keep alphabetical order.
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString FindLanguage(const QString& name)
{
    // The folder's own spelling is returned: " english " finds "English" when English.lng exists.
    for (const QString& language : AvailableLanguages())
        if (language.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return language;
    return {};
}

namespace {
QString settingsFile() { return Paths::configFolder() + QStringLiteral("settings.ini"); }
const QString kLanguageKey = QStringLiteral("Language/Name");
}

QString ChosenLanguage()
{
    // A missing key gives an empty QVariant, and so an empty string.
    return QSettings(settingsFile(), QSettings::IniFormat).value(kLanguageKey).toString();
}

void SaveLanguageChoice(const QString& languageName)
{
    // The folder is made before QSettings writes into it. On failure the folder path fills the
    // message's one %s place.
    if (!Paths::ensureFolder(Paths::configFolder()))
        throw DbError(FormatMsg(Msg(Msgs::CannotCreateFolder), {Paths::configFolder()}));
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(kLanguageKey, languageName);
    // sync writes now, so status() reports the outcome of this very write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw DbError(FormatMsg(Msg(Msgs::CannotWriteSettings), {settingsFile()}));
}

QString StartupLanguage()
{
    const QString chosen = FindLanguage(ChosenLanguage());
    // An empty or stale choice falls back to the system language's name, whether or not a file for
    // it exists.
    return chosen.isEmpty() ? LanguageName() : chosen;
}

void SwitchLanguage(const QString& languageName)
{
    LangData& lang = Lang();
    lang.FileName = LanguageFileName(languageName);
    // Cleared first, so nothing of the previous language's content stays in memory, whatever load
    // reads.
    lang.File.clear();
    lang.File.load(lang.FileName);
    lang.Loaded = true;
    LoadGlobalFont();
    LoadMessageTable();
}

void LoadGlobalFont()
{
    LangData& lang = Lang();
    const QString name = lang.File.value(QStringLiteral("Global"), QStringLiteral("Font.Name"));
    // Trimming comes before the "_" test, so " _ " also means no font. Any other value has its
    // escapes decoded, then is trimmed.
    lang.FontName = (name.trimmed() == QLatin1String("_")) ? QString() : Escapes::decode(name).trimmed();
    bool ok = false;
    // "204" gives 204. A missing value, a blank one or "abc" fails toInt and gives -1.
    const int charset = lang.File.value(QStringLiteral("Global"), QStringLiteral("Font.Charset")).trimmed().toInt(&ok);
    lang.FontCharset = ok ? charset : -1;
}

void LoadMessageTable()
{
    // Entries are placed by line order, not by the keys in the lines.
    State().Messages = BuildMessageTable(Lang().File.sectionLines(QStringLiteral("Strings")));
}

void SaveLanguageFile()
{
    const LangData& lang = Lang();
    lang.File.save(lang.FileName);
}

QString MessageFromLine(const QString& line)
{
    // The first five characters, as in "0012=", are skipped. Decoding happens before the "//"
    // search, so an escape that decodes to "//" also cuts the text.
    QString text = Escapes::decode(line.mid(5));
    const qsizetype comment = text.indexOf(QLatin1String("//"));
    // The trailing blanks are trimmed only when a comment was cut. Example: "0012=Hello  // note"
    // gives "Hello", while "0012=Hello  " keeps its two blanks.
    if (comment >= 0) {
        text.truncate(comment);
        qsizetype end = text.size();
        while (end > 0) {
            const QChar c = text.at(end - 1);
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                break;
            --end;
        }
        text.truncate(end);
    }
    return text;
}

QStringList BuildMessageTable(const QStringList& sectionLines)
{
    static const char* const titles[] = {"Message", "Attention!", "Error", "System Message", "Confirm"};
    QStringList table;
    for (const QString& line : sectionLines)
        table << MessageFromLine(line);
    // Only absent titles are filled in. A section of two lines gets "Error", "System Message" and
    // "Confirm" at positions 2 to 4.
    for (qsizetype i = table.size(); i < 5; ++i)
        table << QString::fromLatin1(titles[i]);
    // A section of 10 lines is padded from 10 to 68, for example "Missing message 10. Check the
    // "*.lng" file.". Lines past 68 are kept.
    for (qsizetype i = table.size(); i < MessageTableSize; ++i)
        table << QStringLiteral("Missing message %1. Check the \"*.lng\" file.").arg(i);
    return table;
}

QString FormatMsg(const QString& format, const QStringList& args)
{
    QString out;
    qsizetype next = 0;
    const qsizetype n = format.size();
    // Each %s or %d takes the next argument as it is, with no number formatting. Example: ("Cannot
    // write %s.", {"a.ini"}) gives "Cannot write a.ini.".
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        // A "%" at the very end, or one followed by any other letter, is copied unchanged by the
        // fall-through below.
        if (c == '%' && i + 1 < n) {
            const QChar k = format.at(i + 1);
            if (k == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (k == 's' || k == 'd') {
                // When the places outnumber the arguments, the extra places become nothing. Extra
                // arguments are ignored.
                if (next < args.size())
                    out += args.at(next);
                ++next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
