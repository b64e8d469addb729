/*
 * Writes a definition file of tab-separated Object, Name and Definition rows in the order
 * functions, views, triggers. The text-export options are forced to bare fields, and the caller's
 * options are restored when ExportStructure returns. The function rows go straight into the target
 * file. The view rows and then the trigger rows each go to the temporary file, which is appended
 * to the target. Before each kind is written, a separate pass shows a warning box for any
 * definition with odd quotes or question marks. Any failure removes the target file, and the
 * temporary file is always removed.
 */
#include "StructureExport.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "export/ExportSource.h"
#include "export/TextExport.h"
#include "scripts/ScriptLog.h"
#include "session/Paths.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "session/ZelUtil.h"

#include <QFile>

namespace {

// The definition file is fields and TABs only.
void useDefinitionFileSettings()
{
    // These are the shared session options changed in place; ExportStructure saves them with
    // ExportTxtOptsRestorer before calling this.
    TExportTxtOpts& o = State().ExportTxtOpts;
    o.delimiter = QStringLiteral("\t");
    o.headerAndFooter = false;
    o.columnNames = false;
    o.pageBreaks = false;
    o.fixedWidth = false;
    o.cyrillicSet = TExportTxtOpts::CyrWindows;
    o.beforeText.clear();
    o.afterText.clear();
    // Nothing may stand around a value, or the file would not read back.
    o.valueQuote.clear();
    o.footerValues.reset();
}

// Shows the warning of every definition that needs one, even while boxes
// are otherwise quiet.
void warnAboutDefinitions(Query& query)
{
    // This read pass is separate from the export itself, and the query is closed again when it
    // ends.
    query.open();
    while (!query.eof()) {
        const QString text = DefinitionWarningText(query.field(0)->asString(), query.field(1)->asString(),
                                                   query.field(2)->asString());
        if (!text.isEmpty()) {
            // The quiet count is saved, set to zero so the box shows, and then put back.
            const qint16 quiet = State().MessageQuietCount;
            State().MessageQuietCount = 0;
            MessageBox(text, QStringLiteral("Warning !!!"), Mb::IconExclamation);
            State().MessageQuietCount = quiet;
        }
        query.next();
    }
    query.close();
}

// One kind's rows into a file; false when the text export failed (it has
// shown why).
bool exportKind(Query& query, const QString& fileName)
{
    warnAboutDefinitions(query);
    QString message;
    // ExportText fills message only on failure, so an empty message means success.
    ExportText(ExportSource(query), {}, message, fileName, QStringLiteral("Structure"));
    query.close();
    return message.isEmpty();
}

}

QString StructureTempFile() { return Paths::mapWindowsPath(QStringLiteral("c:\\DbStrucExport12694134302.tmp")); }

void ShowStructureSorry()
{
    MessageBox(QStringLiteral("For now, this function only works with Sybase SQL Anywhere databases."),
               QStringLiteral("Sorry"), Mb::IconStop);
}

QString DefinitionWarningText(const QString& object, const QString& name, const QString& definition)
{
    // Parity check: the definition it's holds one single quote, so it is warned about, while 'a'
    // is not.
    const bool oddSingle = definition.count(u'\'') % 2 != 0;
    const bool oddDouble = definition.count(u'"') % 2 != 0;
    const bool question = definition.contains(u'?');
    if (!oddSingle && !oddDouble && !question)
        return {};
    // Lines of the box text are separated by CR.
    QString text = QStringLiteral("The definition of ") + object + QStringLiteral(" \"") + name
        + QStringLiteral("\" contains:\r\r");
    if (oddSingle)
        text += QStringLiteral(">> Odd number of  '  (single quote) characters\r");
    if (question)
        text += QStringLiteral(">> one or more  ?  (question mark) characters\r");
    if (oddDouble)
        text += QStringLiteral(">> Odd number of  \"  (double quote) characters\r");
    text += QStringLiteral("\rwhich may cause problems when importing to database through BDE. "
                           "You should check if the import is OK !!!\r"
                           "It is recomended to alter the definition to avoid this!");
    return text;
}

bool ExportStructure(const QString& fileName, StructureServer server)
{
    const StructureCatalog catalog(server);
    const QString temp = StructureTempFile();
    // The restorer is created before the options change, so every return path brings back the
    // caller's settings.
    ExportTxtOptsRestorer restore;
    useDefinitionFileSettings();

    Query query;
    query.setObjectName(QStringLiteral("StrucQuery"));
    // The export reads from the work query's database when there is one.
    if (State().WorkQuery)
        query.setDatabaseName(State().WorkQuery->databaseName());

    bool ok = true;
    try {
        query.setSql(catalog.exportQuery(StructureKind::Function));
        // Functions start the target file; views and triggers are appended after it, which keeps
        // the file in the order the importer expects.
        ok = exportKind(query, fileName);
        for (StructureKind kind : {StructureKind::View, StructureKind::Trigger}) {
            // The first failed kind ends the loop, and the partial file is removed below.
            if (!ok)
                break;
            query.setSql(catalog.exportQuery(kind));
            ok = exportKind(query, temp);
            if (ok)
                AppendFileToFile(fileName, temp);
        }
    } catch (const std::exception& e) {
        // A DbError shows its own message; any other exception shows what().
        const auto* db = dynamic_cast<const DbError*>(&e);
        MessageBox(db ? db->message() : QString::fromUtf8(e.what()), Msg(2), Mb::IconStop);
        ok = false;
    }
    // A file without all three parts would import as if the missing
    // objects had been dropped on purpose: it does not stay.
    if (!ok)
        QFile::remove(fileName);
    // The temporary file is removed whether the export succeeded or failed.
    QFile::remove(temp);
    return ok;
}

void ExportStructureCommand(FileDialogRequest& dialog, const QString& databaseName)
{
    // The server is checked before any dialog appears, so an unsupported database only sees the
    // Sorry box.
    const StructureServer server = StructureServerOf(State().CurrentConnection.data());
    if (server == StructureServer::None) {
        ShowStructureSorry();
        return;
    }
    dialog.filterIndex = 4;
    dialog.title = QStringLiteral("Export database structure");
    dialog.fileName = databaseName + QStringLiteral(".ddf");
    dialog.initialDir.clear();
    // The export works on a copy of the shared dialog, so save, multiSelect and defaultExt do not
    // carry over to its other uses. Only the chosen filter is written back.
    FileDialogRequest request = dialog;
    // A new file is named here: the dialog must let the user type one.
    request.save = true;
    request.multiSelect = false;
    request.defaultExt = QStringLiteral("ddf");
    const FileDialogResult result = ChooseFiles(request);
    if (!result.accepted || result.files.isEmpty())
        return;
    dialog.filterIndex = result.filterIndex;
    // The result is not checked, because ExportStructure has already shown any failure.
    ExportStructure(result.files.first(), server);
}
