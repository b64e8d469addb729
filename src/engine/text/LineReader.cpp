/*
 * Streams a text file as lines. open decides the input (a file, or standard input for "-"), and
 * for a pipe creates a temporary spool file. detectAndRewind then settles the encoding and
 * positions the input past any byte-order mark. next() scans a decoded buffer for CR, LF or CR LF,
 * and calls fill() for another chunk whenever the buffer runs out. error_ is set at the first
 * failure, and next() checks it to tell end of input from failure.
 */
#include "LineReader.h"

#include "CodePage.h"
#include "FileWrite.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QDir>
#include <QTemporaryFile>

#include <cstdio>

namespace {
constexpr qint64 kChunk = 1 << 16;
const QString kCrLf = QStringLiteral("\r\n");
const QString kLf = QStringLiteral("\n");
const QString kCr = QStringLiteral("\r");

bool startsWithBom(const QByteArray& bytes) { return bytes.startsWith("\xEF\xBB\xBF"); }
}

const QString LineReader::StandardInput = QStringLiteral("-");

LineReader::LineReader() = default;
LineReader::~LineReader() = default;

void LineReader::setReadError(const QFileDevice& device)
{
    error_ = FormatMsg(Msg(Msgs::CannotReadFile), {displayName_, device.errorString()});
}

bool LineReader::open(const QString& fileName)
{
    const bool standardInput = fileName == StandardInput;
    displayName_ = standardInput ? Msg(Msgs::StandardInput) : fileName;
    // QFile can wrap the C stdin stream; it cannot seek, so it takes the spool path below.
    const bool opened = standardInput ? file_.open(stdin, QIODevice::ReadOnly)
                                      : (file_.setFileName(fileName), file_.open(QIODevice::ReadOnly));
    if (!opened) {
        error_ = FormatMsg(Msg(Msgs::CannotOpenFile), {displayName_, file_.errorString()});
        return false;
    }
    // A pipe can be read only once: it is copied aside while the encoding
    // is decided, and the copy is read.
    const bool sequential = file_.isSequential();
    if (sequential) {
        // The spool must be open before detectAndRewind, which writes each chunk into it during
        // the detection pass.
        spool_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quarlo-input-XXXXXX"));
        if (!spool_->open()) {
            error_ = FormatMsg(Msg(Msgs::NoTemporaryFile), {displayName_, spool_->errorString()});
            return false;
        }
    }
    if (!detectAndRewind(file_, sequential))
        return false;
    input_ = sequential ? static_cast<QIODevice*>(spool_.get()) : &file_;
    // Only UTF-8 needs a decoder; QStringDecoder keeps a multibyte sequence split between chunks
    // for the next decode call. Otherwise fill() converts each chunk as Windows-1251.
    if (utf8_)
        decoder_ = std::make_unique<QStringDecoder>(QStringDecoder::Utf8);
    return true;
}

