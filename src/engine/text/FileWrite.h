#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

// Writing files so that a failure is reported with the system's reason.
// A disk that fills up takes part of a write without an error; only the
// next write says "No space left on device". Writing until every byte is
// taken or the system refuses gives that reason instead of "Unknown error".

// Writes every byte; false with the system's reason when it cannot. The
// device should be unbuffered, so the system answers each write.
bool WriteAll(QIODevice& device, QByteArrayView bytes, QString* reason);

// Writes a whole file through a temporary one that replaces it only when
// complete: a failure leaves the old file as it was. Raises DbError naming
// the file ("Cannot create file ..." or "Cannot write file ...") with the
// system's reason.
void SaveWholeFile(const QString& fileName, const QByteArray& bytes);
