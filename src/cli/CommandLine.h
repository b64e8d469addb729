#pragma once
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>

class CliContext;

// Options given before the command.
struct GlobalOptions {
    QString user;          // --user NAME
    QString passwordFile;  // --password-file FILE, as given
    bool noCommit = false; // --no-commit
    bool ask = false;      // --ask
    QString language;      // --language NAME
};

// What follows a command's name, checked against its description.
struct CommandArgs {
    QStringList values;              // the arguments, in order
    QSet<QString> flags;             // "--system"
    QHash<QString, QString> options; // "--name" -> value

    QString value(int index) const { return values.value(index); }
    bool flag(const QString& name) const { return flags.contains(name); }
    QString option(const QString& name, const QString& fallback = QString()) const
    {
        return options.value(name, fallback);
    }
};

// One command of quarlo-cli. Arguments are named in upper case; "[NAME]" is
// optional and a last "NAME..." takes one or more. Flags take no value,
// options one ("--name VALUE" or "--name=VALUE"); both are written with
// their leading dashes, options with the name of their value after a blank.
struct CommandDef {
    QString name;
    QStringList arguments;
    QStringList flags;
    QStringList options;
    QString summary;
    // Returns the exit status; a failure may also be raised as DbError.
    int (*run)(CliContext& context, const CommandArgs& args) = nullptr;
    // What COMMAND --help says of each argument, flag and option, by its
    // name as written above without the value ("ALIAS", "--table").
    QHash<QString, QString> help = {};
    // The options the command cannot do without, as its usage shows them
    // ("--out FILE"; "--table T|--query SQL" for one of the two): written
    // without brackets and marked as required.
    QStringList required = {};

    QString synopsis() const;
    // Whether the option (as described: "--out FILE") is one of required.
    bool isRequired(const QString& option) const;
};

// A usage error; its text is one line without the program name or the hint.
class UsageError : public std::exception {
public:
    explicit UsageError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return "usage error"; }

private:
    QString message_;
};

struct Invocation {
    enum Kind { Run, Help, Version };
    Kind kind = Run;
    GlobalOptions options;
    const CommandDef* command = nullptr; // with Help: the command asked about, if any
    CommandArgs args;
};

// Parses the arguments after the program name; raises UsageError.
Invocation parseCommandLine(const QStringList& arguments, const QList<CommandDef>& commands);

// The value of --language among the options before the command, the last
// one given; empty when there is none. It is read before the command line is
// parsed, so that the parser's own errors speak the language asked for.
QString languageOption(const QStringList& arguments);

// The one line a usage error prints on standard error, with the hint.
QString usageErrorLine(const QString& message);

// The text of --help, and of COMMAND --help, wrapped at 80 columns.
QString usageText(const QList<CommandDef>& commands);
QString commandUsageText(const CommandDef& command);

// The text in lines of at most width characters, broken at blanks; lines
// after the first are indented by indent blanks (the first as it is).
QString wrapText(const QString& text, int indent, int width = 80);
