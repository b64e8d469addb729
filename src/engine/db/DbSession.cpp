/*
 * Keeps the session's alias list, read from the alias file on first use and again after close,
 * together with a process-wide list of connections from which firstDatabase picks.
 */
#include "DbSession.h"

#include "Connection.h"
#include "Dialect.h"

QList<Connection*>& connectionRegistry()
{
    // A function-local static, built on the first call and shared by every caller.
    static QList<Connection*> registry;
    return registry;
}

DbSession& DbSession::instance()
{
    static DbSession session;
    return session;
}

// Restarting the session re-reads the alias configuration. Open connections
// stay open: closing them would silently roll back their uncommitted work
// and pull the data from under every open window.
void DbSession::close()
{
    // Only the alias cache is dropped here; the next alias query reloads it.
    open_ = false;
    loaded_ = false;
    aliases_.clear();
    aliasFileError_.clear();
}

void DbSession::open() { open_ = true; }

void DbSession::ensureLoaded()
{
    if (!loaded_) {
        // The error is cleared before each load, so a message from an earlier failed read does not
        // outlive a successful one.
        aliasFileError_.clear();
        aliases_ = Aliases::load(&aliasFileError_);
        loaded_ = true;
    }
}

QStringList DbSession::aliasNames()
{
    ensureLoaded();
    QStringList out;
    for (const AliasDef& a : aliases_)
        out << a.name;
    return out;
}

bool DbSession::findAlias(const QString& name, AliasDef* out)
{
    ensureLoaded();
    for (const AliasDef& a : aliases_) {
        if (a.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (out)
                *out = a;
            return true;
        }
    }
    return false;
}

QString DbSession::aliasDescription(const QString& name)
{
    AliasDef a;
    // An unknown alias gives an empty string; a known one gives its description cut to 31
    // characters.
    return findAlias(name, &a) ? a.description.left(31) : QString();
}

QStringList DbSession::tableNames(Connection& connection, bool system)
{
    if (!connection.connected())
        connection.open();
    return connection.dialect().tableNames(connection.db(), system);
}

QString DbSession::aliasFileError()
{
    ensureLoaded();
    return aliasFileError_;
}

Connection* DbSession::firstDatabase()
{
    const QList<Connection*>& all = connectionRegistry();
    for (Connection* c : all)
        if (c->connected())
            return c;
    // The first connected entry in registry order is preferred; failing that, the first registered
    // one, or nullptr when there are none.
    return all.isEmpty() ? nullptr : all.first();
}
