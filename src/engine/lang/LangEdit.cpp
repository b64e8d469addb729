/*
 * Serves the translation editor's work on the language file. MergeSection builds the editor's view
 * of a section from its originals and current values, EditorLinesToSection turns edited lines back
 * into stored key=value lines, and SaveLanguageSection stores them in the in-memory file and on
 * disk through ReplaceSectionBytes, which rewrites only that section's bytes. SectionOriginals and
 * OverlaySource draw on a source language opened by OpenSourceLanguage, kept with the current file
 * in the shared LangData from Lang(). The editor settings live in their own ini file, apart from
 * any language.
 */
#include "LangEdit.h"

#include "LangUnit.h"

#include "db/DbError.h"
#include "session/Paths.h"
#include "text/CodePage.h"
#include "text/FileWrite.h"
#include "text/IniFile.h"
#include "lang/Messages.h"
#include "session/SessionState.h"
#include "lang/LangUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// A line split into a trimmed key and an untrimmed value.
struct KeyValue {
    QString key;
    QString value;
};

KeyValue splitLine(const QString& line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return {line.trimmed(), QString()};
    return {line.left(eq).trimmed(), line.mid(eq + 1)};
}

QString joinLine(const KeyValue& kv)
{
    return kv.key + '=' + kv.value;
}

// Where a ".Font.", ".View" or ".Hint" tag starts in a key; -1 when none.
qsizetype tagPosition(const QString& key)
{
    // Tags are tried in this order and the first one found wins, not the earliest in the key; "at
    // > 0" demands a component name before the tag, so "btOk.Font.Name" gives 4 while ".Hint"
    // alone gives -1.
    for (const char* tag : {".Font.", ".View", ".Hint"}) {
        const qsizetype at = key.indexOf(QLatin1String(tag), 0, Qt::CaseInsensitive);
        if (at > 0)
            return at;
    }
    return -1;
}

bool endsWithTag(const QString& key, const char* tag)
{
    return key.endsWith(QLatin1String(tag), Qt::CaseInsensitive);
}

// The dot check keeps "btOk2.Caption" from belonging to "btOk"; the size test comes first so at()
// stays in range.
bool belongsTo(const QString& key, const QString& component)
{
    return key.compare(component, Qt::CaseInsensitive) == 0
        || (key.size() > component.size() && key.at(component.size()) == '.'
            && key.startsWith(component, Qt::CaseInsensitive));
}

const QString SettingsSection = QStringLiteral("Software\\Tovel\\Lexmorph");

}

LangMerge MergeSection(const QStringList& originals, const QStringList& current, bool showAllHints)
{
    // Keys are matched lowercased throughout while the lines keep their own spelling for output.
    QList<KeyValue> o;
    QSet<QString> oKeys;
    for (const QString& line : originals) {
        KeyValue kv = splitLine(line);
        if (kv.key.isEmpty())
            continue;
        oKeys.insert(kv.key.toLower());
        o << kv;
    }
    QList<KeyValue> s;
    QHash<QString, QString> sValues;
    for (const QString& line : current) {
        KeyValue kv = splitLine(line);
        if (kv.key.isEmpty())
            continue;
        // For a repeated current key the first value wins; the last loop's oKeys check still
        // writes each key once.
        if (!sValues.contains(kv.key.toLower()))
            sValues.insert(kv.key.toLower(), kv.value);
        s << kv;
    }

    // Hints, views and fonts the translator added for a component go with
    // that component's lines.
    for (const KeyValue& kv : s) {
        const qsizetype tag = tagPosition(kv.key);
        if (tag < 0 || oKeys.contains(kv.key.toLower()))
            continue;
        const QString component = kv.key.left(tag);
        // With no line of the component the added key goes to the end.
        qsizetype at = o.size();
        // Searching backwards puts the key after the component's last line: originals
        // btOk.Caption, btOk.Hint, lbX.Caption with a current btOk.Font.Name insert it at 2,
        // before lbX.Caption.
        for (qsizetype i = o.size() - 1; i >= 0; --i) {
            if (belongsTo(o.at(i).key, component)) {
                at = i + 1;
                break;
            }
        }
        // The inserted line has an empty original, so a set current value shows as translated; an
        // empty one becomes a missing hint or a "> " line.
        o.insert(at, KeyValue{kv.key, QString()});
        oKeys.insert(kv.key.toLower());
    }
    // Each is prepended, so Font.Name ends up above Font.Charset when both are added.
    for (const QString key : {QStringLiteral("Font.Charset"), QStringLiteral("Font.Name")}) {
        if (sValues.contains(key.toLower()) && !oKeys.contains(key.toLower())) {
            o.prepend(KeyValue{key, QString()});
            oKeys.insert(key.toLower());
        }
    }

    LangMerge merge;
    for (const KeyValue& kv : o) {
        const auto found = sValues.constFind(kv.key.toLower());
        const QString value = found == sValues.constEnd() ? QString() : *found;
        // A current value equal to the original counts as not translated; a ".View" line counts as
        // translated even when empty.
        if (endsWithTag(kv.key, ".View") || (!value.isEmpty() && value != kv.value)) {
            merge.Lines << joinLine(KeyValue{kv.key, value});
            ++merge.Translated;
        } else if (endsWithTag(kv.key, ".Hint") && kv.value.isEmpty() && value.isEmpty()) {
            if (showAllHints) {
                merge.Lines << joinLine(KeyValue{kv.key, QString()});
                ++merge.MissingHints;
            }
        } else {
            // EditorLinesToSection strips this "> " marker again when the view is stored.
            merge.Lines << QStringLiteral("> ") + joinLine(kv);
            ++merge.NotTranslated;
        }
    }
    // Translations of components the originals do not show (a control the
    // window creates later, a key of a removed one) would be lost at the
    // next save if the view left them out.
    for (const KeyValue& kv : s) {
        // Empty current values are skipped so they add no blank lines.
        if (oKeys.contains(kv.key.toLower()) || kv.value.isEmpty())
            continue;
        oKeys.insert(kv.key.toLower());
        merge.Lines << joinLine(kv);
        ++merge.Translated;
    }
    return merge;
}

