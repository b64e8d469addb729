#include "PendingChanges.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "session/Prompter.h"

const char* const PendingChangesQuestion =
    "The connection holds changes that are not committed.\r\r"
    "Yes: commit them, No: roll them back, Cancel: go back.";

bool SettlePendingChanges(Connection& connection)
{
    try {
        if (!connection.connected() || !connection.hasPendingChanges())
            return true;
        const int answer = MessageBox(QString::fromLatin1(PendingChangesQuestion),
                                      QStringLiteral("Confirmation"),
                                      Mb::YesNoCancel | Mb::IconQuestion);
        switch (answer) {
        case Mb::IdYes:
            connection.commit();
            return true;
        case Mb::IdNo:
            connection.rollback();
            return true;
        default:
            return false;
        }
    } catch (const DbError& e) {
        MessageBox(e.message(), QStringLiteral("Error"), Mb::Ok | Mb::IconStop);
        return false;
    }
}
