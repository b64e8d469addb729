/*
 * Keeps per-dialog lists of recently chosen files in an INI file, one section per kind with keys
 * File1 to File10. add reads the current list through list, rebuilds it with the new files in
 * front and rewrites the whole section.
 */
#include "RecentFiles.h"

#include "Paths.h"
#include "Prompter.h"
#include "db/DbError.h"
#include "text/IniFile.h"

#include <QFileInfo>

namespace RecentFiles {

namespace {
QString storeFile() { return Paths::configFolder() + QStringLiteral("recent.ini"); }
// Keys count from 1: index 0 is File1.
QString key(int i) { return QStringLiteral("File%1").arg(i + 1); }
}

QString kindOf(const FileDialogRequest& request)
{
    // "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" -> "*.txt|*.*": the
    // patterns say what the dialog is for, the descriptions may be
    // translated.
    const QStringList parts = request.filter.split(u'|');
    QStringList patterns;
    for (qsizetype i = 1; i < parts.size(); i += 2)
        patterns << parts.at(i).trimmed();
    QString kind = patterns.isEmpty() ? QStringLiteral("*") : patterns.join(u'|');
    kind.remove(u'[').remove(u']').remove(u'\r').remove(u'\n');
    if (request.save)
        kind.prepend(QStringLiteral("save:"));
    return kind;
}

QStringList list(const QString& kind)
{
    IniFile ini;
    ini.load(storeFile());
    QStringList out;
    for (int i = 0; i < Max; ++i) {
        const QString f = ini.value(kind, key(i));
        // Empty or missing keys are skipped, so gaps in the file close up in the result.
        if (!f.isEmpty())
            out << f;
    }
    return out;
}

void add(const QString& kind, const QStringList& files)
{
    if (files.isEmpty())
        return;
    QStringList fresh;
    for (const QString& f : files)
        if (!f.isEmpty() && !fresh.contains(f))
            fresh << QFileInfo(f).absoluteFilePath();
    // Example: stored a, b, c and added b gives b, a, c.
    for (const QString& f : list(kind))
        if (!fresh.contains(f))
            fresh << f;
    IniFile ini;
    ini.load(storeFile());
    // The section is cleared first so entries beyond Max from an earlier save do not survive.
    ini.removeSection(kind);
    for (int i = 0; i < fresh.size() && i < Max; ++i)
        ini.setValue(kind, key(i), fresh.at(i));
    try {
        // When the folder cannot be made, nothing is written and no error is shown.
        if (Paths::ensureFolder(Paths::configFolder()))
            ini.save(storeFile());
    } catch (const DbError&) {
        // The choice stands; only the list is not kept.
    }
}

}
