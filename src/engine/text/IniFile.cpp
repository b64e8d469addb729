/*
 * Keeps an INI file as an ordered list of sections, each an ordered list of parsed lines. setText,
 * which load uses after decoding the bytes, builds the lists. text() serializes them with CR LF
 * line ends, and save writes that text through SaveWholeFile. Every lookup goes through find, a
 * linear case-insensitive scan by section name. Writers go through findOrAdd, so a name occurs at
 * most once in sections_.
 */
#include "IniFile.h"

#include "CodePage.h"
#include "FileWrite.h"
#include "db/DbError.h"

#include <QFile>
#include <QSaveFile>

QString IniFile::Line::text() const
{
    return hasValue ? key + '=' + value : key;
}

IniFile::Line IniFile::parseLine(const QString& line)
{
    Line l;
    const QString trimmed = line.trimmed();
    // A comment is detected on the trimmed line and stored whole in key, with hasValue false, so
    // key and value lookups never match it.
    if (trimmed.startsWith(';')) {
        l.key = trimmed;
        l.comment = true;
        return l;
    }
    // Leading blanks are indentation; what follows the '=' is the value as
    // written, trailing blanks included (a message may need them).
    QString s = line;
    qsizetype start = 0;
    while (start < s.size() && s.at(start).isSpace())
        ++start;
    s = s.mid(start);
    const qsizetype eq = s.indexOf('=');
    if (eq < 0) {
        l.key = s.trimmed();
        return l;
    }
    l.key = s.left(eq).trimmed();
    // Splits at the first '=', so "  Name = a=b " gives key "Name" and value " a=b ", with the
    // blanks of the value kept.
    l.value = s.mid(eq + 1);
    l.hasValue = true;
    return l;
}

bool IniFile::load(const QString& fileName)
{
    // Clearing first means a failed open or read leaves the object empty rather than holding the
    // old contents.
    clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    setText(CodePage::decodeFileText(bytes));
    return true;
}

void IniFile::setText(const QString& text)
{
    clear();
    Section* current = nullptr;
    for (const QString& raw : CodePage::splitLines(text)) {
        const QString trimmed = raw.trimmed();
        if (trimmed.isEmpty())
            continue;
        // A repeated "[name]" returns the existing section, so its lines are appended to the first
        // occurrence.
        if (trimmed.startsWith('[') && trimmed.endsWith(']') && trimmed.size() >= 2) {
            current = &findOrAdd(trimmed.mid(1, trimmed.size() - 2));
            continue;
        }
        Line l = parseLine(raw);
        // Non-comment lines before any section have nowhere to go and are dropped.
        if (current)
            current->lines.append(l);
        else if (l.comment)
            preamble_ << l.key;
    }
}

QString IniFile::text() const
{
    QString out;
    for (const QString& c : preamble_)
        out += c + QLatin1String("\r\n");
    // A blank line separates sections, and separates the preamble from the first section; with no
    // preamble the file starts directly with the first section header.
    bool first = preamble_.isEmpty();
    for (const Section& s : sections_) {
        if (!first)
            out += QLatin1String("\r\n");
        first = false;
        out += '[' + s.name + QLatin1String("]\r\n");
        for (const Line& l : s.lines)
            out += l.text() + QLatin1String("\r\n");
    }
    return out;
}

void IniFile::save(const QString& fileName) const { SaveWholeFile(fileName, CodePage::encodeFileText(text())); }

void IniFile::clear()
{
    preamble_.clear();
    sections_.clear();
}

const IniFile::Section* IniFile::find(const QString& section) const
{
    for (const Section& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section* IniFile::find(const QString& section)
{
    for (Section& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section& IniFile::findOrAdd(const QString& section)
{
    if (Section* s = find(section))
        return *s;
    sections_.append(Section{section, {}});
    // The pointers and references that find and findOrAdd return point into sections_, so they are
    // valid only until the list grows or loses items. setText reassigns current on every header
    // for this reason.
    return sections_.last();
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section& s : sections_)
        out << s.name;
    return out;
}

bool IniFile::sectionExists(const QString& section) const
{
    return find(section) != nullptr;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const Line& l : s->lines)
            if (l.hasValue)
                out << l.key;
    return out;
}

QStringList IniFile::sectionLines(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const Line& l : s->lines)
            if (!l.comment)
                out << l.text();
    return out;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const Line& l : s->lines)
            if (l.hasValue && l.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = find(section))
        for (const Line& l : s->lines)
            if (l.hasValue && l.key.compare(key, Qt::CaseInsensitive) == 0)
                return l.value;
    return defaultValue;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    Section& s = findOrAdd(section);
    for (Line& l : s.lines) {
        if (l.hasValue && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            l.value = value;
            return;
        }
    }
    // A new key goes at the end of the section, after any comments already there.
    Line l;
    l.key = key;
    l.value = value;
    l.hasValue = true;
    s.lines.append(l);
}

void IniFile::removeKey(const QString& section, const QString& key)
{
    // Every matching line goes, not only the first, so value() finds nothing afterwards.
    if (Section* s = find(section))
        s->lines.removeIf([&key](const Line& l) {
            return l.hasValue && l.key.compare(key, Qt::CaseInsensitive) == 0;
        });
}

void IniFile::removeSection(const QString& section)
{
    sections_.removeIf([&section](const Section& s) {
        return s.name.compare(section, Qt::CaseInsensitive) == 0;
    });
}

void IniFile::setSectionLines(const QString& section, const QStringList& lines)
{
    Section& s = findOrAdd(section);
    s.lines.clear();
    // Blank entries are skipped, as setText skips blank lines. Comment entries become comment
    // lines, kept for writing.
    for (const QString& raw : lines)
        if (!raw.trimmed().isEmpty())
            s.lines.append(parseLine(raw));
}
