#include "GridDisplay.h"

#include "db/Dataset.h"
#include "db/Field.h"

namespace GridDisplay {

QString FormatOf(const Field& field)
{
    if (field.kind() != FieldKind::Numeric || (!field.isFloat() && !field.isDecimal()))
        return {};
    // An exact decimal of unknown scale (NUMERIC alone) may hold any number
    // of places: all of them show.
    int optional = 4;
    if (field.isDecimal())
        optional = field.scale() < 0 ? 16 : qMax(4, field.scale() - 2);
    return QStringLiteral("0.00") + QString(optional, QLatin1Char('#'));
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
