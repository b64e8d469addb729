#pragma once

class Connection;

// Before a connection is closed, switched to another alias or re-connected,
// work that is not committed must not vanish silently: the user chooses to
// commit it, roll it back or go back. Returns true when the caller may go on
// (nothing pending, committed or rolled back); false when the user cancelled
// or the commit or rollback failed (the failure has been shown).
bool SettlePendingChanges(Connection& connection);

