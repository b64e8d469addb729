#pragma once
#include <QString>
#include <QStringList>

// Positions of the message table (the lines of a language file's "Strings"
// section) that the program names. Positions below 86 are used by their
// numbers where the program reads them; the texts added later have names.
// A new text takes the next number and gets its line in every shipped
// language file and its built-in wording in BuiltInMessage.
namespace Msgs {
enum : int {
    CaptionConfirmation = 86,
    CaptionSqlException = 87,
    CaptionBdeException = 88,
    CaptionExportError = 89,
    CaptionQuest = 90,
    CaptionInformation = 91,
    CaptionWarning = 92,
    QuitProgram = 93,
    PendingChanges = 94,
    TableCaption = 95,
    CancelledByUser = 96,
    StoppedByUser = 97,
    DravikStopped = 98,
    StatementOne = 99,
    StatementMany = 100,
    MoveOne = 101,
    MoveMany = 102,
    StructureImportStopped = 103,
    InvalidOrEmptyFile = 104,
    DatabaseNameMissing = 105,
    Synchronized = 106,
    NotSynchronized = 107,
    SyncCaption = 108,
    OnlyTablesSorted = 109,
    DeleteAllRecords = 110,
    DeleteRecordWide = 111,
    DeleteRecord = 112,
    RepeatValue = 113,
    RecordChanged = 114,
    RecordsChanged = 115,
    RowExported = 116,
    RowsExported = 117,
    ContinueExecution = 118,
    UnknownName = 119,
    GeneralErrorNotMoved = 120,
    RecordsSkipped = 121,
    TableDone = 122,
    NoMatchingFields = 123,
    ProblemRecord = 124,
    CaptionSqlExceptionInfo = 125,
    CaptionSqlExceptionOn = 126,
    DeletingDataFrom = 127,
    MovingDataTo = 128,
    DravikChanged = 129,
    MissingAliasOrTable = 130,
    DeleteAllDataFrom = 131,
    NotFound = 132,
    DatabaseNotSelected = 133,
    StructureDropping = 134,
    StructureCreating = 135,
    StructureFunctions = 136,
    StructureViews = 137,
    StructureTriggers = 138,
};
}

// The highest position the program reads: a language file must have every
// line up to here (scripts/lang-keys.sh and the language file test check).
inline constexpr int LastMessage = Msgs::StructureTriggers;

// The program's own wording of message n, what Msg(n) gives when no language
// file fills that position; the filler text for a position nobody names.
QString BuiltInMessage(int n);

// What is wrong with the lines of a "Strings" section for the program of
// today: a position up to LastMessage without its line, or a line whose
// four-digit key is not its position (the table counts lines, so one line
// left out moves every later message). One text per fault; empty when none.
QStringList MessageLineProblems(const QStringList& sectionLines);
