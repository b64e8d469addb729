#include "EdPersistent.h"

#include "db/DbError.h"
#include "session/Paths.h"
#include "text/CodePage.h"
#include "text/FileWrite.h"

#include <QFileInfo>
#include <QSaveFile>

TEdPersistent::TEdPersistent() : TEdPersistent(Paths::programFolder() + QStringLiteral("EdData.dat")) {}

TEdPersistent::TEdPersistent(const QString& fileName) : fileName_(fileName) { load(); }

void TEdPersistent::load()
{
    if (!QFileInfo::exists(fileName_)) {
        // A missing file is created at once; a folder we cannot write to
        // costs only the history of this run.
        Save();
        return;
    }
    try {
        lines_ = CodePage::readLines(fileName_);
    } catch (const DbError&) {
        writable_ = false;
    }
}

int TEdPersistent::headerIndex(const QString& name) const
{
    const QString header = QLatin1Char('[') + name + QLatin1Char(']');
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (lines_.at(i).compare(header, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QStringList TEdPersistent::ReadSection(const QString& name, int limit)
{
    section_.clear();
    const int header = headerIndex(name);
    if (header >= 0)
        for (qsizetype i = header + 1; i < lines_.size() && section_.size() < limit; ++i) {
            if (lines_.at(i).isEmpty())
                break;
            section_ << lines_.at(i);
        }
    return section_;
}

void TEdPersistent::WriteSection(const QString& name, const QStringList& strings, int limit)
{
    // Every copy of the section goes: one left in front of the new one
    // would be the one the next window reads.
    for (int header = headerIndex(name); header >= 0; header = headerIndex(name)) {
        while (header < lines_.size() && !lines_.at(header).isEmpty())
            lines_.removeAt(header);
        while (header < lines_.size() && lines_.at(header).isEmpty())
            lines_.removeAt(header);
    }
    // The section goes to the end, one empty line after whatever stands
    // there, so the section before it does not run on into its header.
    if (!lines_.isEmpty() && !lines_.last().isEmpty())
        lines_ << QString();
    lines_ << QLatin1Char('[') + name + QLatin1Char(']');
    // An entry is one line: a text holding a line end (a search for a
    // selection of several lines) cannot be stored and is left out.
    for (qsizetype i = 0; i < strings.size() && i < limit; ++i) {
        const QString& s = strings.at(i);
        if (!s.isEmpty() && !s.contains(u'\r') && !s.contains(u'\n'))
            lines_ << s;
    }
    lines_ << QString();
    while (!lines_.isEmpty() && lines_.first().isEmpty())
        lines_.removeFirst();
    Save();
}

bool TEdPersistent::Save() const
{
    if (!writable_)
        return false;
    QString text;
    for (const QString& line : lines_)
        text += line + QStringLiteral("\r\n");
    try {
        SaveWholeFile(fileName_, CodePage::encodeFileText(text));
    } catch (const DbError&) {
        return false;
    }
    return true;
}
