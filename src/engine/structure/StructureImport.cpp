#include "StructureImport.h"

#include "CatalogReader.h"
#include "DdfFile.h"
#include "StructureExport.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "session/JobCancel.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"
#include "text/CodePage.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"

namespace {

const QString kTransaction = QStringLiteral("UpdateStruc");

// The objects of a kind as the progress names them ("Views"); a word the
// program does not know stands as the file writes it.
QString KindsText(const QString& word)
{
    static const QList<QPair<QString, int>> kinds{{QStringLiteral("Function"), Msgs::StructureFunctions},
                                                  {QStringLiteral("View"), Msgs::StructureViews},
                                                  {QStringLiteral("Trigger"), Msgs::StructureTriggers}};
    for (const auto& [kind, message] : kinds)
        if (word == kind)
            return Msg(message);
    return word + QLatin1Char('s');
}

Connection* workConnection()
{
    if (State().WorkQuery)
        if (Connection* c = Connection::find(State().WorkQuery->databaseName()))
            return c;
    if (Connection* c = State().CurrentConnection.data())
        return c;
    throw DbError(Msg(Msgs::DatabaseNotSelected));
}

// Runs a statement through execute-for-value with failures collected, not
// raised; true when it ran.
bool runCollected(const QString& sql)
{
    // The import is one transaction: a stop rolls all of it back, so the
    // database keeps its triggers, views and functions as they were.
    StopIfCancelled(Msg(Msgs::StructureImportStopped));
    ExecuteForValue(sql);
    if (State().LastSqlFailed && State().LastErrorKind == DbError::Cancelled)
        throw DbError(State().LastErrorText, DbError::Cancelled);
    return State().LastSqlFailed == 0;
}

// Drops the objects of one kind. An object that others still need (a view
// under another view, on servers that check) is tried again after the rest
// of its kind; a drop that still fails when a round changes nothing ends
// the import with the server's message.
void dropKind(const StructureCatalog& catalog, StructureKind kind, CatalogReader& reader)
{
    const CatalogRows rows = reader.rows(catalog.dropQuery(kind));
    if (rows.isEmpty())
        return;
    ProgressSink& progress = Progress();
    progress.setMaximum(int(rows.size()) - 1);
    progress.setLabel(FormatMsg(Msg(Msgs::StructureDropping), {KindsText(rows.rows.first().value(0).toString())}));
    QList<qsizetype> left;
    for (qsizetype i = 0; i < rows.size(); ++i)
        left << i;
    int done = 0;
    QString lastError;
    while (!left.isEmpty()) {
        QList<qsizetype> failed;
        {
            QuietMessages quiet;
            struct Restore {
                bool saved = State().ContinueOnSqlError;
                ~Restore() { State().ContinueOnSqlError = saved; }
            } restore;
            State().ContinueOnSqlError = true;
            for (qsizetype i : left) {
                if (runCollected(catalog.dropStatement(rows, i)))
                    progress.setProgress(++done);
                else {
                    failed << i;
                    lastError = State().LastErrorText;
                }
            }
        }
        if (failed.size() == left.size()) {
            MessageBox(lastError, Msg(Msgs::CaptionSqlException), Mb::IconStop);
            throw DbError(lastError);
        }
        left = failed;
    }
}

// The creation passes; returns the failures of the last pass.
QStringList createObjects(QStringList& lines, const StructureCatalog& catalog)
{
    ProgressSink& progress = Progress();
    progress.setMaximum(int(lines.size()) - 1);
    int created = 0;
    QStringList failures;
    bool left = true;
    for (int pass = 0; pass < kStructurePasses && left; ++pass) {
        failures.clear();
        left = false;
        for (QString& line : lines) {
            Ddf::Line object;
            if (!Ddf::ParseLine(line, object))
                continue;
            progress.setLabel(FormatMsg(Msg(Msgs::StructureCreating), {KindsText(object.object)}));
            bool ok = runCollected(object.definition);
            if (ok) {
                // A server that stores a definition without trying it
                // (SQLite views) is asked to use it now; what cannot be
                // used goes again and waits for a later pass.
                const QString check = catalog.checkStatement(object.object, object.name);
                if (!check.isEmpty() && !runCollected(check)) {
                    const QString reason = State().LastErrorText;
                    runCollected(QStringLiteral("DROP ") + object.object + u' ' + DoubleQuoted(object.name));
                    State().LastErrorText = reason;
                    ok = false;
                }
            }
            if (!ok) {
                failures << object.object + u' ' + object.name + QStringLiteral(":\r") + State().LastErrorText;
                left = true;
                continue;
            }
            line.clear();
            progress.setProgress(++created);
        }
    }
    return failures;
}

}

QString ImportStructure(const QString& fileName, StructureServer server)
{
    const StructureCatalog catalog(server);
    ProgressSink& progress = Progress();
    progress.setCaption(Msg(53));
    progress.clearCancel();
    progress.show();
    struct Hide {
        ~Hide() { Progress().hide(); }
    } hide;

    BeginWork(kTransaction);
    QString result;
    try {
        QStringList lines = CodePage::readLines(fileName);
        State().LastErrorText.clear();
        ConnectionReader reader(*workConnection());
        for (StructureKind kind : {StructureKind::Trigger, StructureKind::View, StructureKind::Function})
            dropKind(catalog, kind, reader);

        QStringList failures;
        {
            State().ContinueOnSqlError = true;
            State().ExecuteSelectAsStatement = true;
            QuietMessages quiet;
            struct Clear {
                ~Clear()
                {
                    State().ExecuteSelectAsStatement = false;
                    State().ContinueOnSqlError = false;
                }
            } clear;
            failures = createObjects(lines, catalog);
        }
        for (const QString& failure : failures)
            result += QStringLiteral(">> ") + failure + u'\r';
    } catch (const DbError& e) {
        result = e.message();
        if (result.isEmpty())
            result = Msg(Msgs::StructureImportFailed);
    }

    if (result.isEmpty()) {
        try {
            CommitWork(kTransaction);
            return result;
        } catch (const DbError& e) {
            result = e.message();
        }
    }
    try {
        RollbackWork(kTransaction);
    } catch (const DbError& e) {
        // The connection itself failed (a lost server rolls back on its own);
        // the helpers' depth must not stay raised for the next caller.
        if (State().TransactionDepth > 0)
            --State().TransactionDepth;
        result += QStringLiteral("\r") + e.message();
    }
    return result;
}

void ImportStructureCommand(FileDialogRequest& dialog, const QString& databaseName)
{
    const StructureServer server = StructureServerOf(State().CurrentConnection.data());
    if (server == StructureServer::None) {
        ShowStructureSorry();
        return;
    }
    dialog.filterIndex = 4;
    dialog.title = Msg(Msgs::DialogImportStructure);
    dialog.fileName = databaseName + QStringLiteral(".ddf");
    dialog.initialDir.clear();
    FileDialogRequest request = dialog;
    request.multiSelect = false;
    const FileDialogResult result = ChooseFiles(request);
    if (!result.accepted || result.files.isEmpty())
        return;
    dialog.filterIndex = result.filterIndex;
    const QString errors = ImportStructure(result.files.first(), server);
    if (!errors.isEmpty())
        ShowMessageList(Msg(Msgs::CaptionErrors), QString(), errors, true, nullptr);
    else
        MessageBox(Msg(Msgs::StructureImported), Msg(0), Mb::IconInformation);
}
