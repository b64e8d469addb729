#pragma once
#include "Alias.h"

#include <QStringList>

class Connection;

// The engine session "Default": the aliases it knows and the connections
// opened in it.
class DbSession {
public:
    static DbSession& instance();
    QString name() const { return QStringLiteral("Default"); }

    // Restarts the session: open connections are closed, aliases re-read.
    void close();
    void open();
    bool isOpen() const { return open_; }

    QStringList aliasNames();                 // unsorted
    bool findAlias(const QString& name, AliasDef* out);
    QString aliasDescription(const QString& name); // driver type, <= 31 chars
    QStringList tableNames(Connection& connection, bool system);
    Connection* firstDatabase();
    // Why the alias file could not be read; empty when it could.
    QString aliasFileError();

private:
    void ensureLoaded();
    bool open_ = true;
    bool loaded_ = false;
    QList<AliasDef> aliases_;
    QString aliasFileError_;
};
