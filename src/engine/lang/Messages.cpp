/*
 * Holds the built-in wording of the numbered and named messages. BuiltInMessage maps a message
 * number to its text, whose %s and %d places FormatMsg fills in order. Any number without a case
 * gets the same "Missing message" wording that BuildMessageTable pads with. MessageLineProblems
 * checks a "Strings" section against that numbering: for each position from 0 to LastMessage it
 * reports a line that is absent, or one that does not start with the four-digit key and "=". The
 * switch, the section positions and the keys all share one numbering.
 */
#include "Messages.h"

#include "session/ProgressSink.h"

// The wording of the texts before they had names is the English language
// file's where the program words them in English; the rest keep the
// program's Bulgarian wording.
QString BuiltInMessage(int n)
{
    // A number that matches no case, negatives included, falls to default rather than raising
    // anything.
    switch (n) {
    // Cases 0 to 4 give the same titles as the array in BuildMessageTable, so a section too short
    // for them yields the same words either way.
    case 0: return QStringLiteral("Message");
    case 1: return QStringLiteral("Attention!");
    case 2: return QStringLiteral("Error");
    case 3: return QStringLiteral("System Message");
    case 4: return QStringLiteral("Confirm");
    // The exports (as the English language file words them): the out
    // message until an export completes, the save dialog's title, the
    // overwrite question after the quoted file name and the two halves of
    // the report of a file that cannot be created.
    case 11: return QStringLiteral("The data were not exported.");
    case 12: return QStringLiteral("Export to Text File");
    case 13: return QStringLiteral("already exists. Replace it?");
    // Cases 14 and 15 are the two halves of one report. 15 keeps the blank after its last sentence
    // as part of the text.
    case 14: return QStringLiteral("Cannot create the file");
    case 15: return QStringLiteral("Check that the file is not open in another program and that the folder can be "
                                   "written to. ");
    // The column sum's result (as the English file words it): before the
    // sum, the record count, the count of blank values and the count of
    // records read when the walk was stopped.
    case 16: return QStringLiteral("Sum of");
    // The text opens with a carriage return, so the blank count starts on a line of its own after
    // the record count.
    case 17: return QStringLiteral("Records:");
    case 18: return QStringLiteral("\rBlank records:");
    case 19: return QStringLiteral("Records read before the stop:");
    // The text import (as the English language file words them).
    case 22: return QStringLiteral("Cannot open the file \"%s\".");
    case 23: return QStringLiteral("Importing");
    case 24: return QStringLiteral("The file holds no data.");
    case 25: return QStringLiteral("No destination table is given.");
    // The text ends in "in " and has no % place, so whatever it names must be joined on after it.
    case 27: return QStringLiteral("The line filter turned the header line into nothing in ");
    case 28: return QStringLiteral("The file \"%s\" has no column for the field \"%s\".");
    // The two places fill in order, file first, then field: {"a.txt", "Name"} gives The file
    // "a.txt" has no column for the field "Name"..
    case 29: return QStringLiteral("Go on with the import?");
    case 30: return QStringLiteral("The import was stopped.");
    case 31: return QStringLiteral("Fill the field \"%s\" with default values (Yes) or leave it as it is (No)?");
    case 32: return QStringLiteral("Missing Column");
    case 33: return QStringLiteral("No field of the destination table matches a column of the file.");
    case 34: return QStringLiteral("A record could not be saved. Skip the line and go on?");
    case 35: return QStringLiteral("Rejected Lines");
    case 36: return QStringLiteral("Run the procedure that completes the import?");
    // %d takes a text argument like %s: {"12"} gives "Lines rejected: 12".
    case 37: return QStringLiteral("Lines rejected: %d");
    case 38: return QStringLiteral("Records imported: %d");
    case 39: return QStringLiteral("The text import failed:");
    case 40: return QStringLiteral("field");
    // These five pieces and the "field" and "line" labels hold no % place of their own. Any name
    // or number shown with them comes from elsewhere.
    case 41: return QStringLiteral("line");
    case 42: return QStringLiteral("is required.");
    case 43: return QStringLiteral("is not a number.");
    case 44: return QStringLiteral("is not a valid date.");
    case 45: return QStringLiteral("is not a valid time.");
    case 46: return QStringLiteral("is not a valid date and time.");
    // Case 51 is a button-like caption and 54 a progress label. Neither has a place to fill.
    case 51: return QStringLiteral("Stop the Operation");
    case 54: return QStringLiteral("Processing");
    // Texts shown only to the user that the program words in Bulgarian when
    // no language file gives them: the structure windows' index failures,
    // the question after a failed script file (from the main window and from
    // a script list), the lines and verdicts of the script results window
    // and the script list's overwrite question.
    case 55: return QStringLiteral("Възникна грешка при индексиране на таблицата.");
    // These texts break lines with "\r\n", while most other texts here use "\r" alone.
    case 56: return QStringLiteral("Възникна проблем при зареждане на Index дефинициите.\r\nПроверете индексите на таблицата !");
    case 57: return QStringLiteral("Грешка при изпълнение на скрипт.\r\nЩе продължите ли с останалите файлове ?");
    case 58: return QStringLiteral("Грешка при изпълнение на скрипт.\r\nЩе продължите ли с останалите файли ?");
    case 59: return QStringLiteral("Изпълнение на скрипт, ");
    // The blanks and "-=-" marks are part of the start and end lines, so they count in the text's
    // length.
    case 60: return QStringLiteral(" -=- СТАРТ -=- ");
    case 61: return QStringLiteral(" -=- КРАЙ -=- ");
    case 62: return QStringLiteral("- намерени грешки при изпълнение");
    case 63: return QStringLiteral("- всички файли са изпълниени успешно");
    // Cases 64 to 67 are single English words, unlike the other texts of this group.
    case 64: return QStringLiteral("ok");
    case 65: return QStringLiteral("failed");
    case 66: return QStringLiteral("found error(s)");
    case 67: return QStringLiteral("passed");
    // Like the other texts of this group, this one is returned as it is and has no place to fill.
    case 68: return QStringLiteral("Искате ли да презапишете списъка ?");
    // Key field synchronization: the title and text of the list of skipped
    // values and the stop button of its invalid-data dialog; then the DDL
    // window's reindex report.
    case 69: return QStringLiteral("Пропуснати (и несинхронизирани) данни:");
    case 70: return QStringLiteral("Прекратяване на синхронизацията");
    // Case 76 is the synchronization's title. Case 77 is the reindex report, and holds only
    // "Done.".
    case 76: return QStringLiteral("Synhronize Key Field");
    case 77: return QStringLiteral("Done.");
    // A job the user stopped: an export (one row, more rows), a text import,
    // a script file and a data move.
    case 78: return QStringLiteral("Export stopped by the user after %d row: no file was written.");
    case 79: return QStringLiteral("Export stopped by the user after %d rows: no file was written.");
    case 80: return QStringLiteral("%d record imported, stopped by the user");
    case 81: return QStringLiteral("%d records imported, stopped by the user");
    // The count arrives as text through FormatMsg: {"3"} in 83 gives "3 statements run, stopped by
    // the user".
    case 82: return QStringLiteral("%d statement run, stopped by the user");
    case 83: return QStringLiteral("%d statements run, stopped by the user");
    case 84: return QStringLiteral("%d row moved, stopped by the user");
    case 85: return QStringLiteral("%d rows moved, stopped by the user");
    // The named texts: captions first, then by window and job.
    case Msgs::CaptionConfirmation: return QStringLiteral("Confirmation");
    case Msgs::CaptionSqlException: return QStringLiteral("SQL Exception");
    case Msgs::CaptionBdeException: return QStringLiteral("BDE Exception");
    case Msgs::CaptionExportError: return QStringLiteral("Export Error");
    case Msgs::CaptionQuest: return QStringLiteral("Quest");
    case Msgs::CaptionInformation: return QStringLiteral("Information");
    case Msgs::CaptionWarning: return QStringLiteral("Warning");
    case Msgs::QuitProgram: return QStringLiteral("Quit program ?");
    case Msgs::PendingChanges: return QStringLiteral("The connection holds changes that are not committed.\r\rYes: commit them, No: roll them back, Cancel: go back.");
    case Msgs::TableCaption: return QStringLiteral(" Table: ");
    // These two texts are not literals here. They are whatever the two functions return at the
    // moment of the call.
    case Msgs::CancelledByUser: return CancelledByUserText();
    case Msgs::StoppedByUser: return StoppedByUserText();
    case Msgs::DravikStopped: return QStringLiteral("Script stopped by the user at line %d: %s and %s run");
    case Msgs::StatementOne: return QStringLiteral("%d statement");
    case Msgs::StatementMany: return QStringLiteral("%d statements");
    case Msgs::MoveOne: return QStringLiteral("%d move");
    case Msgs::MoveMany: return QStringLiteral("%d moves");
    case Msgs::StructureImportStopped: return QStringLiteral("The import of the database structure was stopped by the user: nothing was changed.");
    case Msgs::InvalidOrEmptyFile: return QStringLiteral("Invalid or empty file");
    case Msgs::DatabaseNameMissing: return QStringLiteral("Database name missing.");
    case Msgs::Synchronized: return QStringLiteral("Синхронизирани: ");
    case Msgs::NotSynchronized: return QStringLiteral("Несинхронизирани: ");
    case Msgs::SyncCaption: return QStringLiteral("Синхронизация");
    case Msgs::OnlyTablesSorted: return QStringLiteral("Only tables can be sorted this way!");
    // The padding blanks belong to these texts, so a translation that drops them changes how wide
    // the question reads.
    case Msgs::DeleteAllRecords: return QStringLiteral("               Delete ALL RECORDS?               ");
    case Msgs::DeleteRecordWide: return QStringLiteral("           Delete record?           ");
    case Msgs::DeleteRecord: return QStringLiteral("Delete record?");
    // The value is quoted between three blanks on each side. Its single %s is the value shown.
    case Msgs::RepeatValue: return QStringLiteral("Repeat the value   \"%s\"   till end of table?");
    case Msgs::RecordChanged: return QStringLiteral("%d record changed, stopped by the user");
    case Msgs::RecordsChanged: return QStringLiteral("%d records changed, stopped by the user");
    // Here the row count fills a %s, not a %d, followed by the target: {"5", "out.txt"} gives "5
    // rows exported to out.txt".
    case Msgs::RowExported: return QStringLiteral("%s row exported to %s");
    case Msgs::RowsExported: return QStringLiteral("%s rows exported to %s");
    case Msgs::ContinueExecution: return QStringLiteral("Continue the execution?");
    case Msgs::UnknownName: return QStringLiteral("Unknown name: \"%s\".");
    case Msgs::GeneralErrorNotMoved: return QStringLiteral("General error. No records have been moved.");
    case Msgs::RecordsSkipped: return QStringLiteral("%d record(s) have been skipped.");
    case Msgs::TableDone: return QStringLiteral("\"%s\" is done!");
    case Msgs::NoMatchingFields: return QStringLiteral("There are no matching fields.");
    // The record text sits between two carriage returns, so the question begins a line of its own.
    case Msgs::ProblemRecord: return QStringLiteral("Problem record:\r%s\rContinue the execution?");
    case Msgs::CaptionSqlExceptionInfo: return QStringLiteral("SQL Exception Info");
    case Msgs::CaptionSqlExceptionOn: return QStringLiteral("SQL Exception on:  %s");
    case Msgs::DeletingDataFrom: return QStringLiteral("Deleting data from \"%s\"");
    case Msgs::MovingDataTo: return QStringLiteral("Moving data to \"%s\"");
    case Msgs::DravikChanged: return QStringLiteral("Dravik script has changed. Save?");
    case Msgs::MissingAliasOrTable: return QStringLiteral("Missing Alias or Table name.");
    case Msgs::DeleteAllDataFrom: return QStringLiteral("Are you sure you want to delete all data from table \"%s\"?");
    case Msgs::NotFound: return QStringLiteral("\"%s\" not found");
    case Msgs::DatabaseNotSelected: return QStringLiteral("Database not selected.");
    // The %s of Dropping and Creating can take a group name such as the three below, for example
    // "Creating Views...".
    case Msgs::StructureDropping: return QStringLiteral("Dropping %s...");
    case Msgs::StructureCreating: return QStringLiteral("Creating %s...");
    case Msgs::StructureFunctions: return QStringLiteral("Functions");
    case Msgs::StructureViews: return QStringLiteral("Views");
    case Msgs::StructureTriggers: return QStringLiteral("Triggers");
    case Msgs::StructureNotOperational: return QStringLiteral("Database Structure procedure is in reconstruction and not operational!");
    case Msgs::StructureCaption: return QStringLiteral("Database Structure: ");
    case Msgs::CaptionWarningBang: return QStringLiteral("Warning !!!");
    // The first %s is the kind, the second the quoted name. The text ends with two carriage
    // returns so that lines like the three below can follow.
    case Msgs::DefinitionOf: return QStringLiteral("The definition of %s \"%s\" contains:\r\r");
    // Each of these lines ends with "\r", and DefinitionAdvice opens with one, so they can be
    // joined one per line.
    case Msgs::OddSingleQuotes: return QStringLiteral(">> Odd number of  '  (single quote) characters\r");
    case Msgs::QuestionMarks: return QStringLiteral(">> one or more  ?  (question mark) characters\r");
    case Msgs::OddDoubleQuotes: return QStringLiteral(">> Odd number of  \"  (double quote) characters\r");
    case Msgs::DefinitionAdvice: return QStringLiteral("\rwhich may cause problems when importing to database through BDE. You should check if the import is OK !!!\rIt is recomended to alter the definition to avoid this!");
    case Msgs::SybaseOnly: return QStringLiteral("For now, this function only works with Sybase SQL Anywhere databases.");
    case Msgs::CaptionSorry: return QStringLiteral("Sorry");
    case Msgs::CaptionErrors: return QStringLiteral("Error(s)");
    case Msgs::StructureImported: return QStringLiteral("Success.");
    // The leading "\r" puts the note on a new line after whatever comes before it.
    case Msgs::ZeroAssumed: return QStringLiteral("\rZero is assumed!\r\rPress [Cancel] to abort.");
    case Msgs::DatabaseLocked: return QStringLiteral("The database is locked by another program:\r%s\r\rRetry runs the statement again; Stop ends the run.");
    // In Qt button texts "&" marks the underlined shortcut letter: R for Retry, S for Stop.
    // ButtonCancel below also keeps a leading blank.
    case Msgs::ButtonRetry: return QStringLiteral("&Retry");
    case Msgs::ButtonStop: return QStringLiteral("&Stop");
    case Msgs::ButtonYes: return QStringLiteral("&Yes");
    case Msgs::ButtonNo: return QStringLiteral("&No");
    case Msgs::ButtonYesToAll: return QStringLiteral("Yes to &All");
    // The first %s names the script, the second the line number as text.
    case Msgs::QuoteNeverClosed: return QStringLiteral("%s: the quoted text that begins on line %s is never closed: the statement was not run.");
    case Msgs::MoveCouldNotOpen: return QStringLiteral("Could not open \"%s\". Data not moved.");
    case Msgs::MoveCouldNotReopen: return QStringLiteral("Could not (re)open \"%s\"\r%s\rData not moved.\r");
    case Msgs::MoveCouldNotRead: return QStringLiteral("Could not read \"%s\"\r%s");
    case Msgs::MoveCouldNotWrite: return QStringLiteral("Could not write to \"%s\"\r%s");
    case Msgs::MoveNotMoved: return QStringLiteral("\rData not moved.\r");
    case Msgs::MoveMovedInPart: return QStringLiteral("\rData moved only in part.\r");
    // The count of replaced characters is a %s, followed by the file name.
    case Msgs::ReplacedChars: return QStringLiteral("%s character(s) that code page Windows-1251 cannot hold were written as \"?\" in \"%s\".");
    case Msgs::AliasNeedsName: return QStringLiteral("The alias needs a name.");
    case Msgs::AliasNameForm: return QStringLiteral("An alias name cannot begin or end with a blank, begin with \"[\" or \";\", or hold \"]\" or a line break.");
    case Msgs::AliasChooseDriver: return QStringLiteral("Choose the driver of the alias.");
    case Msgs::AliasChooseFile: return QStringLiteral("Choose the database file of the alias.");
    case Msgs::AliasChooseOdbc: return QStringLiteral("Choose the ODBC data source of the alias.");
    case Msgs::AliasNameDatabase: return QStringLiteral("Name the database of the alias.");
    case Msgs::AliasLineBreak: return QStringLiteral("A value of an alias cannot hold a line break.");
    // This text holds the port range itself and has no % place, so a translation must keep 1 and
    // 65535 written out.
    case Msgs::AliasPort: return QStringLiteral("The port must be a number from 1 to 65535.");
    case Msgs::AliasExists: return QStringLiteral("An alias named %s exists already.");
    case Msgs::ConnectedTo: return QStringLiteral("Connected to %s");
    case Msgs::CaptionTestConnection: return QStringLiteral("Test Connection");
    case Msgs::RemoveAlias: return QStringLiteral("Remove the alias %s ?");
    // The text has no % place. Its blank line is made of two carriage returns.
    case Msgs::NoAliasYet: return QStringLiteral("No database alias is defined yet.\r\rDEMO creates a small sample database to look around in; the alias manager defines aliases of your own SQLite files, PostgreSQL servers and ODBC data sources.");
    case Msgs::ButtonCreateDemo: return QStringLiteral("Create &DEMO");
    case Msgs::ButtonAliasManager: return QStringLiteral("&Alias Manager...");
    case Msgs::ButtonCancel: return QStringLiteral(" &Cancel");
    case Msgs::DemoNotCreated: return QStringLiteral("The alias DEMO could not be created in %s.");
    case Msgs::InvalidPropertyValue: return QStringLiteral("Invalid Property Value");
    // The file name is quoted on a line of its own after the carriage return.
    case Msgs::FatalMissingFile: return QStringLiteral("FATAL ERROR: MISSING FILE\r'%s' !");
    case Msgs::FatalNotSigned: return QStringLiteral("FATAL ERROR: FILE \r'%s' NOT SIGNED!");
    case Msgs::SourceLanguageAdvice: return QStringLiteral("To use the original forms' language as source language restart the program while holding down the <Ctrl> and <Shift> keys.\r(The original forms' language is the language the forms have been created in.)");
    case Msgs::SavedNotApplied: return QStringLiteral("The data is saved but not yet applied!\rIt will be applied the next time the component is created (opened).");
    case Msgs::SaveChanges: return QStringLiteral("Do you wish to save the changes?");
    case Msgs::FileIsMissing: return QStringLiteral("%s  file is missing.");
    case Msgs::AboutTranslation: return QStringLiteral("Translation component\rTovel Lexmorph\rVersion 1.0");
    case Msgs::CaptionAbout: return QStringLiteral("About");
    // The three prefixes are quoted literally, and the text ends with an example line after "\r".
    case Msgs::HintPrefixWarning: return QStringLiteral("To Show/Hide/Enable/Disable a control use   ~+ / ~- / ~~   only at the begining of the \"Hint\" property! Like:\rButton1.Hint=~~This is some hint");
    // The name fills the place before ".lng" and the folder fills the last place: {"German",
    // folder} gives There is no language file "German.lng" in followed by the folder.
    case Msgs::NoLanguageFile: return QStringLiteral("There is no language file \"%s.lng\" in %s");
    case Msgs::NotConnected: return QStringLiteral("Not connected");
    // {"3", "10"} gives "Record 3 of 10".
    case Msgs::RecordOf: return QStringLiteral("Record %s of %s");
    case Msgs::RecordsCount: return QStringLiteral("%s records");
    // The first %s is the duration in seconds, the second the time the statement ended.
    case Msgs::LastStatement: return QStringLiteral("Last statement: %s s at %s");
    case Msgs::RunningScriptFiles: return QStringLiteral("Running script files...");
    case Msgs::DialogSqliteFile: return QStringLiteral("SQLite Database File");
    case Msgs::DialogOpen: return QStringLiteral("Open");
    case Msgs::DialogRunSybaseScript: return QStringLiteral("Run Sybase SQL Script");
    case Msgs::DialogLoadUpdateList: return QStringLiteral("Load Update List");
    case Msgs::DialogSaveUpdateList: return QStringLiteral("Save Update List");
    case Msgs::DialogSelectSybaseScript: return QStringLiteral("Select Sybase SQL Script");
    case Msgs::DialogImportFrom: return QStringLiteral("Import from");
    case Msgs::DialogLoad: return QStringLiteral("Load");
    case Msgs::DialogSave: return QStringLiteral("Save");
    case Msgs::DialogImportStructure: return QStringLiteral("Import database structure");
    case Msgs::DialogExportStructure: return QStringLiteral("Export database structure");
    case Msgs::StructureFunction: return QStringLiteral("Function");
    case Msgs::StructureView: return QStringLiteral("View");
    case Msgs::StructureTrigger: return QStringLiteral("Trigger");
    case Msgs::Committed: return QStringLiteral("Committed");
    // Filter texts alternate a description and its patterns, separated by "|": "All Files (*.*)"
    // is paired with "*.*".
    case Msgs::FilterSqlite: return QStringLiteral("SQLite Databases (*.db;*.sqlite;*.sqlite3;*.db3)|*.db;*.sqlite;*.sqlite3;*.db3|All Files (*.*)|*.*");
    case Msgs::FilterScripts: return QStringLiteral("Dravik Script Files (*.dvk)|*.dvk|SQL Script Files (*.sql)|*.sql|Text Files (*.txt)|*.txt|Database Definition Files (*.ddf)|*.ddf|All Files (*.*)|*.*");
    case Msgs::FilterUpdateLists: return QStringLiteral("Update lists (*.txt)|*.txt|All files (*.*)|*.*");
    case Msgs::FilterFormTexts: return QStringLiteral("Form texts (*.txt)|*.txt|All files (*.*)|*.*");
    case Msgs::FilterSqlScripts: return QStringLiteral("SQL Script Files (*.sql)|*.sql|All Files (*.*)|*.*");
    case Msgs::FilterMoveScripts: return QStringLiteral("SQL Script Files (*.sql)|*.sql|Dravik Script Files (*.dvk)|*.dvk|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    case Msgs::FilterTextFiles: return QStringLiteral("Text Files (*.txt)|*.txt");
    // The second %s of these four is a reason appended after the file name's sentence.
    case Msgs::CannotOpenFile: return QStringLiteral("Cannot open file \"%s\". %s");
    case Msgs::CannotReadFile: return QStringLiteral("Cannot read file \"%s\". %s");
    case Msgs::CannotCreateFile: return QStringLiteral("Cannot create file \"%s\". %s");
    case Msgs::CannotWriteFile: return QStringLiteral("Cannot write file \"%s\". %s");
    case Msgs::InvalidDate: return QStringLiteral("'%s' is not a valid date.");
    case Msgs::InvalidTime: return QStringLiteral("'%s' is not a valid time.");
    case Msgs::InvalidFloat: return QStringLiteral("'%s' is not a valid floating point value.");
    case Msgs::DatabaseFileNotFound: return QStringLiteral("Database file not found: %s");
    case Msgs::ConnectionBusy: return QStringLiteral("The connection is busy: a statement is running.");
    case Msgs::UnknownAlias: return QStringLiteral("Unknown database alias: %s");
    case Msgs::LoginCancelled: return QStringLiteral("Login to %s cancelled.");
    case Msgs::FileNotFound: return QStringLiteral("File not found: %s");
    case Msgs::RecordChangedMeanwhile: return QStringLiteral("Record not found or changed by another user.");
    case Msgs::ReadOnlyDataset: return QStringLiteral("Cannot modify a read-only dataset.");
    case Msgs::NoAppendColumns: return QStringLiteral("No columns chosen for the append.");
    case Msgs::TableNoLongerExists: return QStringLiteral("The table no longer exists.");
    case Msgs::DriverNotInstalled: return QStringLiteral("The database driver %s is not installed.");
    case Msgs::CannotOpenDatabase: return QStringLiteral("Cannot open the database \"%s\": %s");
    case Msgs::DatabaseNotConnected: return QStringLiteral("Database %s is not connected.");
    case Msgs::InvalidDateValue: return QStringLiteral("'%s' is not a valid date");
    case Msgs::NotAFiniteNumber: return QStringLiteral("'%s' cannot be formatted: it is not a finite number.");
    case Msgs::CannotWriteStdout: return QStringLiteral("Cannot write to standard output. %s");
    case Msgs::ClientLibraryUnusable: return QStringLiteral("The client library %s cannot be used (%s): %s");
    case Msgs::CannotReadAliasFile: return QStringLiteral("Cannot read the alias file \"%s\". %s");
    case Msgs::CannotCreateConfigFolder: return QStringLiteral("Cannot create the folder \"%s\".");
    // SaveLanguageChoice raises this text with the configuration folder. Unlike the text before
    // it, this one leaves the path unquoted.
    case Msgs::CannotCreateFolder: return QStringLiteral("Cannot create the folder %s.");
    // SaveLanguageChoice fills this text with the settings file's path when its write fails.
    case Msgs::CannotWriteSettings: return QStringLiteral("Cannot write %s.");
    case Msgs::TableNameMissing: return QStringLiteral("Table name missing.");
    case Msgs::InvalidListName: return QStringLiteral("Invalid list name: %s");
    case Msgs::CannotCreatePath: return QStringLiteral("Cannot create %s");
    case Msgs::FilterOneCondition: return QStringLiteral("The filter must be one condition; a \";\" cannot end it: %s");
    case Msgs::NoIndexRebuild: return QStringLiteral("This database offers no way to rebuild the indexes of a table.");
    case Msgs::InvalidPascalString: return QStringLiteral("Invalid string:  %s");
    case Msgs::ExportingTo: return QStringLiteral("Exporting to \"%s\"");
    case Msgs::FilterExportText: return QStringLiteral("Text files (*.txt)|*.txt|All files|*.*");
    case Msgs::DatasetClosed: return QStringLiteral("Cannot perform this operation on a closed dataset.");
    case Msgs::DatasetEmpty: return QStringLiteral("Cannot perform this operation on an empty dataset.");
    case Msgs::BadBookmark: return QStringLiteral("Cannot go to this bookmark.");
    case Msgs::FieldIndexOutOfRange: return QStringLiteral("Field index out of range: %s");
    case Msgs::FieldNotFound: return QStringLiteral("Field '%s' not found");
    case Msgs::NotEditing: return QStringLiteral("Dataset not in edit or insert mode");
    case Msgs::NoStatementToOpen: return QStringLiteral("No SQL statement to open.");
    case Msgs::NoResultSet: return QStringLiteral("The statement produced no result set.");
    // This text is lowercase and has no full stop, so it reads as part of a longer sentence.
    case Msgs::NotInstalled: return QStringLiteral("it is not installed");
    // A script run's failure list: the failure, then where the run ended;
    // the summary heads the list.
    case Msgs::ScriptQuoteNeverClosed: return QStringLiteral("The quoted text that begins on line %s is never closed: the statement was not run.");
    case Msgs::ScriptConnectionLost: return QStringLiteral("%s (the connection to the database is lost: the statements after line %s were not run)");
    case Msgs::ScriptStoppedAtLine: return QStringLiteral("%s (the run was stopped at line %s)");
    case Msgs::ScriptSummary: return QStringLiteral("%d statement(s), %d error(s):");
    // Faults of a form text: the reader's, with the line, and those of
    // giving a window the properties the text names.
    case Msgs::FormTextExpected: return QStringLiteral("'%s' expected");
    case Msgs::FormTextCommaOrBracket: return QStringLiteral("',' or ']' expected");
    case Msgs::FormTextAfterEnd: return QStringLiteral("Text after the final '%s'");
    case Msgs::FormTextStringExpected: return QStringLiteral("String expected");
    case Msgs::FormTextValueExpected: return QStringLiteral("Value expected");
    case Msgs::FormTextNumberExpected: return QStringLiteral("Number expected");
    case Msgs::FormTextIdentifierExpected: return QStringLiteral("Identifier expected");
    case Msgs::FormTextIntegerExpected: return QStringLiteral("Integer expected");
    case Msgs::FormTextInvalidValue: return QStringLiteral("Invalid property value");
    case Msgs::FormTextInvalidBinary: return QStringLiteral("Invalid binary value");
    // The %d is the nesting limit.
    case Msgs::FormTextTooDeep: return QStringLiteral("Nested more than %d levels deep");
    case Msgs::FormTextInvalidNumber: return QStringLiteral("Invalid number");
    case Msgs::FormTextInvalidNumberText: return QStringLiteral("Invalid number '%s'");
    case Msgs::FormTextUnterminatedString: return QStringLiteral("Unterminated string");
    // The code's text follows the "#" already in the message: {"999"} gives "Invalid character
    // code '#999'".
    case Msgs::FormTextInvalidCharCode: return QStringLiteral("Invalid character code '#%s'");
    case Msgs::FormTextOnLine: return QStringLiteral("%s on line %d");
    // The kind texts carry their own article, so they fit a sentence without one, such as the
    // first place of PropertyWrongKind.
    case Msgs::KindString: return QStringLiteral("a string");
    case Msgs::KindInteger: return QStringLiteral("an integer");
    case Msgs::KindNumber: return QStringLiteral("a number");
    case Msgs::KindIdentifier: return QStringLiteral("an identifier");
    case Msgs::KindSet: return QStringLiteral("a set");
    case Msgs::KindList: return QStringLiteral("a list");
    case Msgs::KindBinary: return QStringLiteral("binary data");
    case Msgs::KindCollection: return QStringLiteral("a collection");
    case Msgs::PropertyWrongKind: return QStringLiteral("Invalid property value (%s for a %s)");
    // The value is quoted and the second %s names what it failed to be.
    case Msgs::PropertyNotInEnum: return QStringLiteral("Invalid property value ('%s' is no %s)");
    case Msgs::PropertyNoColour: return QStringLiteral("Invalid property value ('%s' is no colour)");
    case Msgs::PropertyMissing: return QStringLiteral("%s: Property does not exist");
    case Msgs::PropertyReadOnly: return QStringLiteral("%s: Property is read-only");
    // The first %s is the name the fault is reported for, the second the class name.
    case Msgs::ClassNotFound: return QStringLiteral("%s: Class %s not found");
    // Engine and window texts that name no other group: driver and alias
    // faults, file names, progress labels, the alias manager's lines and
    // captions, the translation editor's statistics, the file dialog.
    case Msgs::UnknownDatabaseError: return QStringLiteral("Unknown database error.");
    case Msgs::ConnectionLost: return QStringLiteral("The connection to the database is lost.");
    // The three driver names are written out in the text itself, so a translation must keep them
    // as written.
    case Msgs::AliasNoDriver: return QStringLiteral("The alias %s names no known driver (SQLITE, POSTGRESQL or ODBC).");
    case Msgs::AliasFileNoDriver: return QStringLiteral("The alias %s in \"%s\" names no known driver (SQLITE, POSTGRESQL or ODBC).");
    case Msgs::AliasPortNotNumber: return QStringLiteral("The alias %s in \"%s\" has a port that is no number: %s");
    case Msgs::StandardInput: return QStringLiteral("standard input");
    case Msgs::NoTemporaryFile: return QStringLiteral("Cannot read file \"%s\": no temporary file for it. %s");
    case Msgs::TemporaryCopyNotWritten: return QStringLiteral("Cannot read file \"%s\": its temporary copy cannot be written. %s");
    case Msgs::RunningStatement: return QStringLiteral("Running the statement...");
    case Msgs::RepeatingValue: return QStringLiteral("Repeating the value \"%s\"...");
    case Msgs::DeletingAllRecords: return QStringLiteral("Deleting all records...");
    case Msgs::StructureImportFailed: return QStringLiteral("The import of the database structure failed.");
    case Msgs::AliasSqliteFile: return QStringLiteral("SQLite file %s");
    case Msgs::AliasPgDatabase: return QStringLiteral("PostgreSQL database %s on %s");
    // The three places fill in order: database, host, then user.
    case Msgs::AliasPgDatabaseAs: return QStringLiteral("PostgreSQL database %s on %s as %s");
    case Msgs::AliasOdbcSource: return QStringLiteral("ODBC data source %s");
    case Msgs::AliasUnknownDriver: return QStringLiteral("Unknown driver");
    case Msgs::AliasLocalServer: return QStringLiteral("local server");
    case Msgs::AliasNewName: return QStringLiteral("(new alias)");
    case Msgs::CaptionNewAlias: return QStringLiteral("New Alias");
    case Msgs::CaptionEditAlias: return QStringLiteral("Edit Alias");
    case Msgs::CaptionCopyAlias: return QStringLiteral("Copy Alias");
    // Each label and its blanks come to 17 characters ("Items:" plus 11, "Not translated:" plus
    // 2), so the four values line up in one column.
    case Msgs::MergeItems: return QStringLiteral("Items:           %s");
    case Msgs::MergeMissingHints: return QStringLiteral("Missing hints:   %s");
    case Msgs::MergeTranslated: return QStringLiteral("Translated:      %s");
    case Msgs::MergeNotTranslated: return QStringLiteral("Not translated:  %s");
    // The "&" makes R the shortcut letter.
    case Msgs::RecentFiles: return QStringLiteral("&Recent files:");
    case Msgs::DialogSaveAs: return QStringLiteral("Save As");
    // The DDL window's tree groups and the SQL export's dialog caption.
    case Msgs::DialogExportSql: return QStringLiteral("Export to SQL");
    case Msgs::DdlTables: return QStringLiteral("Tables");
    case Msgs::DdlViews: return QStringLiteral("Views");
    case Msgs::DdlProcedures: return QStringLiteral("Procedures & Functions");
    // quarlo-cli's own texts: its usage errors (option and command names, and
    // the argument names the help shows, stay in them), its prompts and reports.
    case Msgs::CliTryHelp: return QStringLiteral("%s (try --help)");
    case Msgs::CliNeedsValue: return QStringLiteral("option '%s' needs a value");
    case Msgs::CliMissingArgument: return QStringLiteral("missing argument %s for '%s'");
    case Msgs::CliTooManyArguments: return QStringLiteral("too many arguments for '%s': '%s'");
    case Msgs::CliTakesNoValue: return QStringLiteral("option '%s' takes no value");
    case Msgs::CliUnknownCommandOption: return QStringLiteral("unknown option '%s' for '%s'");
    case Msgs::CliNeedsFileName: return QStringLiteral("option '%s' needs a file name");
    case Msgs::CliNeedsLanguageName: return QStringLiteral("option '%s' needs a language name");
    // The option names and the environment variable's name stay literal in the text.
    case Msgs::CliNoPasswordOption: return QStringLiteral("a password is never taken from the command line: use --password-file FILE or QUARLO_PASSWORD");
    case Msgs::CliUnknownOption: return QStringLiteral("unknown option '%s'");
    case Msgs::CliNoCommand: return QStringLiteral("no command given");
    case Msgs::CliUnknownCommand: return QStringLiteral("unknown command '%s'");
    case Msgs::CliNoLanguageFile: return QStringLiteral("no language file %s.lng in %s");
    case Msgs::CliTableOrQuery: return QStringLiteral("give either --table or --query");
    case Msgs::CliOutRequired: return QStringLiteral("option '--out FILE' is required");
    case Msgs::CliNeedsTableName: return QStringLiteral("option '%s' needs a table name");
    case Msgs::CliNeedsStatement: return QStringLiteral("option '%s' needs a statement");
    case Msgs::CliDravikSource: return QStringLiteral("dravik needs --source ALIAS, the alias the table moves read from");
    // These two texts differ only in which encoding is named first.
    case Msgs::CliEncodingUtf8First: return QStringLiteral("option '--encoding' takes utf8 or cp1251");
    case Msgs::CliExactOnly: return QStringLiteral("options '--encoding' and '--to' go with --exact");
    case Msgs::CliTargetDatabase: return QStringLiteral("option '--to' takes sqlite, postgresql or other");
    case Msgs::CliDelimiter: return QStringLiteral("option '--delimiter' takes tab, none or one character");
    case Msgs::CliCyrillic: return QStringLiteral("option '--cyrillic' takes windows, dos or russian");
    case Msgs::CliSourceTable: return QStringLiteral("the source must be ALIAS:TABLE, not '%s'");
    case Msgs::CliDestinationTable: return QStringLiteral("the destination must be ALIAS:TABLE, not '%s'");
    case Msgs::CliFormat: return QStringLiteral("option '--format' takes tsv, csv, json or table");
    case Msgs::CliHeader: return QStringLiteral("give either --header or --no-header");
    case Msgs::CliOutNeedsFile: return QStringLiteral("option '--out' needs a file name or \"-\"");
    case Msgs::CliNoStatement: return QStringLiteral("no statement given");
    case Msgs::CliEncodingCp1251First: return QStringLiteral("option '--encoding' takes cp1251 or utf8");
    case Msgs::CliNoStatementOnInput: return QStringLiteral("no statement on standard input");
    // The %s takes the answer given.
    case Msgs::CliAnswered: return QStringLiteral("(answered %s)");
    case Msgs::CliPasswordFileUnreadable: return QStringLiteral("cannot read the password file %s: %s");
    case Msgs::CliNeedsPassword: return QStringLiteral("%s needs a password: give --password-file FILE or set QUARLO_PASSWORD");
    case Msgs::CliUserNamePrompt: return QStringLiteral("User name for %s:");
    case Msgs::CliPasswordPrompt: return QStringLiteral("Password for %s (user %s):");
    case Msgs::CliCannotChooseFile: return QStringLiteral("\"%s\" asks for a file, which the command line cannot choose");
    // The number fills a %s, so it arrives already formatted as text.
    case Msgs::ProgressRows: return QStringLiteral("%s rows");
    case Msgs::ProgressRate: return QStringLiteral("%s rows/s");
    case Msgs::StandardOutput: return QStringLiteral("standard output");
    case Msgs::ButtonOk: return QStringLiteral("&OK");
    case Msgs::ButtonAbort: return QStringLiteral("&Abort");
    case Msgs::ButtonIgnore: return QStringLiteral("&Ignore");
    case Msgs::CliRunStopped: return QStringLiteral("the run was stopped after a failure");
    case Msgs::CliScriptRolledBack: return QStringLiteral("a statement failed: everything the run did was rolled back");
    case Msgs::CliInterrupted: return QStringLiteral("interrupted (Ctrl+C): what the command did was rolled back");
    // This text and the three before it have no place to fill.
    case Msgs::CliInterruptedAgain: return QStringLiteral("interrupted again: ended at once, nothing was committed");
    case Msgs::CliRecordsSkipped: return QStringLiteral("%s record(s) have been skipped; the problem report is in %s");
    // The two count texts differ in -1, which only the move accepts, as "all without counting".
    case Msgs::CliDravikCount: return QStringLiteral("--count takes a number of rows (0: all)");
    case Msgs::CliMoveCount: return QStringLiteral("--count takes a number of rows (0: all, -1: all without counting)");
    // quarlo-cli's help: headings, the global options, each command's summary
    // and the descriptions of its arguments and options.
    case Msgs::HelpUsage: return QStringLiteral("Usage: %s");
    case Msgs::HelpIntro: return QStringLiteral("Runs one job of the Quarlo engine on a database alias and commits what it did.");
    case Msgs::HelpCommands: return QStringLiteral("Commands (quarlo-cli COMMAND --help tells more):");
    case Msgs::HelpOptions: return QStringLiteral("Options:");
    case Msgs::HelpArguments: return QStringLiteral("Arguments:");
    case Msgs::HelpUser: return QStringLiteral("log in as NAME instead of the alias's user");
    case Msgs::HelpPasswordFile: return QStringLiteral("the password is the first line of FILE; without it the password comes from QUARLO_PASSWORD or the terminal");
    case Msgs::HelpNoCommit: return QStringLiteral("roll back at the end instead of committing");
    case Msgs::HelpAsk: return QStringLiteral("ask questions on the terminal instead of taking the default answer");
    case Msgs::HelpLanguage: return QStringLiteral("the language of questions and messages: NAME.lng of the program folder (default: the one chosen in the windows, else the system's language)");
    case Msgs::HelpHelp: return QStringLiteral("this text; COMMAND --help: that command's usage");
    case Msgs::HelpVersion: return QStringLiteral("the program's version");
    // This text breaks its line with "\n", not "\r".
    case Msgs::HelpExitStatus: return QStringLiteral("Exit status: 0 success, 1 the job failed (the reason on standard error),\n2 usage error.");
    case Msgs::HelpRequired: return QStringLiteral("(required)");
    case Msgs::HelpOneRequired: return QStringLiteral("(this or the other one is required)");
    case Msgs::HelpThisText: return QStringLiteral("this text");
    case Msgs::HelpAlias: return QStringLiteral("the database alias (as in the alias list; any letter case)");
    case Msgs::HelpAliases: return QStringLiteral("alias names, one per line, sorted");
    case Msgs::HelpTables: return QStringLiteral("table names of the alias, one per line");
    case Msgs::HelpTablesSystem: return QStringLiteral("the system tables too");
    case Msgs::HelpSql: return QStringLiteral("execute-for-value: prints the value (NULL: an empty line); \"-\" reads the statement from standard input");
    case Msgs::HelpSqlStatement: return QStringLiteral("the statement; \"-\": read it from standard input (UTF-8, or Windows-1251 when the bytes are no UTF-8)");
    case Msgs::HelpQuery: return QStringLiteral("runs one statement (\"-\" or none: from standard input) and prints its whole result set (--out: to a file instead)");
    case Msgs::HelpQuerySql: return QStringLiteral("the statement; \"-\" or none: read it from standard input");
    // In the source, "\\t" is a backslash followed by t, so the help shows the escape sequences
    // themselves rather than control characters.
    case Msgs::HelpQueryFormat: return QStringLiteral("tsv (the default: tab between values, \\t \\n \\r \\\\ inside them), csv (RFC 4180), json (an array of objects) or table (aligned columns)");
    case Msgs::HelpQueryHeader: return QStringLiteral("the column names first (the default)");
    case Msgs::HelpQueryNoHeader: return QStringLiteral("no column names");
    case Msgs::HelpQueryOut: return QStringLiteral("write to FILE instead of standard output (\"-\"); the file appears only when complete");
    // The cp1251 note matches ReplacedChars, where characters the code page cannot hold become
    // "?".
    case Msgs::HelpQueryEncoding: return QStringLiteral("utf8 (the default) or cp1251 (what it cannot hold is written as \"?\")");
    case Msgs::HelpQueryNull: return QStringLiteral("the text written for NULL (empty by default; json writes null)");
    case Msgs::HelpRunScript: return QStringLiteral("runs the script files in order (\"-\": standard input); exit 1 when any file failed");
    case Msgs::HelpRunScriptFile: return QStringLiteral("script files, statements separated by GO or ;; lines; \"-\": standard input");
    case Msgs::HelpRunScriptBail: return QStringLiteral("stop at the first statement that fails");
    case Msgs::HelpRunScriptSingle: return QStringLiteral("keep nothing when any statement failed (by default what succeeded is committed)");
    case Msgs::HelpRunScriptEncoding: return QStringLiteral("read the files as cp1251 or utf8 instead of telling them apart");
    case Msgs::HelpExportText: return QStringLiteral("writes a table (--table) or a query's rows (--query) to a text file (--out; \"-\": standard output); an existing file is overwritten");
    case Msgs::HelpExportTable: return QStringLiteral("the table to export, whole");
    case Msgs::HelpExportQuery: return QStringLiteral("the statement whose rows are exported");
    case Msgs::HelpExportOut: return QStringLiteral("the file to write; \"-\": standard output");
    case Msgs::HelpExportTextNoHeader: return QStringLiteral("no title block and closing rule");
    case Msgs::HelpExportTextNoNames: return QStringLiteral("no line of column names");
    case Msgs::HelpExportTextFixed: return QStringLiteral("fixed-width columns");
    case Msgs::HelpExportTextDelimiter: return QStringLiteral("between values: tab (the default), none or one character");
    case Msgs::HelpExportTextCyrillic: return QStringLiteral("code page of the letters: windows (the default), dos or russian");
    case Msgs::HelpExportTextQuote: return QStringLiteral("text written around each value");
    case Msgs::HelpExportTextTitle: return QStringLiteral("the first line of the file");
    // The text names the options that the following help texts describe.
    case Msgs::HelpExportSql: return QStringLiteral("writes a table (--table) or a query's rows (--query) as an INSERT script (--out; \"-\": standard output); an existing file is overwritten. --exact: a lossless script for moving the rows to another database");
    case Msgs::HelpExportSqlInto: return QStringLiteral("the table name after \"insert into\" (default: the --table name)");
    case Msgs::HelpExportSqlExact: return QStringLiteral("NULL as null, ISO dates, reals and decimals with all their digits, binary data as hex");
    case Msgs::HelpExportSqlEncoding: return QStringLiteral("with --exact: utf8 (the default) or cp1251");
    case Msgs::HelpExportSqlTo: return QStringLiteral("with --exact: the destination's kind, for its literals (default: the alias's own)");
    case Msgs::HelpMove: return QStringLiteral("moves the rows of a table into a table of the same or another alias (fields matched by name); exit 1 when records were skipped or nothing was moved");
    case Msgs::HelpMoveSource: return QStringLiteral("the table to read");
    case Msgs::HelpMoveDestination: return QStringLiteral("the table to write");
    case Msgs::HelpMoveDeleteFirst: return QStringLiteral("empty the destination table first");
    case Msgs::HelpWhere: return QStringLiteral("move only the rows that meet the condition");
    case Msgs::HelpMoveCount: return QStringLiteral("rows to move (0: all, the default; -1: all without counting first)");
    // The table is chosen in this order: --into, then the file's directive line, then ImportData.
    case Msgs::HelpImportText: return QStringLiteral("appends the lines of a text file (TAB columns under a header of names, or name: value groups) to a table (--into, else the file's directive line, else ImportData); exit 1 when it failed");
    case Msgs::HelpImportTextFile: return QStringLiteral("the text file to read");
    case Msgs::HelpImportTextInto: return QStringLiteral("the table to append to");
    case Msgs::HelpImportTextGroupLayout: return QStringLiteral("the file holds groups of \"name: value\" lines instead of TAB columns");
    case Msgs::HelpImportTextGroupDelimiter: return QStringLiteral("the line that ends each group (default: an empty line)");
    case Msgs::HelpImportTextNoTransaction: return QStringLiteral("do not run the import in one transaction of its own");
    // The "++Table" marker and the ";;" separator are quoted literally.
    case Msgs::HelpDravik: return QStringLiteral("runs a Dravik script: \"++Table\" lines move the table from --source, other lines gathered to \";;\" run as SQL; exit 1 when a line failed");
    case Msgs::HelpDravikScript: return QStringLiteral("the Dravik script file");
    case Msgs::HelpDravikSource: return QStringLiteral("the alias the \"++Table\" lines read from");
    case Msgs::HelpDravikCount: return QStringLiteral("rows to move per table (0: all)");
    case Msgs::HelpDravikDeleteFirst: return QStringLiteral("empty each destination table first");
    case Msgs::HelpDravikQuiet: return QStringLiteral("show no exception boxes for the lines that fail");
    case Msgs::HelpExportStructure: return QStringLiteral("writes the procedures and functions, views and triggers of the alias to a definition file (.ddf)");
    case Msgs::HelpStructureFileWrite: return QStringLiteral("the definition file to write");
    // Ends the help texts, all of which are plain texts without % places except HelpUsage.
    case Msgs::HelpImportStructure: return QStringLiteral("drops and re-creates them from a definition file in one transaction; exit 1 with the Error(s) lines when it fails");
    case Msgs::HelpStructureFileRead: return QStringLiteral("the definition file to read");
    // The number is put in by QString::arg here, not by FormatMsg. 9999 gives "Missing message
    // 9999. Check the "*.lng" file.", the same wording BuildMessageTable pads with.
    default: return QStringLiteral("Missing message %1. Check the \"*.lng\" file.").arg(n);
    }
}

QStringList MessageLineProblems(const QStringList& sectionLines)
{
    QStringList problems;
    // Positions 0 through LastMessage inclusive are checked. Lines after that are not looked at.
    for (int n = 0; n <= LastMessage; ++n) {
        // The key is zero-padded to four digits: 7 gives "0007", 123 gives "0123".
        const QString key = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
        // Reporting and moving on keeps at() within range. With three lines, each of 3 to
        // LastMessage gives "message 0003: no line (the section ends at 3)".
        if (n >= sectionLines.size()) {
            problems << QStringLiteral("message %1: no line (the section ends at %2)").arg(key).arg(sectionLines.size());
            continue;
        }
        const QString& line = sectionLines.at(n);
        // Both the key and the "=" straight after it must match. "0012 = x" fails and is reported
        // with the line cut to 40 characters. An empty section yields one problem per message.
        if (line.left(4) != key || line.mid(4, 1) != QLatin1String("="))
            problems << QStringLiteral("message %1: line %2 is \"%3\"").arg(key).arg(n).arg(line.left(40));
    }
    return problems;
}
