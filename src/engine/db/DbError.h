#pragma once
#include <QByteArray>
#include <QString>
#include <exception>

// The one failure type of the database layer and the engine: it carries the
// server's (or the engine's) message text.
class DbError : public std::exception {
public:
    explicit DbError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};
