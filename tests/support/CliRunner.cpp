/*
 * Starts the built command-line program as a child process and returns its exit code and output.
 * The child's environment drops the caller's password and points ODBC at the test's config folder.
 * runWith feeds it optional standard input, waits within time limits and gathers the output.
 * RunCli and RunCliWithInput both go through runWith and differ only in the input given and the
 * working folder.
 */
#include "CliRunner.h"

#include "TestEnv.h"

#include <QProcess>

// The folder comes from the build-time macro QUARLO_BIN_DIR.
QString CliProgram() { return QStringLiteral(QUARLO_BIN_DIR "/quarlo-cli"); }

QProcessEnvironment CliEnvironment(const TestEnv& env, const QHash<QString, QString>& extraEnv)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove("QUARLO_PASSWORD");
    e.insert("ODBCSYSINI", env.config());
    e.insert("ODBCINI", env.config() + "odbc.ini");
    // extraEnv goes in last, so its values override the ones set above, the ODBC paths included.
    for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
        e.insert(it.key(), it.value());
    return e;
}

namespace {
CliResult runWith(const TestEnv& env, const QStringList& args, const QHash<QString, QString>& extraEnv,
                  const QString& workingFolder, const QByteArray* input)
{
    QProcess p;
    p.setProcessEnvironment(CliEnvironment(env, extraEnv));
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(CliProgram(), args);
    CliResult r;
    // If the program has not started within 10 seconds, err says why and exitCode stays -1.
    if (!p.waitForStarted(10000)) {
        r.err = "cannot start " + CliProgram() + ": " + p.errorString();
        return r;
    }
    if (input)
        p.write(*input);
    // Standard input is always closed after any input is written, so the child reads end of file
    // instead of waiting for typing.
    p.closeWriteChannel();
    // After 60 seconds the child is killed and reaped, and the result carries only this error
    // text.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = "quarlo-cli did not finish (waiting for input?)";
        return r;
    }
    // A crash gives -1 rather than an exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.outBytes = p.readAllStandardOutput();
    r.out = QString::fromUtf8(r.outBytes);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
}

CliResult RunCli(const TestEnv& env, const QStringList& args, const QHash<QString, QString>& extraEnv,
                 const QString& workingFolder)
{
    // With nullptr nothing is written before standard input is closed.
    return runWith(env, args, extraEnv, workingFolder, nullptr);
}

CliResult RunCliWithInput(const TestEnv& env, const QStringList& args, const QByteArray& input,
                          const QHash<QString, QString>& extraEnv)
{
    // With no working folder given, the child starts in the test's own current directory.
    return runWith(env, args, extraEnv, {}, &input);
}
