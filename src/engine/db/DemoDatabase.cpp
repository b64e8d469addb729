/*
 * Builds the sample SQLite database in a given file. CreateDemoDatabase opens a private
 * connection, switches the file to WAL journaling and runs fill inside one transaction. fill
 * creates the schema, then customers, products, orders with their lines and the small fixed
 * tables, and stops at the first failed statement. On any failure the transaction is rolled back
 * and the file is deleted; either way the private connection is removed. Every generated value
 * comes from one Picker passed through fill, so the order of its calls fixes the whole data set.
 */
#include "DemoDatabase.h"

#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariant>

// The sample database of the DEMO alias: an invented order-entry business
// (customers with Bulgarian and Latin company names, products, two years of
// orders and their lines), a view and triggers, a NULL in every column
// that may hold one, and the ImportData staging table the text import
// fills. The rows are made up here, the same on every machine: a small
// generator with a fixed seed picks the combinations.
namespace {

// Statements run in array order: each table comes before the index, view or trigger that names it,
// and the triggers exist before any OrderLine row is inserted. The view uses inner joins, so an
// order without lines is absent from it. Deleting an order's last line sets its Total to NULL,
// because SUM over no rows is NULL.
const char* const schema[] = {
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
    // The text import's staging table: the columns of a file fill Col1 to
    // Col12 by position; Session keeps the rows of one import apart.
    "CREATE TABLE ImportData (Col1 VARCHAR(255), Col2 VARCHAR(255), Col3 VARCHAR(255), Col4 VARCHAR(255), "
    "Col5 VARCHAR(255), Col6 VARCHAR(255), Col7 VARCHAR(255), Col8 VARCHAR(255), Col9 VARCHAR(255), "
    "Col10 VARCHAR(255), Col11 VARCHAR(255), Col12 VARCHAR(255), Session INTEGER NOT NULL DEFAULT 0, "
    "Imported TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
    "CREATE INDEX ImportDataBySession ON ImportData (Session)",
    "CREATE VIEW OrderTotals AS SELECT o.OrderNo, c.Company, o.SaleDate, "
    "SUM(l.Qty * l.Price) AS Amount FROM Orders o JOIN Customer c ON c.CustNo = o.CustNo "
    "JOIN OrderLine l ON l.OrderNo = o.OrderNo GROUP BY o.OrderNo, c.Company, o.SaleDate",
    // An order's total follows its lines.
    "CREATE TRIGGER OrderLineAdded AFTER INSERT ON OrderLine BEGIN "
    "UPDATE Orders SET Total = (SELECT ROUND(SUM(Qty * Price), 2) FROM OrderLine WHERE OrderNo = NEW.OrderNo) "
    "WHERE OrderNo = NEW.OrderNo; END",
    "CREATE TRIGGER OrderLineChanged AFTER UPDATE OF Qty, Price ON OrderLine BEGIN "
    "UPDATE Orders SET Total = (SELECT ROUND(SUM(Qty * Price), 2) FROM OrderLine WHERE OrderNo = NEW.OrderNo) "
    "WHERE OrderNo = NEW.OrderNo; END",
    "CREATE TRIGGER OrderLineRemoved AFTER DELETE ON OrderLine BEGIN "
    "UPDATE Orders SET Total = (SELECT ROUND(SUM(Qty * Price), 2) FROM OrderLine WHERE OrderNo = OLD.OrderNo) "
    "WHERE OrderNo = OLD.OrderNo; END",
};

// A fixed-seed generator: the same data set everywhere.
class Picker {
public:
    // Returns a value in 0..n-1; n must be positive. Each call advances the state, so adding,
    // removing or reordering any call shifts every value drawn after it. The remainder is taken
    // from the high bits of the state.
    int below(int n)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state_ >> 33) % quint64(n));
    }
    // Picks one element of a fixed array, using its length N as the bound.
    template <class T, size_t N> const T& of(const T (&items)[N]) { return items[below(int(N))]; }
    // True for percent of the 100 possible values: chance(60) is true when below(100) gives 0 to
    // 59.
    bool chance(int percent) { return below(100) < percent; }

private:
    // Changing the seed changes every generated row.
    quint64 state_ = 0x51A7C0DEULL;
};

