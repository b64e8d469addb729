#pragma once
#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringView>

// What an export tells its caller when it is done.
struct ExportSummary {
    QString fileName;         // the file written; empty when none was
    qint64 rows = 0;          // rows written
    qint64 replacedChars = 0; // characters written as "?" (not in Windows-1251)
    bool directRows = false;  // the rows were written straight from the driver's row
};

// The file an export writes. The bytes go to a temporary file next to the
// target, which takes the target's place only when the export completes:
// a failure (a full disk, a lost server) leaves no half-written file, and
// an older file of that name stays as it was.
//
// Text is written as Windows-1251; a character the code page cannot hold is
// written as "?" and counted. With a DOS Cyrillic set the letters are moved
// to that code page's places. UTF-8 (setUtf8) holds every character.
//
// The name "-" stands for standard output (the command line's "--out -"):
// the bytes go there as they are written, and a failure cannot take back
// what a reader has already taken. The save dialog always gives a full
// path, so no file the windows write can be called "-".
class ExportFile {
public:
    explicit ExportFile(const QString& fileName, quint8 cyrillicSet = 0);
    ~ExportFile(); // discards what was not committed

    static const QString StandardOutput; // "-"

    QString fileName() const { return fileName_; }
    bool toStandardOutput() const { return fileName_ == StandardOutput; }
    // Before the first write: UTF-8 instead of Windows-1251.
    void setUtf8(bool on) { utf8_ = on; }
    bool utf8() const { return utf8_; }
    // False when the file cannot be created; errorString() says why.
    bool open();
    QString errorString() const;

    // Raise DbError naming the file when writing fails.
    void write(QStringView text);
    void writeLine(QStringView text) { write(text); write(u"\r\n"); }
    // A line already in the file's encoding (Windows-1251 or UTF-8),
    // written as write() would write the text it came from: CR LF follows,
    // a DOS Cyrillic set moves its letters; replaced is how many of its
    // characters were written as "?".
    void writeEncodedLine(const char* bytes, qsizetype size, qint64 replaced);
    // Puts the file in place; raises DbError (and leaves nothing) on failure.
    void commit();
    void discard();

    qint64 replacedChars() const { return replaced_; }

private:
    void flush();
    [[noreturn]] void raiseWriteFailure(const QString& reason);

    QString fileName_;
    quint8 cyrillicSet_;
    QIODevice& device();

    QSaveFile file_;
    QFile stdout_;
    bool utf8_ = false;
    QByteArray buffer_;
    qint64 replaced_ = 0;
    qint64 written_ = 0; // bytes handed to the file
    qint64 synced_ = 0;  // of them, those the system was asked to write to the disk
};

// Moves Windows-1251 Cyrillic letters to a DOS code page in place: А to п
// (192-239) go down by 64; р to я (240-255) by 64 for "ДОС (БГ)" and by 16
// for "Руска" (code page 866). Every other byte, Ё and ё included, stays.
void ConvertCyrillic(char* bytes, qsizetype size, quint8 cyrillicSet);

// A proposed file name for the save dialog: blanks become "_"; without a
// default target in the text export settings, blanks and ASCII punctuation
// are removed as well.
QString CleanProposedName(const QString& proposal, bool defaultTargetSet);

// The save dialog of the exports, opened in LastFolder, asked again until
// the user picks a file that does not exist yet or agrees to overwrite it.
// A name without an extension gets ".<extension>". Empty when cancelled.
QString AskExportFile(const QString& proposal, const QString& dialogTitle, const QString& filter,
                      const QString& extension);

// The report at the end of an export that had to write characters as "?".
QString ReplacedCharsText(const ExportSummary& summary);

// The report of an export the user stopped: its file was not written.
QString ExportStoppedText(qint64 rows);

// The report of a file that cannot be created (messages 14 and 15).
QString CannotCreateText(const QString& fileName, const QString& reason);
// Opens the export file; one that cannot be created is reported (messages
// 14 and 15, under message 2) with the report left in message.
bool OpenOrReport(ExportFile& out, QString& message);
