#include "GridDisplay.h"

#include "db/Dataset.h"
#include "db/Field.h"

namespace GridDisplay {

QString FormatOf(const Field& field)
{
    if (field.kind() != FieldKind::Numeric || (!field.isFloat() && !field.isDecimal()))
        return {};
    if (!field.isDecimal())
        return QStringLiteral("0.00####");
    // An exact decimal shows as the server writes it, with every place it
    // is declared with (NUMERIC(10,3): 1.500; NUMERIC(10,0): 7), on every
    // driver; places beyond them (SQLite keeps what it is given) and those
    // of a decimal of unknown scale (NUMERIC alone) show too.
    const int places = qMax(0, field.scale());
    return QStringLiteral("0.") + QString(places, QLatin1Char('0')) + QString(16, QLatin1Char('#'));
}

int DefaultColumnPixels(const Field& field)
{
    const int chars = qMax(qMax(field.displayWidth(), int(field.displayName().size())), 4);
    return chars * CharPixels;
}

void ApplyDefaults(Dataset& dataset)
{
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        Field* f = dataset.field(i);
        f->setDisplayWidth(CharsFromPixels(qMin(DefaultColumnPixels(*f), MaxColumnPixels)));
        const QString format = FormatOf(*f);
        if (!format.isEmpty())
            f->setDisplayFormat(format);
    }
}

}
