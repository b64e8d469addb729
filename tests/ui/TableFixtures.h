#pragma once
// What the table window tests share: a main window on a small SQLite
// database, table windows opened through F5, and ways to read and drive
// their grids.
#include "ScriptedPrompter.h"
#include "UiFixtures.h"

#include "db/Connection.h"
#include "db/Table.h"
#include "table/DbGrid.h"
#include "table/DbGridModel.h"
#include "table/DbTableUnit.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

// Cust and Ord are a master-detail pair; S holds texts for the column
// sum; E is empty; U refuses an empty name.
inline QStringList tableFixture()
{
    return {
        "CREATE TABLE Cust (Id INTEGER PRIMARY KEY, Name VARCHAR(20), City VARCHAR(20), Amount REAL, Note TEXT)",
        "INSERT INTO Cust VALUES (1, 'Alpha', 'Sofia', 10.5, 'first line' || char(13, 10) || 'second line')",
        "INSERT INTO Cust VALUES (2, 'Beta', 'Varna', NULL, NULL)",
        "INSERT INTO Cust VALUES (3, 'Gamma', 'Sofia', 2, '')",
        "CREATE TABLE Ord (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER, Item VARCHAR(20), Qty INTEGER)",
        "INSERT INTO Ord VALUES (10, 1, 'b', 1)",
        "INSERT INTO Ord VALUES (11, 1, 'a', 2)",
        "INSERT INTO Ord VALUES (12, 2, 'c', 3)",
        "INSERT INTO Ord VALUES (13, 3, 'd', 4)",
        "INSERT INTO Ord VALUES (14, 1, 'c', 5)",
        "CREATE TABLE S (Id INTEGER PRIMARY KEY, V VARCHAR(10))",
        "INSERT INTO S VALUES (1, '1,5')",
        "INSERT INTO S VALUES (2, '')",
        "INSERT INTO S VALUES (3, 'x')",
        "CREATE TABLE E (Id INTEGER PRIMARY KEY, V VARCHAR(10))",
        "CREATE TABLE U (Id INTEGER PRIMARY KEY, Name VARCHAR(10) NOT NULL)",
        "INSERT INTO U VALUES (1, 'one')",
        "INSERT INTO U VALUES (2, 'two')",
    };
}

// The main window with the commands it receives recorded.
class TableTestForm : public TestForm {
public:
    QList<int> commands;
    QList<intptr_t> arguments;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == CommandEvent::eventType()) {
            auto* c = static_cast<CommandEvent*>(e);
            commands << c->code();
            arguments << c->lParam();
        }
        return TestForm::event(e);
    }
};

class TableWindowFixture {
public:
    ScriptedPrompter prompter;
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TableTestForm> form;
    QString file;

    void start(const QStringList& extra = {})
    {
        env = std::make_unique<TestEnv>();
        file = env->addSqliteAlias("T");
        execSqlite(file, tableFixture() + extra);
        prompter.clear();
        form = StartMainWindow<TableTestForm>("T");
        QVERIFY(form->TargetDatabase.connected());
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void stop()
    {
        form.reset();
        env.reset();
    }
    // As start, on the driver of a case ("sqlite", or "postgres": a
    // database of its own on the test server) with only the given tables.
    // False when there is no PostgreSQL server (the caller skips).
    bool startOn(const QString& driver, const QStringList& statements)
    {
        stop();
        env = std::make_unique<TestEnv>();
        if (driver == QLatin1String("postgres")) {
            if (!env->createPostgresDatabase(QStringLiteral("quarlo_window")))
                return false;
            env->addPostgresAlias(QStringLiteral("T"), QStringLiteral("quarlo_window"));
        } else {
            file = env->addSqliteAlias(QStringLiteral("T"));
            execSqlite(file, {});
        }
        {
            Connection c;
            c.setDatabaseName(QStringLiteral("T"));
            c.setAliasName(QStringLiteral("T"));
            c.open();
            for (const QString& s : statements)
                c.execute(s);
            c.commit();
        }
        prompter.clear();
        form = StartMainWindow<TableTestForm>(QStringLiteral("T"));
        form->activateWindow();
        return form->TargetDatabase.connected() && QTest::qWaitForWindowActive(form.get());
    }

    // A new table window from F5, with the table chosen by Enter when given.
    TDbTableForm* open(const QString& table = {})
    {
        const int before = int(form->ChildForms().size());
        QTest::keyClick(form.get(), Qt::Key_F5);
        if (form->ChildForms().size() != before + 1)
            return nullptr;
        auto* w = qobject_cast<TDbTableForm*>(form->ChildForms().last());
        if (w && !table.isEmpty())
            choose(w, table);
        return w;
    }
    static void choose(TDbTableForm* w, const QString& table)
    {
        w->cbTableName->setCurrentIndex(w->cbTableName->findText(table));
        QTest::keyClick(w->cbTableName, Qt::Key_Return);
    }
    void activate(TDbTableForm* w)
    {
        form->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    }

    static int column(TDbTableForm* w, const QString& field)
    {
        for (int c = 0; c < w->dsData->columnCount(); ++c)
            if (w->dsData->FieldAt(c)->name().compare(field, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    static QString cell(TDbTableForm* w, int row, const QString& field)
    {
        return w->dsData->data(w->dsData->index(row, column(w, field)), Qt::DisplayRole).toString();
    }
    static QStringList columnTexts(TDbTableForm* w, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < w->dsData->rowCount(); ++r)
            out << cell(w, r, field);
        return out;
    }
    static void select(TDbTableForm* w, int row, const QString& field)
    {
        w->dbgData->setFocus();
        w->dbgData->setCurrentIndex(w->dsData->index(row, column(w, field)));
    }
    // What the window's connection reads now (its own changes included).
    QStringList read(const QString& sql)
    {
        QStringList out;
        QSqlQuery q = form->TargetDatabase.openQuery(sql);
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return out;
    }
    Table* table(TDbTableForm* w) { return w->tblData; }
};
