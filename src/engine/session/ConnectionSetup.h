#pragma once
#include <QString>

class Connection;

// Prepares the process for a newly selected database: the TEMP folder, the
// two work queries, the fixed formats, the per-alias initialization script
// and the connection variables bvrConnectID / @bvrConnectID and bvrExecDir.
// Never raises for a database failure.
void ConnectionSetup(Connection& connection, const QString& secondDatabaseName = QString());

// The connection recorded by the last set-up (nullptr before the first).
Connection* CurrentConnection();

// The current date ("DD.MM.YYYY") and time ("HH:MM"); the local clock while
// the server clock switch is off, which it always is.
QString ServerDate();
QString ServerTime();
