#pragma once
#include <QString>

// The ordered list of sort fields of a table window. Entries are separated
// by "," without blanks; an entry is a field name, optionally followed by
// " ASC" or " DESC". The sorter knows nothing of datasets: the window turns
// the list into its table's index field names.
class TQuerySorter {
public:
    void Clear() { list_.clear(); }
    const QString& List() const { return list_; }

    // Adds an entry and returns the whole list. The field's earlier entry
    // goes first, so a field is never listed twice; the name goes to the
    // end, or to the front when inFront is set. An empty name changes
    // nothing.
    QString Add(const QString& name, bool inFront = false);

    // Removes the entry that is exactly the bare field name of the given
    // name (a trailing " ASC" or " DESC" cut off), together with the ","
    // that separated it from its neighbour. Only whole entries match.
    void Remove(const QString& name);

    // The list as index field names: "," becomes ";".
    QString IndexFieldNames() const;

private:
    QString list_;
};