const char* const latinStems[] = {"Ars", "Silva", "Aurum", "Terra", "Lux", "Nova", "Vita", "Fortis", "Aqua",
                                  "Ignis", "Ferrum", "Lapis", "Ventus", "Mare", "Sol", "Flora", "Campus",
                                  "Porta", "Via", "Stella", "Arbor", "Fons", "Mons", "Vallis"};
const char* const latinTrades[] = {"Commerce", "Trade", "Logistics", "Foods", "Textil", "Metal", "Agro",
                                   "Pharm", "Print", "Build", "Invest", "Motors", "Paper", "Glass", "Wood"};
const char* const latinForms[] = {"Ltd", "SRL", "GmbH", "SA", "Co", "AG"};
// latinCities, latinPhones and latinCountries are parallel: one index picks a city, its prefix and
// its country, so the three arrays must keep the same length and order.
const char* const latinCities[] = {"Bucuresti", "Cluj-Napoca", "Timisoara", "Constanta", "Thessaloniki",
                                   "Skopje", "Nis", "Edirne", "Brasov", "Iasi", "Kavala", "Ohrid"};
const char* const latinPhones[] = {"+40 21", "+40 264", "+40 256", "+40 241", "+30 231", "+389 2",
                                   "+381 18", "+90 284", "+40 268", "+40 232", "+30 251", "+389 46"};
const char* const latinCountries[] = {"Romania", "Romania", "Romania", "Romania", "Greece", "North Macedonia",
                                      "Serbia", "Turkey", "Romania", "Romania", "Greece", "North Macedonia"};

const char* const bgStems[] = {"Звездица", "Бреза", "Кремък", "Славей", "Мелница", "Извор", "Гранит",
                               "Лозница", "Житница", "Кестен", "Синчец", "Явор", "Ралица", "Камбана",
                               "Сокол", "Дъга", "Чинар", "Росица", "Белотур", "Здравец"};
const char* const bgTrades[] = {"Трейд", "Стил", "Агро", "Фарм", "Строй", "Транс", "Маркет", "Принт",
                                "Текс", "Мебел", "Хран", "Инвест"};
const char* const bgForms[] = {"ООД", "ЕООД", "АД", "ЕТ"};
const char* const bgCities[] = {"София", "Пловдив", "Варна", "Бургас", "Русе", "Стара Загора", "Плевен",
                                "Сливен", "Добрич", "Шумен", "Хасково", "Ямбол", "Пазарджик", "Благоевград",
                                "Велико Търново", "Габрово", "Враца", "Кърджали"};

const char* const notes[] = {"Pays on time", "Плаща по банков път", "Отстъпка 5%", "Ships on Fridays only",
                             "Доставка до склад", "Credit reviewed yearly", "", "Нов клиент"};

// Prices are kept in integer cents and turned into decimal text by money.
struct ProductDef {
    const char* name;
    const char* unit;
    int cents;
};
// A product's ProdNo is its position here plus one, both at insert and when order lines refer to
// it. Appending entries is harmless, but reordering renumbers products.
const ProductDef products[] = {
    {"Чай липов, 50 г", "бр", 289},          {"Кафе на зърна, 1 кг", "бр", 2490},
    {"Мед акациев, 400 г", "бр", 1150},      {"Брашно тип 500", "кг", 165},
    {"Олио слънчогледово, 1 л", "бр", 329},  {"Ориз дългозърнест", "кг", 398},
    {"Тетрадка A5, каре", "бр", 120},        {"Химикалка синя", "бр", 45},
    {"Хартия A4, 500 л.", "пакет", 899},     {"Папка с ластик", "бр", 210},
    {"Copper wire 2.5 mm", "m", 185},        {"Cable ties, 100 pcs", "pack", 390},
    {"LED bulb E27 9 W", "pcs", 450},        {"Extension cord 3 m", "pcs", 1275},
    {"Wood screws 4x40, 200 pcs", "box", 640}, {"Wall plugs 8 mm, 100 pcs", "box", 315},
    {"Paint white, 2.5 l", "pcs", 2290},     {"Brush 50 mm", "pcs", 355},
    {"Work gloves", "pair", 299},            {"Safety glasses", "pcs", 725},
    {"Detergent, 5 l", "pcs", 1390},         {"Paper towels, 2 rolls", "pack", 449},
    {"Apple juice, 1 l", "pcs", 259},        {"Mineral water, 1.5 l", "pcs", 89},
    {"Salt, fine", "kg", 75},                {"Sugar, white", "kg", 219},
    {"Olive oil, 0.75 l", "pcs", 1590},      {"Pasta penne, 500 g", "pcs", 239},
    {"Семена домати", "пакет", 160},         {"Тор универсален, 1 кг", "бр", 540},
    {"Лопата", "бр", 1899},                  {"Градински маркуч 20 м", "бр", 3450},
    {"Printer toner", "pcs", 8900},          {"USB stick 32 GB", "pcs", 1199},
    {"Keyboard", "pcs", 2450},               {"Mouse pad", "pcs", 490},
    {"Coffee filter papers", "pack", 275},   {"Tea cups, 6 pcs", "set", 1850},
    {"Sand, bulk", "t", 4250},               {"Gravel 4-8 mm, bulk", "t", 5300},
};

