#pragma once
#include <QString>

// Creates the SQLite file of the DEMO alias: a small order-entry schema with
// sample data, so a new user sees tables at once. False when it could not.
bool CreateDemoDatabase(const QString& fileName);
