/*
 * Builds the column list an export reads: either the grid columns stored at construction or one
 * column per dataset field, made from its display name, display width and kind. ExportRowWalk
 * brackets an export; it disables the dataset's controls when made, and when destroyed it moves a
 * dataset with random access back to the row it started on, then enables the controls again.
 */
#include "ExportSource.h"

#include "db/Dataset.h"
#include "db/Field.h"

ExportSource::ExportSource(Dataset& dataset) : dataset_(&dataset), grid_(false) {}

ExportSource::ExportSource(Dataset& dataset, QList<ExportColumn> gridColumns)
    : dataset_(&dataset), grid_(true), gridColumns_(std::move(gridColumns))
{
}

ExportAlignment ExportSource::alignmentOf(const Field& field)
{
    return field.kind() == FieldKind::Numeric ? ExportAlignment::Right : ExportAlignment::Left;
}

ExportColumn ExportSource::columnOf(const Field& field)
{
    ExportColumn c;
    c.fieldIndex = field.index();
    c.title = field.displayName();
    c.width = field.displayWidth();
    c.alignment = alignmentOf(field);
    return c;
}

QList<ExportColumn> ExportSource::columns() const
{
    if (grid_)
        return gridColumns_;
    QList<ExportColumn> out;
    for (int i = 0; i < dataset_->fieldCount(); ++i)
        out << columnOf(*dataset_->field(i));
    return out;
}

ExportRowWalk::ExportRowWalk(Dataset& dataset)
    : dataset_(dataset), savedRow_(dataset.recNo()), randomAccess_(dataset.recordCount() >= 0)
{
    dataset_.disableControls();
}

ExportRowWalk::~ExportRowWalk()
{
    try {
        // Nothing is moved when there was no current row (negative recNo) or the dataset was
        // closed during the export.
        if (randomAccess_ && savedRow_ >= 0 && dataset_.active())
            dataset_.moveTo(savedRow_);
    } catch (const std::exception&) {
        // The rows are written; a row that cannot be reached again leaves
        // the dataset where the export stopped.
    }
    // The exception is caught above so that the controls are enabled again even when moving back
    // failed.
    dataset_.enableControls();
}
