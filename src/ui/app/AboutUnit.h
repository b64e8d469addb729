#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The About box: program icon, product name and version. Modal, centred on
// the screen, fixed size; Esc or OK closes it.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProgramIconLabel;
    QLabel* ProductName;
    QLabel* Version;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
};
