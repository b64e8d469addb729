#include "CliContext.h"
#include "Commands.h"
#include "Console.h"
#include "db/DbError.h"
#include "db/DbSession.h"

#include <algorithm>

// The alias names in the order the alias dialog lists them: sorted without
// regard to letter case (then by case, so the order is always the same).
int runAliases(CliContext&, const CommandArgs&)
{
    QStringList names = DbSession::instance().aliasNames();
    if (const QString error = DbSession::instance().aliasFileError(); !error.isEmpty())
        throw DbError(error);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString& name : names)
        Console::outLine(name);
    return 0;
}
