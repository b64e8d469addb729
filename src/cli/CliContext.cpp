/*
 * Holds the run's global options and its one connection. connect opens the connection, runs the
 * set-up and opens the session log; finish then commits it, or rolls it back with --no-commit, and
 * abandon rolls it back. absolutePath resolves against the folder captured at construction.
 */
#include "CliContext.h"

#include "db/Connection.h"
#include "db/DbSession.h"
#include "scripts/ScriptLog.h"
#include "session/ConnectionSetup.h"
#include "session/Paths.h"
#include "session/SessionState.h"

#include <QDir>

CliContext::CliContext(GlobalOptions options, QString startFolder)
    : options_(std::move(options)), startFolder_(std::move(startFolder))
{
}

CliContext::~CliContext() = default;

QString CliContext::absolutePath(const QString& fileName) const
{
    // An empty name stays empty instead of becoming the start folder itself.
    if (fileName.isEmpty())
        return fileName;
    return QDir::cleanPath(QDir(startFolder_).absoluteFilePath(fileName));
}

Connection& CliContext::connect(const QString& alias)
{
    // The windows pick the alias from a list; here it is typed, so take the
    // alias's own spelling: the initialization script is named after it.
    AliasDef def;
    const QString name = DbSession::instance().findAlias(alias, &def) ? def.name : alias;

    auto connection = std::make_unique<Connection>();
    connection->setDatabaseName(name);
    connection->setAliasName(name);
    connection->setIsolation(Connection::DirtyRead);
    if (!options_.user.isEmpty())
        connection->setLoginUser(options_.user);
    connection->open();
    // connection_ is replaced only after open returns, so an open that throws leaves any earlier
    // connection in place; ConnectionSetup then works on the stored one.
    connection_ = std::move(connection);

    ConnectionSetup(*connection_);
    State().LogFileName = Paths::logFile();
    OpenLog();
    return *connection_;
}

void CliContext::finish()
{
    if (!connection_ || !connection_->connected())
        return;
    if (options_.noCommit)
        connection_->rollback();
    else
        connection_->commit();
}

void CliContext::abandon()
{
    if (connection_ && connection_->connected())
        connection_->rollback();
}
