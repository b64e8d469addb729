#include "ColumnSum.h"

#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "session/JobCancel.h"
#include "session/Prompter.h"
#include "session/SessionState.h"
#include "text/Decimal.h"
#include "text/Numbers.h"

namespace {

// Puts the dataset back on a record: by position where it has random
// access, else by reading a forward-only result again up to that record.
void returnTo(Dataset& dataset, int recNo)
{
    if (!dataset.active() || recNo < 0)
        return;
    if (dataset.recordCount() >= 0) {
        dataset.moveTo(recNo);
        return;
    }
    dataset.first();
    for (int i = 0; i < recNo && !dataset.eof(); ++i)
        dataset.next();
}

}

ColumnSumResult WalkColumnSum(Dataset& dataset, const QString& fieldName)
{
    ColumnSumResult result;
    if (!dataset.active())
        return result;
    const int column = dataset.fieldByName(fieldName)->index();
    const bool numeric = dataset.field(column)->kind() == FieldKind::Numeric;

    dataset.disableControls();
    const int saved = dataset.recNo();
    // Added as exact decimals: a sum of NUMERIC values keeps every digit.
    Decimal::Sum exact;
    try {
        RowJobProgress job(QStringLiteral("Summing \"") + fieldName + QStringLiteral("\"..."));
        dataset.first();
        while (!dataset.eof()) {
            // Stopped: the sum is not known, as when a value is refused.
            if (job.cancelled(result.records)) {
                result.cancelled = true;
                break;
            }
            // Fetched by position each time: a forward-only result that
            // ran again may have new field objects.
            const Field* field = dataset.field(column);
            ++result.records;
            if (numeric) {
                const QString digits = field->asDecimalText();
                if (!digits.isEmpty())
                    exact.add(digits);
                else if (field->asString().trimmed().isEmpty())
                    ++result.blanks;
            } else {
                QString text = field->asString().trimmed();
                if (text.isEmpty()) {
                    text = QStringLiteral("0");
                    ++result.blanks;
                }
                try {
                    exact.add(Decimal::plainOf(ParseNumberText(text)));
                } catch (const DbError& e) {
                    const QString question = e.message() + QStringLiteral("\rZero is assumed!\r\rPress [Cancel] to abort.");
                    if (MessageBox(question, Msg(2), Mb::OkCancel | Mb::IconExclamation) != Mb::IdOk) {
                        result.cancelled = true;
                        break;
                    }
                }
            }
            dataset.next();
        }
        result.sumText = exact.text();
        result.sum = result.sumText.toDouble();
        returnTo(dataset, saved);
    } catch (...) {
        dataset.enableControls();
        throw;
    }
    dataset.enableControls();
    return result;
}

QString ColumnSumMask(const Field& field)
{
    const bool numeric = field.kind() == FieldKind::Numeric;
    if (numeric && !field.displayFormat().isEmpty())
        return field.displayFormat();
    QString mask = QStringLiteral("### ### ##0");
    if (field.isFloat() || field.isDecimal() || !numeric)
        mask += QStringLiteral(".00##");
    return mask;
}

QString ColumnSumText(const QString& label, const QString& sumText, int recordCount, int blanks, bool stoppedEarly)
{
    QString text = Msg(16) + QStringLiteral(" \"") + label + QStringLiteral("\":   ") + sumText
        + QStringLiteral("\r\r") + Msg(stoppedEarly ? 19 : 17) + QStringLiteral("   ") + QString::number(recordCount);
    if (blanks > 0)
        text += Msg(18) + QStringLiteral("   ") + QString::number(blanks);
    return text + '\r';
}

long double SumColumn(Dataset& dataset, const QString& fieldName, bool show)
{
    const ColumnSumResult result = WalkColumnSum(dataset, fieldName);
    if (show && dataset.active()) {
        const Field* field = dataset.fieldByName(fieldName);
        const QString label = field->displayName().isEmpty() ? field->name() : field->displayName();
        const QString sumText = result.cancelled ? QStringLiteral("<n.a.>")
                                                 : FormatNumber(ColumnSumMask(*field), result.sumText);
        // A forward-only result knows its size only once walked to the end;
        // a walk stopped early says how many records it read, as such.
        const bool countKnown = dataset.recordCount() >= 0;
        const int count = countKnown ? dataset.recordCount() : result.records;
        const bool partial = !countKnown && result.cancelled;
        MessageBox(ColumnSumText(label, sumText, count, result.blanks, partial), Msg(0),
                   Mb::Ok | Mb::IconInformation);
    }
    return result.sum;
}
