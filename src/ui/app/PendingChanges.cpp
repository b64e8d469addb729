/*
 * Asks the user what to do with uncommitted work on a connection and carries out the answer: Yes
 * commits, No rolls back, and any other answer stops the caller. A DbError from the check, the
 * commit or the rollback is shown and also stops the caller.
 */
#include "PendingChanges.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "session/Prompter.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

bool SettlePendingChanges(Connection& connection)
{
    try {
        if (!connection.connected() || !connection.hasPendingChanges())
            return true;
        const int answer = MessageBox(Msg(Msgs::PendingChanges),
                                      Msg(Msgs::CaptionConfirmation),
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
        MessageBox(e.message(), Msg(2), Mb::Ok | Mb::IconStop);
        return false;
    }
}
