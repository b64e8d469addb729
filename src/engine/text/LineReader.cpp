#include "LineReader.h"

#include "CodePage.h"

namespace {
constexpr qint64 kChunk = 1 << 16;
}

bool LineReader::open(const QString& fileName)
{
    file_.setFileName(fileName);
    if (!file_.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file_.errorString());
        return false;
    }
    // First pass: is it UTF-8 with non-ASCII bytes?
    QStringDecoder check(QStringDecoder::Utf8);
    bool nonAscii = false;
    bool bom = false;
    bool first = true;
    while (true) {
        const QByteArray chunk = file_.read(kChunk);
        if (chunk.isEmpty())
            break;
        if (first) {
            bom = chunk.startsWith("\xEF\xBB\xBF");
            first = false;
        }
        if (!nonAscii)
            for (char c : chunk)
                if (static_cast<unsigned char>(c) >= 0x80) {
                    nonAscii = true;
                    break;
                }
        // The decoder converts only when its result is taken as a string.
        const QString decoded = check.decode(chunk);
    }
    if (file_.error() != QFileDevice::NoError) {
        error_ = QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file_.errorString());
        return false;
    }
    utf8_ = bom || (nonAscii && !check.hasError());
    file_.seek(bom ? 3 : 0);
    if (utf8_)
        decoder_ = std::make_unique<QStringDecoder>(QStringDecoder::Utf8);
    return true;
}

bool LineReader::fill()
{
    if (eof_)
        return false;
    const QByteArray chunk = file_.read(kChunk);
    if (chunk.isEmpty()) {
        if (file_.error() != QFileDevice::NoError)
            error_ = QStringLiteral("Cannot read file \"%1\". %2").arg(file_.fileName(), file_.errorString());
        eof_ = true;
        return false;
    }
    buffer_ = buffer_.mid(pos_) + (decoder_ ? decoder_->decode(chunk) : CodePage::fromCp1251(chunk));
    pos_ = 0;
    return true;
}

bool LineReader::next(QString& line)
{
    while (true) {
        if (pendingCr_ && pos_ < buffer_.size()) {
            if (buffer_.at(pos_) == '\n')
                ++pos_;
            pendingCr_ = false;
        }
        for (qsizetype i = pos_; i < buffer_.size(); ++i) {
            const QChar c = buffer_.at(i);
            if (c == '\r' || c == '\n') {
                line = buffer_.mid(pos_, i - pos_);
                pos_ = i + 1;
                pendingCr_ = c == '\r';
                return true;
            }
        }
        if (!fill()) {
            if (pos_ < buffer_.size()) {
                line = buffer_.mid(pos_);
                pos_ = buffer_.size();
                return true;
            }
            return false;
        }
    }
}
