/*
 * Turns the argument list into an Invocation and builds the help texts. parseCommandLine reads
 * global options up to the command name and looks the name up in the CommandDef list.
 * parseCommandArgs then sorts the remaining tokens into values, flags and options by that
 * definition and checks the argument count. Every problem is raised as UsageError. The help side
 * lays out each CommandDef through synopsis and wrapText.
 */
#include "CommandLine.h"

#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// "--name", "--name=value", "-x": anything else, a statement text that
// begins with "-- " included, is an argument.
bool looksLikeOption(const QString& token)
{
    // Built once. "--out=a.txt" and "-x" match; "--", "-", "-5" and "-- select" do not, since a
    // letter must follow the dashes.
    static const QRegularExpression option(QStringLiteral("^--?[A-Za-z][A-Za-z0-9-]*(=.*)?$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    return option.match(token).hasMatch();
}

QString optionName(const QString& token) { return token.section(QLatin1Char('='), 0, 0); }

bool hasInlineValue(const QString& token) { return token.contains(QLatin1Char('=')); }

// The value of an option: after "=", or the next token.
QString takeValue(const QStringList& tokens, qsizetype& i)
{
    const QString& token = tokens.at(i);
    // Only the first "=" splits: "--out=a=b" yields "a=b", and "--out=" yields an empty value that
    // callers must refuse themselves.
    if (hasInlineValue(token))
        return token.section(QLatin1Char('='), 1);
    if (i + 1 >= tokens.size())
        throw UsageError(FormatMsg(Msg(Msgs::CliNeedsValue), {token}));
    // The next token is taken whatever it looks like, so "--where --help" gives --where the text
    // "--help".
    return tokens.at(++i);
}

const CommandDef* findCommand(const QList<CommandDef>& commands, const QString& name)
{
    for (const CommandDef& c : commands)
        if (c.name == name)
            return &c;
    return nullptr;
}

// The key of a described option is its first word: "--out FILE" gives "--out".
QString optionKey(const QString& described) { return described.section(QLatin1Char(' '), 0, 0); }

// Required arguments are those not in brackets, and they must be listed first, since the first
// missing one is read at index values.size(). With {"ALIAS", "[SQL]"}, no values reports ALIAS
// missing and three values report the third as extra; a trailing "..." lifts the upper limit.
void checkArgumentCount(const CommandDef& command, const QStringList& values)
{
    qsizetype required = 0;
    bool unbounded = false;
    for (const QString& a : command.arguments) {
        if (!a.startsWith(QLatin1Char('[')))
            ++required;
        if (a.endsWith(QLatin1String("...")) || a.endsWith(QLatin1String("...]")))
            unbounded = true;
    }
    if (values.size() < required) {
        // Dropping "..." reports a missing "FILE..." as "FILE".
        QString missing = command.arguments.at(values.size());
        missing.remove(QLatin1String("..."));
        throw UsageError(FormatMsg(Msg(Msgs::CliMissingArgument), {missing, command.name}));
    }
    if (!unbounded && values.size() > command.arguments.size())
        throw UsageError(
            FormatMsg(Msg(Msgs::CliTooManyArguments), {command.name, values.at(command.arguments.size())}));
}

// Options and values may be mixed in any order. After a bare "--" every token is a value, so a
// text starting with "-" can be passed. A --help or -h before it ends parsing as Help without the
// argument count check.
void parseCommandArgs(const QStringList& tokens, qsizetype i, Invocation& inv)
{
    const CommandDef& command = *inv.command;
    bool endOfOptions = false;
    for (; i < tokens.size(); ++i) {
        const QString& token = tokens.at(i);
        if (!endOfOptions && token == QLatin1String("--")) {
            endOfOptions = true;
            continue;
        }
        if (endOfOptions || !looksLikeOption(token)) {
            inv.args.values << token;
            continue;
        }
        const QString name = optionName(token);
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            inv.kind = Invocation::Help;
            return;
        }
        if (command.flags.contains(name)) {
            // "--bail=yes" is refused rather than read as the flag.
            if (hasInlineValue(token))
                throw UsageError(FormatMsg(Msg(Msgs::CliTakesNoValue), {name}));
            inv.args.flags.insert(name);
            continue;
        }
        bool known = false;
        for (const QString& described : command.options) {
            if (optionKey(described) == name) {
                inv.args.options.insert(name, takeValue(tokens, i));
                known = true;
                break;
            }
        }
        if (!known)
            throw UsageError(FormatMsg(Msg(Msgs::CliUnknownCommandOption), {name, command.name}));
    }
    checkArgumentCount(command, inv.args.values);
}

}

