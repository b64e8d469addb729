#pragma once
#include <QWidget>

class QPlainTextEdit;

// Lists the lines of a structure script that hold characters outside 7-bit
// ASCII, each with its line number.
class TShowCyrTextForm : public QWidget {
    Q_OBJECT
public:
    explicit TShowCyrTextForm(QWidget* parent = nullptr);
    QPlainTextEdit* ShowBox;
    void Fill(const QStringList& lines);
};