QString MergeStatistics(const LangMerge& merge, bool showAllHints)
{
    QStringList out;
    // The item count includes missing hints shown as empty lines.
    out << FormatMsg(Msg(Msgs::MergeItems), {QString::number(merge.Lines.size())});
    if (showAllHints)
        out << FormatMsg(Msg(Msgs::MergeMissingHints), {QString::number(merge.MissingHints)});
    out << FormatMsg(Msg(Msgs::MergeTranslated), {QString::number(merge.Translated)});
    out << FormatMsg(Msg(Msgs::MergeNotTranslated), {QString::number(merge.NotTranslated)});
    return out.join('\n');
}

QString HintPrefixWarning()
{
    return Msg(Msgs::HintPrefixWarning);
}

QStringList EditorLinesToSection(const QStringList& editorLines, bool* prefixWarning)
{
    if (prefixWarning)
        *prefixWarning = false;
    QStringList out;
    for (const QString& line : editorLines) {
        const qsizetype eq = line.indexOf('=');
        QString key = eq < 0 ? line : line.left(eq);
        QString value = eq < 0 ? QString() : line.mid(eq + 1);
        qsizetype start = 0;
        // Blanks, tabs and '>' are stripped from the key only; the value keeps its blanks.
        while (start < key.size() && (key.at(start) == ' ' || key.at(start) == '\t' || key.at(start) == '>'))
            ++start;
        key = key.mid(start).trimmed();
        // An emptied Font.Name is kept as "_", since the next check drops lines with empty values.
        if (key.compare(QLatin1String("Font.Name"), Qt::CaseInsensitive) == 0 && value.isEmpty())
            value = QStringLiteral("_");
        if (key.isEmpty() || value.isEmpty())
            continue;
        if (prefixWarning && !endsWithTag(key, ".Hint")
            && (value.startsWith(QLatin1String("~+")) || value.startsWith(QLatin1String("~-"))
                || value.startsWith(QLatin1String("~~"))))
            *prefixWarning = true;
        out << key + '=' + value;
    }
    return out;
}

