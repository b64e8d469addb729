#pragma once
#include <QByteArray>
#include <QString>
#include <exception>

// The one failure type of the database layer and the engine: it carries the
// server's (or the engine's) message text, and what kind of failure it was,
// so a long run can tell a statement the server refused from a connection
// that can run nothing more.
class DbError : public std::exception {
public:
    enum Kind {
        Statement,  // the statement failed; the connection is fine
        Connection, // the connection can run nothing more: server gone,
                    // connection closed, database file damaged or gone
        Locked,     // another program holds a lock the statement waited for
        Cancelled,  // the user stopped it (Cancel, Esc, Ctrl+C); the
                    // connection is fine, the work before it stays
    };

    explicit DbError(QString message, Kind kind = Statement)
        : message_(std::move(message)), utf8_(message_.toUtf8()), kind_(kind)
    {
    }
    const QString& message() const { return message_; }
    Kind kind() const { return kind_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
    Kind kind_;
};
