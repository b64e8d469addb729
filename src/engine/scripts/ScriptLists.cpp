/*
 * Keeps named lists of script files in one folder: each list is a text file named after the list,
 * and an INI index maps list names to those files. OpenFolder returns the folder ending in '/',
 * and the other functions take it as `folder` and prefix it to file names. ListPath and Register
 * build the same folder + name path, so the file a valid name is saved to is the one the index
 * records.
 */
#include "ScriptLists.h"
#include "session/SessionState.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include "db/DbError.h"
#include "session/Paths.h"
#include "text/CodePage.h"
#include "text/IniFile.h"
#include "text/FileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString kSection = QStringLiteral("List_Files");
}

namespace ScriptLists {

QString OpenFolder()
{
    QString folder = Paths::scriptListFolder();
    // Trailing separators are dropped so the directory check and mkdir see a plain path; exactly
    // one '/' is added back on return.
    while (folder.endsWith('/'))
        folder.chop(1);
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        throw DbError(FormatMsg(Msg(Msgs::CannotCreatePath), {folder}));
    return folder + '/';
}

QString IndexFile(const QString& folder) { return folder + QStringLiteral("ScriptLists.ini"); }

QStringList Names(const QString& folder)
{
    IniFile ini;
    ini.load(IndexFile(folder));
    QStringList names = ini.keys(kSection);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString StoredPath(const QString& folder, const QString& name)
{
    IniFile ini;
    ini.load(IndexFile(folder));
    return ini.value(kSection, name);
}

QString ListPath(const QString& folder, const QString& name)
{
    if (name.contains('/') || name.contains('\\') || name == QLatin1String(".") || name == QLatin1String(".."))
        throw DbError(FormatMsg(Msg(Msgs::InvalidListName), {name}));
    return folder + name;
}

void SaveList(const QString& path, const QStringList& files)
{
    // Written whole or not at all: a failed write keeps the old list.
    QByteArray bytes;
    for (const QString& file : files)
        bytes += CodePage::toCp1251(file) + "\r\n";
    SaveWholeFile(path, bytes);
}

QStringList LoadList(const QString& path)
{
    QStringList lines = CodePage::readLines(path);
    // Blank lines are dropped, so an empty entry that SaveList wrote does not come back.
    lines.removeAll(QString());
    return lines;
}

void Register(const QString& folder, const QString& name)
{
    IniFile ini;
    ini.load(IndexFile(folder));
    ini.setValue(kSection, name, folder + name);
    ini.save(IndexFile(folder));
}

}