QByteArray ReplaceSectionBytes(const QByteArray& fileBytes, const QString& section, const QStringList& lines)
{
    // A BOM settles UTF-8; otherwise the content decides, else Windows-1251 is used.
    const bool bom = fileBytes.startsWith("\xEF\xBB\xBF");
    bool utf8 = bom || CodePage::isUtf8WithNonAscii(fileBytes);
    QByteArray eol = "\r\n";
    // CRLF wins if it occurs anywhere, then LF, then CR; a file with no line end at all gets CRLF.
    if (!fileBytes.contains("\r\n")) {
        if (fileBytes.contains('\n'))
            eol = "\n";
        else if (fileBytes.contains('\r'))
            eol = "\r";
    }

    // The file's lines, each with its own line end, as they stand.
    struct RawLine {
        QByteArray bytes;   // with the line end
        QString text;       // decoded, without the line end
        bool header = false;
        bool target = false;
    };
    QList<RawLine> raw;
    {
        const qsizetype n = fileBytes.size();
        // The BOM becomes a line of its own with empty text, so it is copied first and never taken
        // for a header.
        qsizetype start = bom ? 3 : 0;
        if (bom)
            raw << RawLine{fileBytes.left(3), QString(), false, false};
        for (qsizetype i = start; i < n; ++i) {
            const char c = fileBytes.at(i);
            if (c != '\r' && c != '\n')
                continue;
            // CRLF is one line end, a lone CR or LF each ends a line; setting i to end - 1 lets
            // the loop's increment resume at start.
            const qsizetype end = (c == '\r' && i + 1 < n && fileBytes.at(i + 1) == '\n') ? i + 2 : i + 1;
            RawLine l;
            l.bytes = fileBytes.mid(start, end - start);
            l.text = utf8 ? QString::fromUtf8(fileBytes.mid(start, i - start))
                          : CodePage::fromCp1251(fileBytes.mid(start, i - start));
            raw << l;
            start = end;
            i = end - 1;
        }
        // A last line without a line end.
        if (start < n) {
            RawLine l;
            l.bytes = fileBytes.mid(start);
            l.text = utf8 ? QString::fromUtf8(l.bytes) : CodePage::fromCp1251(l.bytes);
            raw << l;
        }
    }
    for (RawLine& l : raw) {
        const QString t = l.text.trimmed();
        // Any line that trims to text in brackets is a header; only the name comparison ignores
        // case.
        if (t.size() >= 2 && t.startsWith('[') && t.endsWith(']')) {
            l.header = true;
            l.target = t.mid(1, t.size() - 2).compare(section, Qt::CaseInsensitive) == 0;
        }
    }

    QString newText;
    for (const QString& line : lines)
        newText += line + '\n';
    // Text that changes on a round trip through Windows-1251 holds characters it cannot store.
    if (!utf8 && CodePage::fromCp1251(CodePage::toCp1251(newText)) != newText) {
        // The new lines need more than Windows-1251 holds: the whole file
        // becomes UTF-8, so nothing typed is lost.
        utf8 = true;
        for (RawLine& l : raw) {
            if (l.bytes.isEmpty())
                continue;
            // The old text's bytes are as long as its Windows-1251 encoding, so what follows them
            // is the line end, kept as it was; no BOM is added.
            const qsizetype textBytes = CodePage::toCp1251(l.text).size();
            l.bytes = l.text.toUtf8() + l.bytes.mid(textBytes);
        }
    }
    auto encode = [utf8](const QString& text) { return utf8 ? text.toUtf8() : CodePage::toCp1251(text); };
    QByteArray block;
    for (const QString& line : lines)
        block += encode(line) + eol;

    QByteArray out;
    bool placed = false;
    // Lines outside the target section are copied as they stand; at a target header the loop jumps
    // to the next header.
    for (qsizetype i = 0; i < raw.size();) {
        if (!raw.at(i).header || !raw.at(i).target) {
            out += raw.at(i).bytes;
            ++i;
            continue;
        }
        // The section's range: its header up to the next header.
        qsizetype end = i + 1;
        while (end < raw.size() && !raw.at(end).header)
            ++end;
        // Blank lines at its end separate it from the next section.
        qsizetype body = end;
        // Trailing blanks are copied after the new block: header, a=1, b=2, blank, next header
        // give end 4 and body 3, so header, block and the blank line follow each other.
        while (body > i + 1 && raw.at(body - 1).text.trimmed().isEmpty())
            --body;
        // A repeated section keeps only its trailing blank lines; its header and body go, the new
        // lines having been written at the first one.
        if (!placed) {
            QByteArray header = raw.at(i).bytes;
            // A header on the file's last line without a line end.
            if (!header.endsWith('\n') && !header.endsWith('\r'))
                header += eol;
            out += header + block;
            placed = true;
        }
        for (qsizetype k = body; k < end; ++k)
            out += raw.at(k).bytes;
        i = end;
    }
    // A missing section is appended, after a blank line when the file's last line has text.
    if (!placed) {
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
            out += eol;
        if (!out.isEmpty() && !raw.isEmpty() && !raw.last().text.trimmed().isEmpty())
            out += eol;
        out += encode('[' + section + ']') + eol + block;
    }
    return out;
}