// An entry of required may list alternatives split by "|", trimmed, so both parts of "--table T |
// --query SQL" count as required. The option is compared in its full described form.
bool CommandDef::isRequired(const QString& option) const
{
    for (const QString& r : required)
        for (const QString& alternative : r.split(QLatin1Char('|')))
            if (alternative.trimmed() == option)
                return true;
    return false;
}

// Gives name, arguments, required entries (alternatives in parentheses joined by " | "), then
// flags and optional options in brackets, e.g. "NAME ALIAS (--table T | --query SQL) [--fixed]
// [--out FILE]".
QString CommandDef::synopsis() const
{
    QStringList parts{name};
    parts += arguments;
    for (const QString& r : required)
        parts << (r.contains(QLatin1Char('|')) ? QLatin1Char('(') + r.split(QLatin1Char('|')).join(QLatin1String(" | "))
                                                    + QLatin1Char(')')
                                              : r);
    for (const QString& f : flags)
        parts << QLatin1Char('[') + f + QLatin1Char(']');
    for (const QString& o : options)
        if (!isRequired(o))
            parts << QLatin1Char('[') + o + QLatin1Char(']');
    return parts.join(QLatin1Char(' '));
}

// Leading blanks stay on the first line only; later lines start with indent blanks. Words are
// first merged into unbreakable units, so a line passes width only when a single unit is longer.
QString wrapText(const QString& text, int indent, int width)
{
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead) == QLatin1Char(' '))
        ++lead;
    // A bracketed group ("[--out FILE]", "(--table T | --query SQL)") is
    // kept on one line.
    QStringList words;
    int depth = 0;
    // depth counts open brackets and parentheses, and while it is above zero words join the last
    // unit: "[--out" opens a level, "FILE]" joins and closes it. Clamping at zero keeps a stray
    // ")" from cancelling a later group.
    for (const QString& w : text.mid(lead).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // An option stays with the name of its value ("--out FILE").
        const bool valueOfOption = !words.isEmpty() && words.last().startsWith(QLatin1String("--"))
                                   && !words.last().contains(QLatin1Char(' ')) && w.at(0).isUpper();
        // A capitalised word after a lone "--" option joins it, so "--out FILE" never splits; the
        // no-blank test stops a third word joining.
        if (depth > 0 || valueOfOption)
            words.last() += QLatin1Char(' ') + w;
        else
            words << w;
        depth += int(w.count(QLatin1Char('[')) + w.count(QLatin1Char('('))) - int(w.count(QLatin1Char(']')) + w.count(QLatin1Char(')')));
        depth = qMax(depth, 0);
    }
    // A group longer than a whole line (a translated remark in parentheses)
    // is broken at its blanks like the rest of the text.
    const qsizetype room = width - qMax<qsizetype>(indent, lead);
    // A unit with blanks longer than room splits back into words in place, and i skips past the
    // inserted parts.
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words.at(i).size() > room && words.at(i).contains(QLatin1Char(' '))) {
            const QStringList parts = words.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            words.removeAt(i);
            for (qsizetype k = 0; k < parts.size(); ++k)
                words.insert(i + k, parts.at(k));
            i += parts.size() - 1;
        }
    }
    QString out;
    QString line = text.left(lead);
    qsizetype lineStart = line.size();
    const QString margin(indent, QLatin1Char(' '));
    for (const QString& word : words) {
        // A word goes onto a still-empty line even if too long; otherwise the line breaks when "
        // word" would pass width, e.g. 76 + 1 + 5 = 82 against 80.
        if (line.size() > lineStart && line.size() + 1 + word.size() > width) {
            out += line + QLatin1Char('\n');
            line = margin;
            lineStart = line.size();
        } else if (line.size() > lineStart) {
            line += QLatin1Char(' ');
        }
        line += word;
    }
    return out + line;
}

