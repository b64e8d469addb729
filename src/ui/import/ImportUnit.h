#pragma once
#include "import/ImportTextFile.h"

#include <QWidget>

class TImportErrForm1;

// The text import's helper window: never shown, it exists for one import
// and owns the invalid-data dialog in the text import's form (the buttons
// "skip the line", "skip all lines" and "stop" shown, the plain "cancel"
// hidden, the stop button worded by message 51).
class TImportForm : public QWidget {
    Q_OBJECT
public:
    explicit TImportForm(QWidget* parent = nullptr);

    TImportErrForm1* ImportErrForm;

    // Runs the text import (ImportTextFile of the engine); raises DbError
    // with message 39 and the reason when it failed.
    void ImportTextFile(const QString& caption, const QString& fileName, const QString& table,
                        const TextImportSettings& settings);

    // Creates the helper, runs one import and frees the helper.
    static void Run(const QString& caption, const QString& fileName, const QString& table,
                    const TextImportSettings& settings, QWidget* parent = nullptr);
};
