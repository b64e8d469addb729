#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;

// Asks the user name and password for an alias whose password is not stored.
class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(const QString& alias, QWidget* parent = nullptr);

    QString UserName() const;
    void SetUserName(const QString& name);
    QString Password() const;

    QLabel* lbDatabase;
    QLineEdit* edUserName;
    QLineEdit* edPassword;
};