// Global options count only before the command name, which is the first token not looking like an
// option. --help or --version there returns at once with no command set.
Invocation parseCommandLine(const QStringList& tokens, const QList<CommandDef>& commands)
{
    Invocation inv;
    qsizetype i = 0;
    for (; i < tokens.size() && looksLikeOption(tokens.at(i)); ++i) {
        const QString& token = tokens.at(i);
        const QString name = optionName(token);
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            inv.kind = Invocation::Help;
            return inv;
        }
        if (name == QLatin1String("--version")) {
            inv.kind = Invocation::Version;
            return inv;
        }
        if (name == QLatin1String("--user")) {
            inv.options.user = takeValue(tokens, i);
        } else if (name == QLatin1String("--password-file")) {
            inv.options.passwordFile = takeValue(tokens, i);
            if (inv.options.passwordFile.isEmpty())
                throw UsageError(FormatMsg(Msg(Msgs::CliNeedsFileName), {name}));
        } else if (name == QLatin1String("--language")) {
            inv.options.language = takeValue(tokens, i);
            if (inv.options.language.trimmed().isEmpty())
                throw UsageError(FormatMsg(Msg(Msgs::CliNeedsLanguageName), {name}));
        } else if (name == QLatin1String("--no-commit") && !hasInlineValue(token)) {
            inv.options.noCommit = true;
        } else if (name == QLatin1String("--ask") && !hasInlineValue(token)) {
            inv.options.ask = true;
        } else if (name == QLatin1String("--password") || name == QLatin1String("-p")) {
            // Command lines show up in process lists and shell histories.
            throw UsageError(Msg(Msgs::CliNoPasswordOption));
        } else {
            throw UsageError(FormatMsg(Msg(Msgs::CliUnknownOption), {token}));
        }
    }
    if (i < tokens.size() && tokens.at(i) == QLatin1String("--"))
        ++i;
    if (i >= tokens.size())
        throw UsageError(Msg(Msgs::CliNoCommand));
    inv.command = findCommand(commands, tokens.at(i));
    if (!inv.command)
        throw UsageError(FormatMsg(Msg(Msgs::CliUnknownCommand), {tokens.at(i)}));
    parseCommandArgs(tokens, i + 1, inv);
    return inv;
}

// Reads --language without raising: other options are skipped, value-taking ones consume their
// value, and one at the end without a value stops the scan before takeValue could throw. A later
// --language replaces an earlier one.
QString languageOption(const QStringList& tokens)
{
    QString language;
    for (qsizetype i = 0; i < tokens.size() && looksLikeOption(tokens.at(i)); ++i) {
        const QString name = optionName(tokens.at(i));
        const bool takesValue = name == QLatin1String("--user") || name == QLatin1String("--password-file")
                                || name == QLatin1String("--language");
        if (!takesValue)
            continue;
        if (!hasInlineValue(tokens.at(i)) && i + 1 >= tokens.size())
            break;
        const QString value = takeValue(tokens, i);
        if (name == QLatin1String("--language"))
            language = value;
    }
    return language;
}

QString usageErrorLine(const QString& message)
{
    // The message goes inside the translated help hint, after the program name.
    return QStringLiteral("quarlo-cli: ") + FormatMsg(Msg(Msgs::CliTryHelp), {message});
}

namespace {

// One entry of the global options: the option in a column of its own, its
// description wrapped at blanks beside it. The descriptions come from the
// language file, so the breaks are made here.
QString optionEntry(const QString& option, int description)
{
    // Descriptions start at column 24 and lines end at 80: two blanks, the option padded to 20,
    // two blanks. "--password-file FILE" is exactly 20; a longer option pushes its description
    // right.
    constexpr int column = 24;
    constexpr int width = 80;
    QString out;
    QString line = QStringLiteral("  ") + option.leftJustified(column - 4) + QStringLiteral("  ");
    qsizetype lineStart = line.size();
    for (const QString& word : Msg(description).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (line.size() > lineStart && line.size() + 1 + word.size() > width) {
            out += line + QLatin1Char('\n');
            line = QString(column, QLatin1Char(' '));
            lineStart = line.size();
        } else if (line.size() > lineStart) {
            line += QLatin1Char(' ');
        }
        line += word;
    }
    return out + line + QLatin1Char('\n');
}

// A paragraph that may hold line breaks of its own, each line wrapped.
QString wrapLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines << wrapText(line, 0);
    return lines.join(QLatin1Char('\n'));
}

}

