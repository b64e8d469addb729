#include "DemoDatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

namespace {
const char* const demoScript[] = {
    "PRAGMA journal_mode=WAL",
    "CREATE TABLE Customer (CustNo INTEGER PRIMARY KEY, Company VARCHAR(40) NOT NULL, "
    "City VARCHAR(30), Country VARCHAR(30), Phone VARCHAR(20), CreditLimit NUMERIC(12,2), "
    "Since DATE, Notes TEXT)",
    "CREATE TABLE Product (ProdNo INTEGER PRIMARY KEY, Name VARCHAR(40) NOT NULL, "
    "Unit VARCHAR(8), Price NUMERIC(12,2) NOT NULL)",
    "CREATE TABLE Orders (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER NOT NULL REFERENCES Customer, "
    "SaleDate DATE NOT NULL, ShipDate DATE, Status VARCHAR(10), Total NUMERIC(12,2))",
    "CREATE TABLE OrderLine (OrderNo INTEGER NOT NULL REFERENCES Orders, LineNo INTEGER NOT NULL, "
    "ProdNo INTEGER NOT NULL REFERENCES Product, Qty NUMERIC(10,3) NOT NULL, Price NUMERIC(12,2), "
    "PRIMARY KEY (OrderNo, LineNo))",
    "CREATE INDEX OrdersByCustomer ON Orders (CustNo, SaleDate)",
    "CREATE TABLE Kontragent (Id INTEGER PRIMARY KEY, Ime VARCHAR(40) NOT NULL, Grad VARCHAR(30), "
    "Bulstat VARCHAR(13), Belezhka VARCHAR(80))",
    "CREATE TABLE LogFile (Id INTEGER PRIMARY KEY, UserN INTEGER, Tip INTEGER, LogText VARCHAR(255), "
    "Stamp TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
    "CREATE VIEW OrderTotals AS SELECT o.OrderNo, c.Company, o.SaleDate, "
    "SUM(l.Qty * l.Price) AS Amount FROM Orders o JOIN Customer c ON c.CustNo = o.CustNo "
    "JOIN OrderLine l ON l.OrderNo = o.OrderNo GROUP BY o.OrderNo, c.Company, o.SaleDate",
    "INSERT INTO Customer VALUES (1001, 'Kauai Dive Shoppe', 'Kapaa Kauai', 'US', '808-555-0269', 5000, '2019-03-14', 'Pays on time')",
    "INSERT INTO Customer VALUES (1002, 'Unisco', 'Freeport', 'Bahamas', '809-555-3915', 12000.5, '2020-07-01', NULL)",
    "INSERT INTO Customer VALUES (1003, 'Sight Diver', 'Kato Paphos', 'Cyprus', '357-6-876708', 2500, '2021-01-20', '')",
    "INSERT INTO Customer VALUES (1004, 'Cayman Divers World', 'Grand Cayman', 'British West Indies', '011-5-697044', NULL, '2018-11-02', NULL)",
    "INSERT INTO Customer VALUES (1005, 'Tom Sawyer Diving Centre', 'Christiansted', 'US Virgin Islands', '504-798-3022', 800, '2022-05-30', 'New customer')",
    "INSERT INTO Customer VALUES (1006, 'Blue Jack Aqua Center', 'Waipahu', 'US', '401-609-7623', 15000, '2017-09-09', NULL)",
    "INSERT INTO Product VALUES (1, 'Regulator', 'pcs', 245.00)",
    "INSERT INTO Product VALUES (2, 'Wet suit 5 mm', 'pcs', 189.90)",
    "INSERT INTO Product VALUES (3, 'Dive computer', 'pcs', 420.00)",
    "INSERT INTO Product VALUES (4, 'Air fill', 'l', 0.035)",
    "INSERT INTO Product VALUES (5, 'Fins', 'pair', 59.50)",
    "INSERT INTO Orders VALUES (5001, 1001, '2024-02-03', '2024-02-05', 'Shipped', 434.90)",
    "INSERT INTO Orders VALUES (5002, 1002, '2024-02-10', NULL, 'Open', 840.00)",
    "INSERT INTO Orders VALUES (5003, 1001, '2024-03-01', '2024-03-02', 'Shipped', 59.50)",
    "INSERT INTO Orders VALUES (5004, 1005, '2024-03-15', NULL, 'Open', 245.00)",
    "INSERT INTO OrderLine VALUES (5001, 1, 1, 1, 245.00)",
    "INSERT INTO OrderLine VALUES (5001, 2, 2, 1, 189.90)",
    "INSERT INTO OrderLine VALUES (5002, 1, 3, 2, 420.00)",
    "INSERT INTO OrderLine VALUES (5003, 1, 5, 1, 59.50)",
    "INSERT INTO OrderLine VALUES (5004, 1, 1, 1, 245.00)",
    "INSERT INTO Kontragent VALUES (1, 'Делта Трейд ЕООД', 'София', '131234567', 'Плаща по банков път')",
    "INSERT INTO Kontragent VALUES (2, 'Морски свят ООД', 'Варна', '103456789', NULL)",
    "INSERT INTO Kontragent VALUES (3, 'Родопа Инвест АД', 'Пловдив', '115678901', 'Отстъпка 5%')",
    "INSERT INTO Kontragent VALUES (4, 'Дунав Логистик ЕТ', 'Русе', '117890123', '')",
};
}

bool CreateDemoDatabase(const QString& fileName)
{
    const QString connection = "quarlo-demo-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(fileName);
        ok = db.open();
        if (ok) {
            QSqlQuery q(db);
            ok = q.exec(demoScript[0]) && db.transaction();
            for (size_t i = 1; ok && i < std::size(demoScript); ++i)
                ok = q.exec(QString::fromUtf8(demoScript[i]));
            ok = ok && db.commit();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        QFile::remove(fileName);
    return ok;
}
