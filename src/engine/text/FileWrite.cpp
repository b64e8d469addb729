/*
 * Writes bytes until the device has taken all of them, and saves whole files through QSaveFile,
 * turning each failure into a DbError that carries the system's reason.
 */
#include "FileWrite.h"

#include "db/DbError.h"
#include "lang/LangUnit.h"
#include "lang/Messages.h"
#include "session/SessionState.h"

#include <QFileDevice>
#include <QSaveFile>

bool WriteAll(QIODevice& device, QByteArrayView bytes, QString* reason)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.data() + done, bytes.size() - done);
        // A write that takes nothing counts as a failure, so the loop cannot spin.
        if (n <= 0) {
            if (reason)
                *reason = device.errorString();
            return false;
        }
        done += n;
    }
    return true;
}

void SaveWholeFile(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw DbError(FormatMsg(Msg(Msgs::CannotCreateFile), {fileName, f.errorString()}));
    QString reason;
    if (!WriteAll(f, bytes, &reason)) {
        f.cancelWriting();
        // Committing after cancelWriting discards the temporary file, so the old file stays
        // untouched.
        f.commit();
        throw DbError(FormatMsg(Msg(Msgs::CannotWriteFile), {fileName, reason}));
    }
    if (!f.commit())
        throw DbError(FormatMsg(Msg(Msgs::CannotWriteFile), {fileName, f.errorString()}));
}
