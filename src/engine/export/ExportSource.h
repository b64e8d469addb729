#pragma once
#include <QList>
#include <QString>

class Dataset;
class Field;

enum class ExportAlignment { Left, Right, Center };

// One column of what is exported: a field of the dataset with the title,
// width and alignment its grid column shows. Hidden columns stay in the list
// because the exports treat the last column of the source by its position.
struct ExportColumn {
    int fieldIndex = -1;  // index of the field in the dataset
    QString title;        // grid title; empty: the field's name is written
    int width = 0;        // characters, for fixed-width text
    ExportAlignment alignment = ExportAlignment::Left;
    bool visible = true;
};

// What the exports read: a dataset with all its fields in order, or the
// columns of a grid over a dataset in grid order. The rows are always read
// from the dataset, forward, one at a time.
class ExportSource {
public:
    // Every field of the dataset in field order, each as wide as its display
    // width and aligned as its kind is shown (numbers right, the rest left).
    explicit ExportSource(Dataset& dataset);
    // The columns of a grid, in grid order, hidden ones included.
    ExportSource(Dataset& dataset, QList<ExportColumn> gridColumns);

    Dataset& dataset() const { return *dataset_; }
    bool isGrid() const { return grid_; }
    // The columns to export; for a plain dataset they are taken from its
    // fields, so the dataset must be open.
    QList<ExportColumn> columns() const;

    // Whether the rows of a forward-only query may be written straight from
    // its cursor (FastRows); off, every value is read through the dataset's
    // fields. The bytes are the same either way (on by default).
    bool directRows() const { return directRows_; }
    void setDirectRows(bool on) { directRows_ = on; }

    // A grid column's width in characters from its width in pixels.
    static int charsFromPixels(int pixels) { return (pixels + 7) / 8; }
    // How a field is aligned when nothing else says: numbers right, the rest left.
    static ExportAlignment alignmentOf(const Field& field);
    // The column a field gives when it is exported on its own.
    static ExportColumn columnOf(const Field& field);

private:
    Dataset* dataset_;
    bool grid_;
    QList<ExportColumn> gridColumns_;
    bool directRows_ = true;
};

// For the length of an export: the dataset's controls stay disabled, and a
// dataset with random access is put back on the row it was on.
class ExportRowWalk {
public:
    explicit ExportRowWalk(Dataset& dataset);
    ~ExportRowWalk();
    ExportRowWalk(const ExportRowWalk&) = delete;
    ExportRowWalk& operator=(const ExportRowWalk&) = delete;

private:
    Dataset& dataset_;
    int savedRow_;
    bool randomAccess_;
};