QString usageText(const QList<CommandDef>& commands)
{
    const QString usage = FormatMsg(Msg(Msgs::HelpUsage),
                                    {QStringLiteral("quarlo-cli [--user NAME] [--password-file FILE] [--no-commit] "
                                                    "[--ask] [--language NAME] COMMAND ...")});
    // Lines after the first line up under the options, after the program's name.
    const int indent = int(qMax<qsizetype>(0, usage.indexOf(QLatin1String("quarlo-cli ")))) + 11;
    // indent is where "quarlo-cli " starts in the translated usage line plus its 11 characters:
    // "Usage: " first gives 7 + 11 = 18. A translation without the name gives -1, clamped to 0, so
    // 11.
    QString text = wrapText(usage, indent) + QStringLiteral("\n\n") + wrapText(Msg(Msgs::HelpIntro), 0) + QStringLiteral("\n\n")
                   + Msg(Msgs::HelpCommands) + QLatin1Char('\n');
    for (const CommandDef& c : commands) {
        text += wrapText(QStringLiteral("  ") + c.synopsis(), 6) + QLatin1Char('\n');
        text += wrapText(QStringLiteral("      ") + c.summary, 6) + QLatin1Char('\n');
    }
    text += QLatin1Char('\n') + Msg(Msgs::HelpOptions) + QLatin1Char('\n');
    text += optionEntry(QStringLiteral("--user NAME"), Msgs::HelpUser);
    text += optionEntry(QStringLiteral("--password-file FILE"), Msgs::HelpPasswordFile);
    text += optionEntry(QStringLiteral("--no-commit"), Msgs::HelpNoCommit);
    text += optionEntry(QStringLiteral("--ask"), Msgs::HelpAsk);
    text += optionEntry(QStringLiteral("--language NAME"), Msgs::HelpLanguage);
    text += optionEntry(QStringLiteral("--help"), Msgs::HelpHelp);
    text += optionEntry(QStringLiteral("--version"), Msgs::HelpVersion);
    text += QLatin1Char('\n') + wrapLines(Msg(Msgs::HelpExitStatus)) + QLatin1Char('\n');
    return text;
}

// The command's options and arguments laid out by Qt's parser, which wraps
// their descriptions at 80 columns; the usage line is the command's own,
// since the parser knows neither required options nor the program's name
// as the user typed it.
QString commandUsageText(const CommandDef& command)
{
    // Names are registered without "--", and an option's value name is the rest of its described
    // form: "--out FILE" gives option "out" with value "FILE".
    QCommandLineParser parser;
    parser.setApplicationDescription(wrapText(command.summary, 0));
    auto valueOf = [](const QString& described) { return described.section(QLatin1Char(' '), 1); };
    for (const QString& f : command.flags)
        parser.addOption(QCommandLineOption(f.mid(2), command.help.value(f)));
    for (const QString& o : command.options) {
        const QString key = o.section(QLatin1Char(' '), 0, 0);
        QString description = command.help.value(key);
        // HelpRequired when the option is an entry of required by itself, HelpOneRequired when it
        // is one alternative of an entry.
        if (command.isRequired(o))
            description += QLatin1Char(' ')
                           + Msg(command.required.contains(o) ? Msgs::HelpRequired : Msgs::HelpOneRequired);
        parser.addOption(QCommandLineOption(key.mid(2), description.trimmed(), valueOf(o)));
    }
    parser.addOption(QCommandLineOption(QStringLiteral("help"), Msg(Msgs::HelpThisText)));
    for (const QString& a : command.arguments) {
        QString name = a;
        // Brackets and "..." are stripped from the name, which is also the key of its help text;
        // the original spelling stays as the syntax.
        name.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1String("..."));
        parser.addPositionalArgument(name, command.help.value(name), a);
    }
    QString text = parser.helpText();
    // The parser's own first line names the program by its full path.
    text = text.mid(text.indexOf(QLatin1Char('\n')) + 1);
    // The parser's headings are its own English words.
    text.replace(QStringLiteral("\nOptions:\n"), QLatin1Char('\n') + Msg(Msgs::HelpOptions) + QLatin1Char('\n'));
    text.replace(QStringLiteral("\nArguments:\n"), QLatin1Char('\n') + Msg(Msgs::HelpArguments) + QLatin1Char('\n'));
    // The command's own synopsis, continued at six blanks, replaces the usage line dropped above.
    return wrapText(FormatMsg(Msg(Msgs::HelpUsage), {QStringLiteral("quarlo-cli [OPTIONS] ") + command.synopsis()}), 6)
           + QLatin1Char('\n') + text;
}
