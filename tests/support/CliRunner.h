#pragma once
#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class TestEnv;

// Runs the built quarlo-cli as a child process of a test, with standard
// input closed (nothing can be typed), no password from the caller's
// environment and no ODBC data sources of the machine, so alias lists are the
// test's own.
struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray outBytes; // standard output as it came
};

QString CliProgram();
QProcessEnvironment CliEnvironment(const TestEnv& env, const QHash<QString, QString>& extraEnv = {});
CliResult RunCli(const TestEnv& env, const QStringList& args, const QHash<QString, QString>& extraEnv = {},
                 const QString& workingFolder = {});
// As RunCli, with the bytes given on standard input (a pipe).
CliResult RunCliWithInput(const TestEnv& env, const QStringList& args, const QByteArray& input,
                          const QHash<QString, QString>& extraEnv = {});
