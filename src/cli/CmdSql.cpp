#include "CliContext.h"
#include "Commands.h"
#include "Console.h"
#include "ExportArgs.h"
#include "session/ZelUtil.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace {

QString timeText(const QTime& t)
{
    return t.toString(t.msec() != 0 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

// Numbers with "." and no exponent in the everyday range, whatever the
// locale; dates and times in ISO order, as the other database tools print them.
QString valueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        const double magnitude = std::fabs(d);
        const bool plain = d == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
        return QString::number(d, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + timeText(dt.time());
    }
    default:
        return value.toString();
    }
}

}

// Runs the statement through execute-for-value on the work query, as the
// windows do, and prints the value: an empty line for NULL, an empty result
// or a statement without one. A failure has been shown as "SQL Exception".
int runSql(CliContext& context, const CommandArgs& args)
{
    const QString statement = ExportArgs::statementArgument(args.value(1));
    if (args.value(1) == QLatin1String("-") && statement.trimmed().isEmpty())
        return ExportArgs::usageFailure(Msg(Msgs::CliNoStatementOnInput));
    context.connect(args.value(0));
    const QVariant value = ExecuteForValue(statement);
    if (value.typeId() == QMetaType::QByteArray) {
        Console::outBytes(value.toByteArray() + '\n');
        return 0;
    }
    Console::outLine(valueText(value));
    return 0;
}