QString latinCompany(Picker& p)
{
    return QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(p.of(latinStems)), QString::fromUtf8(p.of(latinTrades)),
                                         QString::fromUtf8(p.of(latinForms)));
}

QString bgCompany(Picker& p)
{
    return QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(p.of(bgStems)), QString::fromUtf8(p.of(bgTrades)),
                                         QString::fromUtf8(p.of(bgForms)));
}

// A number in the form a telephone number of the place has; the 555
// exchange is one no subscriber gets.
QString phone(Picker& p, const char* prefix)
{
    // Four zero-padded digits: with prefix "+40 21" and a pick of 42 the result is "+40 21 555
    // 0042".
    const QString digits = QStringLiteral("%1").arg(p.below(10000), 4, 10, QLatin1Char('0'));
    return QStringLiteral("%1 555 %2").arg(QString::fromLatin1(prefix), digits);
}

QString money(int cents)
{
    // Whole units, a dot and two digits of cents: 2490 gives "24.90", and 45 gives "0.45".
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Says which statement of the sample could not be run, and why.
bool failed(const QSqlQuery& q)
{
    // Logs the driver's error and the first 120 characters of the statement; returning false lets
    // a caller write return failed(q).
    qWarning("The sample database could not be made: %s (%s)", qPrintable(q.lastError().text()),
             qPrintable(q.lastQuery().left(120)));
    return false;
}

bool run(QSqlQuery& q, const QString& sql)
{
    return q.exec(sql);
}

bool fill(QSqlDatabase& db)
{
    QSqlQuery q(db);
    // The first schema statement that fails stops the build; nothing after it runs.
    for (const char* s : schema)
        if (!run(q, QString::fromUtf8(s)))
            return failed(q);

    // One Picker serves the whole fill: customers, orders and lines draw from the same sequence.
    Picker p;
    const QDate first(2023, 1, 1);
    const QDate last(2024, 12, 31);

    // Customers: every nullable column holds a NULL somewhere.
    constexpr int customers = 320;
    QSqlQuery c(db);
    if (!c.prepare(QStringLiteral("INSERT INTO Customer VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
        return failed(c);
    for (int i = 0; i < customers; ++i) {
        // About 60 in 100 customers get a Bulgarian name and city; the others get a Latin name
        // plus a city, country and prefix from one shared index.
        const bool bulgarian = p.chance(60);
        QString company = bulgarian ? bgCompany(p) : latinCompany(p);
        // Names are cut to the 40 characters of Customer.Company.
        company = company.left(40);
        QVariant city, country;
        // Bulgarian customers keep this prefix.
        const char* prefix = "+359 2";
        if (bulgarian) {
            city = QString::fromUtf8(p.of(bgCities));
            country = QStringLiteral("България");
        } else {
            const int at = p.below(int(std::size(latinCities)));
            city = QString::fromUtf8(latinCities[at]);
            country = QString::fromUtf8(latinCountries[at]);
            prefix = latinPhones[at];
        }
        // Fixed index patterns blank each nullable column on some rows, apart from the generator:
        // city for i = 5, 42, 79…, country for i = 7, 48…, phone for i = 3, 26, 49….
        if (i % 37 == 5)
            city = QVariant();
        if (i % 41 == 7)
            country = QVariant();
        // A blanked phone skips the pick of its digits, which shifts every value drawn for later
        // rows.
        const QVariant tel = i % 23 == 3 ? QVariant() : QVariant(phone(p, prefix));
        // Credit limit in cents is (1 + 0..299) × 5000 plus 0 or 50; picks 2 and 1 give 15050,
        // stored as "150.50".
        const QVariant limit = i % 9 == 4 ? QVariant() : QVariant(money((1 + p.below(300)) * 5000 + p.below(2) * 50));
        const QVariant since =
            i % 29 == 11 ? QVariant() : QVariant(QDate(2015, 1, 1).addDays(p.below(2900)).toString(Qt::ISODate));
        // Notes stay NULL on about 70 in 100 rows; one entry of notes is an empty string, so empty
        // text also occurs.
        const QVariant note = p.chance(70) ? QVariant() : QVariant(QString::fromUtf8(p.of(notes)));
        // CustNo runs from 1001 to 1320, the range that orders draw from.
        c.bindValue(0, 1001 + i);
        c.bindValue(1, company);
        c.bindValue(2, city);
        c.bindValue(3, country);
        c.bindValue(4, tel);
        c.bindValue(5, limit);
        c.bindValue(6, since);
        c.bindValue(7, note);
        if (!c.exec())
            return failed(c);
    }

    QSqlQuery pr(db);
    if (!pr.prepare(QStringLiteral("INSERT INTO Product VALUES (?, ?, ?, ?)")))
        return failed(pr);
    int n = 0;
    for (const ProductDef& d : products) {
        // ProdNo counts from 1 in array order; the unit is NULL for products 6, 19 and 32.
        pr.bindValue(0, ++n);
        pr.bindValue(1, QString::fromUtf8(d.name));
        pr.bindValue(2, n % 13 == 6 ? QVariant() : QVariant(QString::fromUtf8(d.unit)));
        pr.bindValue(3, money(d.cents));
        if (!pr.exec())
            return failed(pr);
    }
    // productCount equals the number of entries in products and bounds the product picks for order
    // lines.
    const int productCount = n;

    // Two years of orders; the triggers add up each order's lines.
    constexpr int orders = 1600;
    QSqlQuery o(db), l(db);
    // Orders.Total is inserted as NULL and left for the OrderLine triggers to fill.
    if (!o.prepare(QStringLiteral("INSERT INTO Orders VALUES (?, ?, ?, ?, ?, NULL)"))
        || !l.prepare(QStringLiteral("INSERT INTO OrderLine VALUES (?, ?, ?, ?, ?)")))
        return false;
    // 730 days: 365 in 2023, and 365 more from 2024-01-01 to 2024-12-31.
    const int days = int(first.daysTo(last));
    for (int i = 0; i < orders; ++i) {
        const int orderNo = 10001 + i;
        // Sale dates spread evenly and never decrease: i = 800 gives day 365, which is 2024-01-01,
        // and the last order, i = 1599, gives day 729, which is 2024-12-30.
        const QDate sale = first.addDays(qint64(i) * days / orders);
        const int kind = p.below(100);
        // kind 0 to 7 gives Cancelled, 8 to 19 gives Open and 20 to 99 gives Shipped, roughly 8,
        // 12 and 80 in 100.
        const QString status = kind < 8 ? QStringLiteral("Cancelled") : kind < 20 ? QStringLiteral("Open")
                                                                                 : QStringLiteral("Shipped");
        // Only shipped orders get a ship date, 1 to 6 days after the sale.
        const QVariant ship = status == QLatin1String("Shipped") ? QVariant(sale.addDays(1 + p.below(6)).toString(Qt::ISODate))
                                                                 : QVariant();
        o.bindValue(0, orderNo);
        o.bindValue(1, 1001 + p.below(customers));
        o.bindValue(2, sale.toString(Qt::ISODate));
        o.bindValue(3, ship);
        // Every 97th order from i = 13 has a NULL Status, while its ShipDate still follows the
        // drawn status.
        o.bindValue(4, i % 97 == 13 ? QVariant() : QVariant(status));
        if (!o.exec())
            return failed(o);
        // A cancelled order may have no lines left: its total stays NULL.
        const int lines = status == QLatin1String("Cancelled") && p.chance(50) ? 0 : 1 + p.below(5);
        // chance(50) is drawn only for cancelled orders; other orders take 1 to 5 lines, numbered
        // from 1.
        for (int line = 1; line <= lines; ++line) {
            const ProductDef& d = products[p.below(productCount)];
            // Products whose unit is one of the four compared here get a quantity with three
            // decimals, such as "12.045"; all others get a whole number from 1 to 24.
            const bool bulk = QByteArray(d.unit) == "t" || QByteArray(d.unit) == "kg" || QByteArray(d.unit) == "m"
                || QByteArray(d.unit) == "кг";
            const QString qty = bulk ? QStringLiteral("%1.%2").arg(1 + p.below(40)).arg(p.below(1000), 3, 10, QLatin1Char('0'))
                                     : QString::number(1 + p.below(24));
            l.bindValue(0, orderNo);
            l.bindValue(1, line);
            // The pointer difference gives the array index, and plus one matches the ProdNo given
            // at insert.
            l.bindValue(2, int(&d - products) + 1);
            l.bindValue(3, qty);
            // Now and then a line without a price (a free sample).
            l.bindValue(4, (orderNo + line) % 211 == 0 ? QVariant() : QVariant(money(d.cents - p.below(3) * d.cents / 20)));
            if (!l.exec())
                return failed(l);
        }
    }

    // Literal rows with a NULL or an empty string in chosen columns; columns an INSERT does not
    // list take NULL or their declared default.
    const char* const smallTables[] = {
        "INSERT INTO Kontragent VALUES (1, 'Звездица Трейд ЕООД', 'София', '131234567', 'Плаща по банков път')",
        "INSERT INTO Kontragent VALUES (2, 'Кремък Транс ООД', 'Варна', '103456789', NULL)",
        "INSERT INTO Kontragent VALUES (3, 'Житница Агро АД', 'Пловдив', '115678901', 'Отстъпка 5%')",
        "INSERT INTO Kontragent VALUES (4, 'Явор Мебел ЕТ', 'Русе', NULL, '')",
        "INSERT INTO Kontragent VALUES (5, 'Синчец Фарм ООД', NULL, '204567123', 'Доставка до склад')",
        "INSERT INTO LogFile (Id, UserN, Tip, LogText, Stamp) VALUES (1, 1, 0, 'Sample database created', "
        "'2024-12-31 18:00:00')",
        "INSERT INTO LogFile (Id, UserN, Tip, LogText, Stamp) VALUES (2, NULL, NULL, NULL, NULL)",
        "INSERT INTO ImportData (Col1, Col2, Col3, Session, Imported) VALUES ('1001', 'Price list', '12.50', 1, "
        "'2024-12-30 09:15:00')",
        "INSERT INTO ImportData (Col4, Session, Imported) VALUES ('7.00', 1, NULL)",
    };
    // These rows go through q, the same query object that ran the schema.
    for (const char* s : smallTables)
        if (!run(q, QString::fromUtf8(s)))
            return failed(q);
    return true;
}

}

bool CreateDemoDatabase(const QString& fileName)
{
    // A connection name unique to this call, so it cannot collide with or replace any other
    // connection Qt holds.
    const QString connection = "quarlo-demo-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(fileName);
        ok = db.open();
        if (ok) {
            QSqlQuery q(db);
            // The journal mode is set before the transaction begins, because SQLite does not
            // switch to WAL inside one.
            ok = q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            // The pragma answers with a row; a statement still open would
            // keep the commit from ending the transaction.
            q.finish();
            // All rows go in under one transaction, so a single commit ends the build and a
            // failure leaves none of them behind.
            ok = ok && db.transaction() && fill(db);
            if (ok && !db.commit()) {
                qWarning("The sample database could not be made: %s", qPrintable(db.lastError().text()));
                ok = false;
            }
            // The rollback follows any failure after the transaction began, including a failed
            // commit.
            if (!ok)
                db.rollback();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // Deleting the file on failure leaves no partial database behind; this also runs when the open
    // itself failed.
    if (!ok)
        QFile::remove(fileName);
    return ok;
}