void SaveLanguageSection(const QString& section, const QStringList& lines)
{
    LangData& lang = Lang();
    // Memory is updated first, so it keeps the new lines even when the disk write throws.
    lang.File.setSectionLines(section, lines);
    QFile f(lang.FileName);
    QByteArray bytes;
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(FormatMsg(Msg(Msgs::CannotOpenFile), {lang.FileName, f.errorString()}));
        const QByteArray old = f.readAll();
        if (f.error() != QFileDevice::NoError)
            throw DbError(FormatMsg(Msg(Msgs::CannotReadFile), {lang.FileName, f.errorString()}));
        f.close();
        bytes = ReplaceSectionBytes(old, section, lines);
    } else {
        // Without a file on disk the whole in-memory text is written.
        bytes = CodePage::encodeFileText(lang.File.text());
    }
    SaveWholeFile(lang.FileName, bytes);
}

QStringList SectionOriginals(const QString& section)
{
    const LangData& lang = Lang();
    // The source counts only while one is open and it has the section.
    if (!lang.SourceFileName.isEmpty() && lang.Source.sectionExists(section))
        return lang.Source.sectionLines(section);
    return lang.File.sectionLines(section);
}

QStringList OverlaySource(const QStringList& collected, const QString& section)
{
    const LangData& lang = Lang();
    if (lang.SourceFileName.isEmpty() || !lang.Source.sectionExists(section))
        return collected;
    QStringList out;
    for (const QString& line : collected) {
        const KeyValue kv = splitLine(line);
        // Keys the source has take its value; other lines pass unchanged.
        out << (lang.Source.valueExists(section, kv.key) ? kv.key + '=' + lang.Source.value(section, kv.key)
                                                         : line);
    }
    return out;
}

void OpenSourceLanguage(const QString& fileName)
{
    LangData& lang = Lang();
    lang.Source.clear();
    lang.SourceFileName = fileName;
    // Cleared first, so nothing of a previous source remains.
    lang.Source.load(Paths::programFolder() + fileName);
}

void CloseSourceLanguage()
{
    LangData& lang = Lang();
    lang.Source.clear();
    lang.SourceFileName.clear();
}

QStringList OtherLanguageFiles()
{
    const QString current = QFileInfo(Lang().FileName).fileName();
    QStringList out;
    // Sorted by name; the current file is left out whatever its case.
    const QStringList files = QDir(Paths::programFolder()).entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        if (f.compare(current, Qt::CaseInsensitive) != 0)
            out << f;
    return out;
}

QString LangEditorSettingsFile()
{
    return Paths::configFolder() + QStringLiteral("Lexmorph.ini");
}

LangEditorSettings ReadLangEditorSettings()
{
    IniFile ini;
    ini.load(LangEditorSettingsFile());
    LangEditorSettings s;
    s.LangSourceFile = ini.value(SettingsSection, QStringLiteral("LangSourceFile")).trimmed();
    s.View = ini.value(SettingsSection, QStringLiteral("LangForm.View")).trimmed();
    // Only "1" turns hints on; anything else, a missing key too, is false.
    s.ShowAllHints = ini.value(SettingsSection, QStringLiteral("cbShowAllHints")).trimmed() == QLatin1String("1");
    return s;
}

void WriteLangEditorSettings(const LangEditorSettings& settings)
{
    IniFile ini;
    // Loaded first so that other keys of the file survive the save.
    ini.load(LangEditorSettingsFile());
    ini.setValue(SettingsSection, QStringLiteral("LangSourceFile"), settings.LangSourceFile);
    ini.setValue(SettingsSection, QStringLiteral("LangForm.View"), settings.View);
    ini.setValue(SettingsSection, QStringLiteral("cbShowAllHints"),
                 settings.ShowAllHints ? QStringLiteral("1") : QStringLiteral("0"));
    // Only DbError is caught; other exceptions still propagate.
    try {
        Paths::ensureFolder(Paths::configFolder());
        ini.save(LangEditorSettingsFile());
    } catch (const DbError&) {
        // The settings are a comfort; the editor works without them.
    }
}
