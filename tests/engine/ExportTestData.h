#pragma once
// Shared by the export tests: a SQLite alias with small tables, grid columns
// from a short text, fixture files and the write-limit trick that makes a
// write fail the way a full disk does.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Query.h"
#include "db/Table.h"
#include "session/SessionState.h"
#include "db/Field.h"
#include "export/ExportSource.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace ExportTestData {

inline QByteArray readBytes(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing file ") + fileName.toUtf8() + '>';
    return f.readAll();
}

inline QByteArray fixture(const QString& name)
{
    return readBytes(QStringLiteral(QUARLO_FIXTURES "/export/") + name);
}

// The alias EXP on a fresh SQLite file holding
//   People (ID, NAME, CITY, NOTE): three rows with Cyrillic, quotes, escapes
//   T (ID, NAME): 1, O'Neil
//   D (ID, NAME, BORN, AMOUNT): NULLs of every kind and a date
inline std::unique_ptr<Connection> openExp(const TestEnv& env)
{
    const QString file = env.root() + "exp.db";
    if (!QFile::exists(file)) {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
    }
    env.addSqliteAlias("EXP", file);
    auto c = std::make_unique<Connection>();
    c->setDatabaseName("EXP");
    c->setAliasName("EXP");
    c->open();
    c->execute("CREATE TABLE People (ID INTEGER PRIMARY KEY, NAME VARCHAR(12), CITY VARCHAR(10), NOTE TEXT)");
    c->execute(QString::fromUtf8("INSERT INTO People VALUES (1, 'Ivan', 'Sofia', 'a' || char(9) || 'b')"));
    c->execute(QString::fromUtf8("INSERT INTO People VALUES (2, 'Жя', NULL, 'line1' || char(13) || char(10) || 'line2')"));
    c->execute(QString::fromUtf8("INSERT INTO People VALUES (3, 'O''Neil', 'Varna', 'back\\slash')"));
    c->execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))");
    c->execute("INSERT INTO T VALUES (1, 'O''Neil')");
    c->execute("CREATE TABLE D (ID INTEGER PRIMARY KEY, NAME VARCHAR(10), BORN DATE, AMOUNT NUMERIC(8,2))");
    c->execute("INSERT INTO D VALUES (1, NULL, '2020-01-15', NULL)");
    c->execute("INSERT INTO D VALUES (2, 'x', NULL, 12.5)");
    c->execute("COMMIT WORK");
    return c;
}

// Grid columns from "ID:4:R,-NAME,CITY:3:L": a leading "-" hides the
// column; the width (characters) and L/R/C alignment are optional.
inline QList<ExportColumn> gridColumns(const Dataset& ds, const QString& layout)
{
    QList<ExportColumn> out;
    for (QString part : layout.split(u',')) {
        const bool visible = !part.startsWith(u'-');
        if (!visible)
            part.remove(0, 1);
        const QStringList bits = part.split(u':');
        ExportColumn c = ExportSource::columnOf(*ds.fieldByName(bits.value(0)));
        c.visible = visible;
        if (bits.size() > 1)
            c.width = bits.at(1).toInt();
        if (bits.size() > 2)
            c.alignment = bits.at(2) == "R"   ? ExportAlignment::Right
                          : bits.at(2) == "C" ? ExportAlignment::Center
                                              : ExportAlignment::Left;
        out << c;
    }
    return out;
}

// Files in a folder, hidden ones too (a save file's temporary would be one).
inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Limits the size of files this process may write, so a write fails with
// "File too large" as it would on a full disk. Undone when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};


// What the export tests share: a fresh environment with the export
// database EXP, a scripted prompter installed, and a folder for the output.
class ExportFixture {
protected:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Connection> db;
    ScriptedPrompter prompter;

    void startExportFixture()
    {
        env = std::make_unique<TestEnv>();
        prompter.clear();
        InstallPrompter(&prompter);
        db = openExp(*env);
        QDir().mkpath(outDir());
    }
    void stopExportFixture()
    {
        db.reset();
        env.reset();
    }
    QString outDir() const { return env->root() + "out/"; }

    static std::unique_ptr<Table> table(const QString& name)
    {
        auto t = std::make_unique<Table>();
        t->setDatabaseName("EXP");
        t->setTableName(name);
        t->open();
        return t;
    }
    static std::unique_ptr<Query> query(const QString& sql)
    {
        auto q = std::make_unique<Query>();
        q->setDatabaseName("EXP");
        q->setSql(sql);
        q->open();
        return q;
    }
};

}
