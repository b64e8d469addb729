// The export commands of the table and query windows: what the grid shows
// (visible columns in grid order) goes to the file; settings of the
// data-only export are put back afterwards.
#include "TableFixtures.h"

#include "CliRunner.h"

#include "export/ExportTxtOpts.h"
#include "query/SqlQueryUnit.h"
#include "query/FindDlg.h"
#include "editor/SqlEditor.h"
#include "session/SessionState.h"

#include <QApplication>
#include <QtTest>

// One fixture is shared by all tests: init starts it and cleanup stops it, while the prompter is
// installed once for the whole case.
class WindowExportsTest : public QObject {
    Q_OBJECT
    TableWindowFixture fx;

    // Queues an accepted file-dialog answer naming a path under the environment root; it must be
    // called before the command whose dialog should receive it.
    QString chooseFile(const QString& name)
    {
        const QString path = fx.env->root() + name;
        FileDialogResult chosen;
        chosen.accepted = true;
        chosen.files << path;
        fx.prompter.fileAnswers.enqueue(chosen);
        return path;
    }
    // A missing file reads as an empty array, so later comparisons fail instead of the test
    // stopping.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        InstallPrompter(&fx.prompter);
        // Windows are closed between tests; without this the application could quit when the last
        // one goes.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init() { fx.start(); }
    void cleanup()
    {
        // Any Find dialog still existing is deleted here so it cannot carry over into the next
        // test.
        delete TEdFindDlg::Existing();
        fx.stop();
    }

    void tableWindowExports()
    {
        TDbTableForm* w = fx.open("Ord");
        QVERIFY(w);
        // Item is hidden and Qty moved in front of CustNo.
        w->dbgData->setColumnHidden(fx.column(w, "Item"), true);
        QHeaderView* header = w->dbgData->horizontalHeader();
        // Qty is moved to CustNo's visual position, pushing CustNo right: the visible order
        // becomes OrderNo, Qty, CustNo, which the exports below must follow.
        header->moveSection(header->visualIndex(fx.column(w, "Qty")), header->visualIndex(fx.column(w, "CustNo")));

        const QString data = chooseFile("ord.txt");
        // A copy is taken after setting ";" so the data-only export can be shown to restore every
        // compared option afterwards.
        State().ExportTxtOpts.delimiter = ";";
        const TExportTxtOpts before = State().ExportTxtOpts;
        DeliverCommand(w, cmExportTextData);
        QCOMPARE(State().ExportTxtOpts.delimiter, before.delimiter); // settings put back
        QCOMPARE(State().ExportTxtOpts.headerAndFooter, before.headerAndFooter);
        const QList<QByteArray> lines = read(data).split('\n');
        // The hidden Item is the source's last column: the visible ones all
        // end with the delimiter.
        QCOMPARE(lines.value(0).trimmed(), QByteArray("OrderNo;Qty;CustNo;"));
        QCOMPARE(lines.value(1).trimmed(), QByteArray("10;1;1;"));
        // Six line breaks: one header line plus the five rows that the SQL export below turns into
        // five inserts.
        QCOMPARE(int(read(data).count("\n")), 6);

        const QString full = chooseFile("ord-full.txt");
        DeliverCommand(w, cmExportText);
        // The full text export, unlike the data-only one, includes the window title.
        QVERIFY(read(full).contains(w->windowTitle().toLatin1()));

        const QString sql = chooseFile("ord.sql");
        DeliverCommand(w, cmExportSql);
        QCOMPARE(fx.prompter.fileRequests.last().title, QString("Export to SQL"));
        const QByteArray script = read(sql);
        QVERIFY2(script.startsWith("insert into \"Ord\" (\"OrderNo\", \"Qty\", \"CustNo\") \r\nvalues(10, 1, 1);"),
                 script.constData());
        // The SQL script follows the grid too: Item is left out, Qty comes before CustNo, and
        // there is one insert per row.
        QCOMPARE(int(script.count("insert into \"Ord\"")), 5);

        // An empty table exports nothing as SQL: no dialog is shown.
        TDbTableForm* empty = fx.open("E");
        // The number of file requests is taken first; an unchanged count proves no file dialog was
        // opened for the empty table.
        const int asked = int(fx.prompter.fileRequests.size());
        DeliverCommand(empty, cmExportSql);
        QCOMPARE(int(fx.prompter.fileRequests.size()), asked);
    }

