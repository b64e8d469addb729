#pragma once
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <memory>

// Reads a text file line by line without holding it: a line ends at CR, LF
// or CR LF. The encoding is decided by one streaming pass first: a file
// that is valid UTF-8 with non-ASCII bytes is UTF-8, any other Windows-1251.
class LineReader {
public:
    LineReader() = default;
    // False with error() set when the file cannot be opened or read.
    bool open(const QString& fileName);
    bool next(QString& line);
    QString error() const { return error_; }
    bool utf8() const { return utf8_; }

private:
    bool fill();
    QFile file_;
    QString error_;
    bool utf8_ = false;
    std::unique_ptr<QStringDecoder> decoder_;
    QString buffer_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    bool pendingCr_ = false;
};
