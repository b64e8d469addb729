/*
 * Works out the system's fixed folders from environment variables, falling back to the
 * executable's folder or the XDG locations, and maps drive-letter paths onto the root folder.
 * Every folder passes through withSlash, so callers append file names directly.
 */
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString withSlash(QString dir)
{
    // An empty path stays empty rather than becoming "/".
    if (dir.isEmpty())
        return dir;
    // cleanPath drops any trailing separator except on the root, so the check below adds exactly
    // one.
    dir = QDir::cleanPath(dir);
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

QString fromEnv(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

QString xdg(const char* var, const QString& fallbackUnderHome)
{
    QString base = fromEnv(var);
    if (base.isEmpty())
        base = QDir::homePath() + '/' + fallbackUnderHome;
    return base + "/quarlo";
}
}

namespace Paths {

QString programFolder()
{
    QString dir = fromEnv("QUARLO_HOME");
    if (dir.isEmpty()) {
        // Before the application object exists there is no executable path to ask, so the working
        // folder is used.
        if (QCoreApplication::instance())
            dir = QCoreApplication::applicationDirPath();
        else
            dir = QDir::currentPath();
    }
    return withSlash(QFileInfo(dir).absoluteFilePath());
}

QString rootFolder()
{
    QString dir = fromEnv("QUARLO_ROOT");
    if (dir.isEmpty())
        dir = xdg("XDG_DATA_HOME", ".local/share");
    return withSlash(QFileInfo(dir).absoluteFilePath());
}

QString configFolder()
{
    QString dir = fromEnv("QUARLO_CONFIG");
    if (dir.isEmpty())
        dir = xdg("XDG_CONFIG_HOME", ".config");
    return withSlash(QFileInfo(dir).absoluteFilePath());
}

QString mapWindowsPath(const QString& path)
{
    QString p = path;
    p.replace('\\', '/');
    // Example: "C:\TEMP" becomes "C:/TEMP", then "TEMP" once the drive and leading slashes go, and
    // finally <root>/TEMP.
    if (p.size() >= 2 && p.at(1) == ':' && p.at(0).isLetter()) {
        p = p.mid(2);
        while (p.startsWith('/'))
            p.remove(0, 1);
        return rootFolder() + p;
    }
    return p;
}

QString aliasFile() { return configFolder() + "aliases.ini"; }
QString logFile() { return mapWindowsPath("C:\\Quarlo.log"); }
QString tempFolder() { return mapWindowsPath("C:\\TEMP") + '/'; }
QString scriptListFolder() { return mapWindowsPath("c:\\Quarlo") + '/'; }
QString demoDatabase() { return rootFolder() + "demo.db"; }

bool ensureFolder(const QString& folder)
{
    return QDir().mkpath(folder);
}

}
