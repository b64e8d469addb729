#pragma once
#include "ExportFile.h"
#include "ExportSource.h"

#include <QString>
#include <QVariant>

class Field;
enum class DriverKind;

// Whether the file name handed to ExportSql is only proposed in the save
// dialog (the windows) or is the file to write without asking (quarlo-cli).
enum class ExportFileChoice { AskUser, UseGivenName };

// Writes the rows of the source as a script of INSERT statements, each
// followed by a GO line, in Windows-1251:
//   insert into "<table>" ("A", "B") CR LF
//   values(1, 'x'); LF CR GO LF CR CR LF
// Numbers are written as displayed ("null" for NULL), binary values as hex
// literals of the source database (X'..' or PostgreSQL's '\x..'::bytea,
// "null" for NULL), dates and all other values as quoted SQL strings (NULL
// gives ''). A qualified table name is quoted part by part.
//
//  title:     the save dialog's title; empty: the dataset's object name.
//  fileName:  the proposed name (empty: the table name), or with
//             UseGivenName the file to write (an existing one is replaced).
//  message:   set to message 11 at the start; empty after a complete export;
//             the failure's text otherwise.
//  tableName: the name written after "insert into".
//
// A file that cannot be created is reported (messages 14 and 15) and ends
// the export. A failure while reading rows or writing leaves no file behind
// and is raised as DbError for the caller's command handler to show.
ExportSummary ExportSql(const ExportSource& source, const QString& title, const QString& fileName,
                        QString& message, const QString& tableName,
                        ExportFileChoice choice = ExportFileChoice::AskUser);

// One value of a field as the script writes it (see above); value is the
// field's value (Field::value()).
void AppendSqlValue(QString& out, const Field& field, DriverKind driver, const QVariant& value);
