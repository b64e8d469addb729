#pragma once
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <memory>

class QTemporaryFile;

// How the bytes of a text file are read. Auto is the system's rule: a file
// that begins with the UTF-8 byte-order mark, or is valid UTF-8 holding
// non-ASCII bytes, is UTF-8; any other Windows-1251. The user can force
// either when the rule guesses wrong (Windows-1251 text whose bytes happen
// to be valid UTF-8).
enum class TextEncoding { Auto, Cp1251, Utf8 };

// Reads a text file line by line without holding it: a line ends at CR, LF
// or CR LF, and the line end itself is kept apart (a caller that must give
// back a text verbatim needs it). Time is linear in the input, however long
// its lines are.
//
// With Auto the encoding is decided by one streaming pass first. Input that
// cannot seek (a pipe, standard input, a process substitution) is copied to
// a temporary file during that pass, so it is read exactly once and memory
// stays flat. The file name "-" stands for standard input.
class LineReader {
public:
    LineReader();
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    void setEncoding(TextEncoding encoding) { encoding_ = encoding; }
    // False with error() set when the file cannot be opened or read.
    bool open(const QString& fileName);
    // The next line without its line end; false at the end of the input or
    // when reading failed (error() then says why).
    bool next(QString& line);
    // The line end that followed the line next() gave: "\r\n", "\n", "\r",
    // or empty for a last line that has none.
    QStringView lineEnd() const { return lineEnd_; }
    QString error() const { return error_; }
    bool utf8() const { return utf8_; }
    // The name messages use: the file name, or "standard input".
    QString displayName() const { return displayName_; }

    static const QString StandardInput;

private:
    bool detectAndRewind(QIODevice& source, bool copyToSpool);
    bool fill();
    void setReadError(const QFileDevice& device);

    TextEncoding encoding_ = TextEncoding::Auto;
    QFile file_;
    std::unique_ptr<QTemporaryFile> spool_;
    QIODevice* input_ = nullptr;
    QString displayName_;
    QString error_;
    bool utf8_ = false;
    std::unique_ptr<QStringDecoder> decoder_;
    QString buffer_;
    qsizetype pos_ = 0;  // start of the next line in buffer_
    qsizetype scan_ = 0; // where the search for its end goes on
    bool eof_ = false;
    QStringView lineEnd_;
};
