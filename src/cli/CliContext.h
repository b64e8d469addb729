#pragma once
#include "CommandLine.h"

#include <QString>
#include <memory>

class Connection;

// What a command works with: the global options and the one connection of
// the run, opened the way the main window opens TargetDatabase.
class CliContext {
public:
    // startFolder: the working folder at start; the connection set-up
    // changes into the TEMP folder, so file arguments are resolved first.
    CliContext(GlobalOptions options, QString startFolder);
    ~CliContext();
    CliContext(const CliContext&) = delete;
    CliContext& operator=(const CliContext&) = delete;

    const GlobalOptions& options() const { return options_; }

    // A file name from the command line, made absolute against the start folder.
    QString absolutePath(const QString& fileName) const;

    // Connects the alias (database name = alias name, dirty read, --user),
    // runs the connection set-up and opens the session log without deleting
    // it, so the run appends its header. Raises DbError when the connect fails.
    Connection& connect(const QString& alias);
    Connection* connection() const { return connection_.get(); }

    // End of the job: commits what it did, or rolls back with --no-commit.
    // Raises DbError when the server refuses.
    void finish();
    // The job was interrupted (Ctrl+C): whatever it left is rolled back.
    void abandon();

private:
    GlobalOptions options_;
    QString startFolder_;
    std::unique_ptr<Connection> connection_;
};