    void queryWindowExportsAllFields()
    {
        // F6 opens a new query window, which is the last child; F9 then runs the editor's text
        // while the editor has focus.
        QTest::keyClick(fx.form.get(), Qt::Key_F6);
        auto* w = qobject_cast<TSqlQueryForm*>(fx.form->ChildForms().last());
        QVERIFY(w);
        w->edSQL->setText("select Id, Name from Cust order by Id");
        w->edSQL->setFocus();
        QTest::keyClick(w->edSQL, Qt::Key_F9);
        QVERIFY(w->DataSet && w->DataSet->active());
        // Name is hidden in the grid, yet the SQL export below still writes it: query exports take
        // every field of the result.
        w->dbgData->setColumnHidden(1, true);
        const QString sql = chooseFile("q.sql");
        DeliverCommand(w, cmExportSql);
        const QByteArray script = read(sql);
        // All fields of the result, hidden grid column too; the table name is empty.
        QVERIFY2(script.startsWith("insert into \"\" (\"Id\", \"Name\") \r\nvalues(1, 'Alpha');"), script.constData());
        const QString text = chooseFile("q.txt");
        DeliverCommand(w, cmExportText);
        const QByteArray exported = read(text);
        QVERIFY(exported.contains("Export"));
        QVERIFY(exported.contains("select Id, Name from Cust order by Id"));
    }

    // The command line writes the bytes the window's export writes: the
    // same fields, display formats and widths (the window's columns at
    // their default sizes), for a table and for a query, in every layout.
    void commandLineWritesTheWindowsBytes_data()
    {
        // Rows cover every kind with fixed width on and off and header on and off, except sql,
        // which keeps only the unfixed layout with a header: four table, four query and one sql
        // row.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("header");
        for (const char* kind : {"table", "query", "sql"})
            for (bool fixed : {false, true})
                for (bool header : {true, false}) {
                    if (QString(kind) == "sql" && (fixed || !header))
                        continue;
                    QTest::addRow("%s%s%s", kind, fixed ? ", fixed" : "", header ? "" : ", no header")
                        << kind << fixed << header;
                }
    }
    void commandLineWritesTheWindowsBytes()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fixed);
        QFETCH(bool, header);
        // The data mixes numeric scales, a real, dates, NULLs, an empty string, a long text and a
        // long column title, so formats and column widths are all exercised.
        execSqlite(fx.file,
                   {"CREATE TABLE Money (Id INTEGER PRIMARY KEY, Customer VARCHAR(40), Total NUMERIC(12,2), "
                    "Rate DECIMAL(9,4), Price REAL, Shipped DATE, AVeryLongColumnTitleForTheWidth INTEGER, Note TEXT)",
                    "INSERT INTO Money VALUES (1, 'Tsvetna Gradina OOD', 1234.5, 0.125, 2.5, '2024-03-05', 7, 'a')",
                    "INSERT INTO Money VALUES (2, 'Ars Longa SRL, Pazardzhik branch of the company', 5000, 2, "
                    "10, NULL, NULL, NULL)",
                    "INSERT INTO Money VALUES (3, NULL, NULL, NULL, NULL, '2025-12-31', -3, '')"});
        const QString sql = "select * from Money order by Id";
        TDbTableForm* w = nullptr;
        if (kind == "query") {
            QTest::keyClick(fx.form.get(), Qt::Key_F6);
            auto* q = qobject_cast<TSqlQueryForm*>(fx.form->ChildForms().last());
            QVERIFY(q);
            q->edSQL->setText(sql);
            q->edSQL->setFocus();
            QTest::keyClick(q->edSQL, Qt::Key_F9);
            w = q;
        } else {
            // With no table name given, the window fills its table list and Money is chosen from
            // it.
            w = fx.open();
            w->FillTableNames();
            fx.choose(w, "Money");
        }
        QVERIFY(w && w->DataSet && w->DataSet->active());
        QVERIFY(fx.prompter.boxes.isEmpty());

        // A fresh options object with only two fields set, so nothing set by an earlier test
        // reaches the export.
        TExportTxtOpts options;
        options.fixedWidth = fixed;
        options.headerAndFooter = header;
        State().ExportTxtOpts = options;
        const QString fromWindow = chooseFile("window.out");
        DeliverCommand(w, kind == "sql" ? cmExportSql : cmExportText);
        QVERIFY(QFile::exists(fromWindow));

        const QString fromCli = fx.env->root() + "cli.out";
        QStringList args{kind == "sql" ? "export-sql" : "export-text", "T"};
        // The command line gets the same choices as the window: the command by kind, a table or
        // query source, and the fixed and no-header flags.
        args << (kind == "query" ? QStringList{"--query", sql} : QStringList{"--table", "Money"});
        if (fixed)
            args << "--fixed";
        if (!header)
            args << "--no-header";
        args << "--out" << fromCli;
        const CliResult r = RunCli(*fx.env, args);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QByteArray window = read(fromWindow), cli = read(fromCli);
        // The NUMERIC(12,2) value 1234.5 must appear as 1234.50, showing display formats were
        // applied before the byte-for-byte comparison.
        QVERIFY2(window.contains("1234.50"), window.constData());
        QCOMPARE(cli, window);
    }
};

QTEST_MAIN(WindowExportsTest)
#include "tst_windowexports.moc"