// Reads the input once to decide its encoding (only for Auto, or to copy
// input that cannot seek), then goes back to its first byte, past a
// byte-order mark.
bool LineReader::detectAndRewind(QIODevice& source, bool copyToSpool)
{
    QStringDecoder check(QStringDecoder::Utf8);
    bool nonAscii = false;
    bool bom = false;
    bool first = true;
    const bool detect = encoding_ == TextEncoding::Auto;
    // A seekable file with a forced encoding skips this pass entirely and only peeks at its first
    // three bytes.
    if (detect || copyToSpool) {
        while (true) {
            const QByteArray chunk = source.read(kChunk);
            if (chunk.isEmpty())
                break;
            if (first) {
                bom = startsWithBom(chunk);
                first = false;
            }
            QString reason;
            if (copyToSpool && !WriteAll(*spool_, chunk, &reason)) {
                error_ = FormatMsg(Msg(Msgs::TemporaryCopyNotWritten), {displayName_, reason});
                return false;
            }
            if (!detect)
                continue;
            if (!nonAscii)
                for (char c : chunk)
                    if (static_cast<unsigned char>(c) >= 0x80) {
                        nonAscii = true;
                        break;
                    }
            // The decoder checks only when its result is taken as a string.
            const QString decoded = check.decode(chunk);
        }
        if (file_.error() != QFileDevice::NoError) {
            setReadError(file_);
            return false;
        }
    }
    // After a copy, all later reading comes from the spool, since the pipe's bytes are already
    // consumed.
    QIODevice& input = copyToSpool ? static_cast<QIODevice&>(*spool_) : source;
    if (!detect) {
        if (!copyToSpool) {
            const QByteArray head = input.peek(3);
            bom = startsWithBom(head);
        } else {
            // The copy loop leaves the spool at its end, so it must go back to its first byte
            // before peeking for the mark.
            input.seek(0);
            bom = startsWithBom(input.peek(3));
        }
    }
    switch (encoding_) {
    case TextEncoding::Auto: utf8_ = bom || (nonAscii && !check.hasError()); break;
    case TextEncoding::Utf8: utf8_ = true; break;
    case TextEncoding::Cp1251: utf8_ = false; bom = false; break;
    }
    // The three mark bytes are skipped only when reading as UTF-8; with Cp1251 forced, bom was
    // cleared above, so they are read as text.
    const qint64 start = utf8_ && bom ? 3 : 0;
    if (!input.seek(start)) {
        error_ = FormatMsg(Msg(Msgs::CannotReadFile), {displayName_, input.errorString()});
        return false;
    }
    return true;
}

bool LineReader::fill()
{
    if (eof_ || !input_)
        return false;
    const QByteArray chunk = input_->read(kChunk);
    if (chunk.isEmpty()) {
        if (auto* device = qobject_cast<QFileDevice*>(input_); device && device->error() != QFileDevice::NoError)
            setReadError(*device);
        eof_ = true;
        return false;
    }
    // What was read is dropped only once it is at least half of the buffer,
    // so a very long line costs each of its characters a bounded number of
    // copies.
    if (pos_ > 0 && pos_ >= buffer_.size() / 2) {
        buffer_.remove(0, pos_);
        scan_ -= pos_;
        pos_ = 0;
    }
    buffer_ += decoder_ ? decoder_->decode(chunk) : CodePage::fromCp1251(chunk);
    return true;
}

bool LineReader::next(QString& line)
{
    while (true) {
        bool refilled = false;
        // Scanning resumes at scan_, so characters already checked after a refill are not checked
        // again.
        for (qsizetype i = scan_; i < buffer_.size(); ++i) {
            const char16_t c = buffer_.at(i).unicode();
            if (c != u'\r' && c != u'\n')
                continue;
            if (c == u'\n') {
                lineEnd_ = kLf;
            } else if (i + 1 < buffer_.size()) {
                lineEnd_ = buffer_.at(i + 1) == u'\n' ? kCrLf : kCr;
            } else {
                // A CR at the end of what was read: whether an LF follows
                // is known only after the next chunk.
                scan_ = i;
                // scan_ stays on the CR, so after a refill the loop restarts there and sees the
                // following character. A failed refill at true end of input makes the CR a line
                // end on its own.
                if (fill()) {
                    refilled = true;
                    break;
                }
                if (!error_.isEmpty())
                    return false;
                lineEnd_ = kCr;
            }
            line = buffer_.mid(pos_, i - pos_);
            // lineEnd_ views one of the constant strings kLf, kCr or kCrLf, so it stays valid
            // after the buffer changes; its size also steps past one or two characters.
            pos_ = scan_ = i + lineEnd_.size();
            return true;
        }
        if (refilled)
            continue;
        scan_ = buffer_.size();
        if (!fill()) {
            if (!error_.isEmpty())
                return false;
            if (pos_ < buffer_.size()) {
                line = buffer_.mid(pos_);
                pos_ = scan_ = buffer_.size();
                // An empty view marks a last line that had no line end; input that ends with a
                // line end returns false on the following call instead.
                lineEnd_ = QStringView();
                return true;
            }
            return false;
        }
    }
}
