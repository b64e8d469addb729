#include "ExportFile.h"
#include "session/JobCancel.h"

#include "db/DbError.h"
#include "session/Prompter.h"
#include "lang/LangUnit.h"
#include "session/SessionState.h"
#include "text/CodePage.h"
#include "text/FileWrite.h"
#include "lang/Messages.h"

#include <QFileInfo>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Bytes gathered before they go to the file: few, large writes.
constexpr qsizetype kFlushAt = 256 * 1024;
// Bytes written between two hints to the system to start writing them to
// the disk.
constexpr qint64 kWriteBehind = 8 * 1024 * 1024;

// Stands for "ask again" in the file choice loop; it can never be a name
// the loop hands back, because every name it hands back has an extension.
const QString kAskAgain = QStringLiteral("\"::-!-::\"");
}

const QString ExportFile::StandardOutput = QStringLiteral("-");

ExportFile::ExportFile(const QString& fileName, quint8 cyrillicSet)
    : fileName_(fileName), cyrillicSet_(cyrillicSet), file_(toStandardOutput() ? QString() : fileName)
{
}

ExportFile::~ExportFile() { discard(); }

QIODevice& ExportFile::device()
{
    if (toStandardOutput())
        return stdout_;
    return file_;
}

bool ExportFile::open()
{
    buffer_.reserve(kFlushAt + 4096);
    if (toStandardOutput())
        return stdout_.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                            QFileDevice::DontCloseHandle);
    return file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

QString ExportFile::errorString() const
{
    return toStandardOutput() ? stdout_.errorString() : file_.errorString();
}

void ExportFile::write(QStringView text)
{
    const qsizetype start = buffer_.size();
    if (utf8_) {
        buffer_.append(text.toUtf8());
        if (buffer_.size() >= kFlushAt)
            flush();
        return;
    }
    CodePage::appendCp1251(buffer_, text, replaced_);
    if (cyrillicSet_ != 0)
        ConvertCyrillic(buffer_.data() + start, buffer_.size() - start, cyrillicSet_);
    if (buffer_.size() >= kFlushAt)
        flush();
}

void ExportFile::writeEncodedLine(const char* bytes, qsizetype size, qint64 replaced)
{
    const qsizetype start = buffer_.size();
    buffer_.resize(start + size + 2);
    char* d = buffer_.data() + start;
    std::memcpy(d, bytes, size_t(size));
    d[size] = '\r';
    d[size + 1] = '\n';
    replaced_ += replaced;
    if (cyrillicSet_ != 0)
        ConvertCyrillic(buffer_.data() + start, buffer_.size() - start, cyrillicSet_);
    if (buffer_.size() >= kFlushAt)
        flush();
}

void ExportFile::flush()
{
    if (buffer_.isEmpty())
        return;
    QString reason;
    if (!WriteAll(device(), buffer_, &reason))
        raiseWriteFailure(reason);
    written_ += buffer_.size();
    // The file is synced to the disk before it takes the target's place;
    // the system is asked to start writing what the export wrote as it
    // goes, so that at the end only the last bytes are left to wait for
    // (and the system's memory does not fill with hundreds of megabytes
    // waiting to be written). Only a hint: a failure is seen at the sync.
    if (!toStandardOutput() && written_ - synced_ >= kWriteBehind) {
        ::sync_file_range(file_.handle(), synced_, written_ - synced_, SYNC_FILE_RANGE_WRITE);
        synced_ = written_;
    }
    // Emptied, not freed: a quarter megabyte allocated anew for every
    // flush costs the system more than the write itself.
    buffer_.resize(0);
}

void ExportFile::raiseWriteFailure(const QString& reason)
{
    discard();
    if (toStandardOutput())
        throw DbError(FormatMsg(Msg(Msgs::CannotWriteStdout), {reason}));
    throw DbError(FormatMsg(Msg(Msgs::CannotWriteFile), {fileName_, reason}));
}

void ExportFile::commit()
{
    flush();
    if (toStandardOutput()) {
        stdout_.close();
        return;
    }
    if (!file_.commit()) {
        const QString reason = file_.errorString();
        throw DbError(FormatMsg(Msg(Msgs::CannotWriteFile), {fileName_, reason}));
    }
}

void ExportFile::discard()
{
    buffer_.clear();
    if (stdout_.isOpen())
        stdout_.close();
    if (file_.isOpen()) {
        // A cancelled save file removes its temporary file on commit.
        file_.cancelWriting();
        file_.commit();
    }
}

void ConvertCyrillic(char* bytes, qsizetype size, quint8 cyrillicSet)
{
    if (cyrillicSet == 0)
        return;
    const int upperShift = cyrillicSet == 1 ? 64 : 16;
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 192 && b <= 239)
            bytes[i] = char(b - 64);
        else if (b >= 240)
            bytes[i] = char(b - upperShift);
    }
}

QString CleanProposedName(const QString& proposal, bool defaultTargetSet)
{
    QString name = proposal;
    name.replace(u' ', u'_');
    if (defaultTargetSet)
        return name;
    static const QString punctuation = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        if (c != u' ' && !punctuation.contains(c))
            out.append(c);
    return out;
}

QString AskExportFile(const QString& proposal, const QString& dialogTitle, const QString& filter,
                      const QString& extension)
{
    QString proposed = proposal;
    QString file = kAskAgain;
    while (file == kAskAgain) {
        FileDialogRequest request;
        request.title = dialogTitle;
        request.filter = filter;
        request.fileName = proposed;
        request.defaultExt = extension;
        request.save = true;
        const FileDialogResult result = ChooseFiles(request);
        if (!result.accepted || result.files.isEmpty())
            return {};
        file = result.files.first();
        if (!QFileInfo(file).fileName().contains(u'.'))
            file += u'.' + extension;
        RememberFolderOf(file);
        if (QFileInfo::exists(file)
            && MessageBox(u'"' + file + QStringLiteral("\" ") + Msg(13), Msg(4),
                          Mb::YesNo | Mb::IconExclamation | Mb::DefButton2)
                   != Mb::IdYes) {
            proposed = QFileInfo(file).fileName();
            file = kAskAgain;
        }
    }
    return file;
}

QString CannotCreateText(const QString& fileName, const QString& reason)
{
    return Msg(14) + QStringLiteral(" \"") + fileName + QStringLiteral("\".\r") + Msg(15) + u'(' + reason
           + u')';
}

bool OpenOrReport(ExportFile& out, QString& message)
{
    if (out.open())
        return true;
    message = CannotCreateText(out.fileName(), out.errorString());
    MessageBox(message, Msg(2), Mb::IconStop);
    return false;
}

QString ReplacedCharsText(const ExportSummary& summary)
{
    return FormatMsg(Msg(Msgs::ReplacedChars), {QString::number(summary.replacedChars), summary.fileName});
}

QString ExportStoppedText(qint64 rows)
{
    return FormatMsg(Msg(rows == 1 ? 78 : 79), {QString::number(rows)});
}
