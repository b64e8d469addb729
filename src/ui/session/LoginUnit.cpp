#include "LoginUnit.h"

#include "lang/TranslateUnit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TLoginForm::TLoginForm(const QString& alias, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Database Login"));

    lbDatabase = new QLabel(QStringLiteral("Database: ") + alias, this);
    lbDatabase->setObjectName(QStringLiteral("lbDatabase"));
    edUserName = new QLineEdit(this);
    edUserName->setObjectName(QStringLiteral("edUserName"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&User Name:"), edUserName);
    fields->addRow(QStringLiteral("&Password:"), edPassword);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbDatabase);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setMinimumWidth(300);
    PrepareWindow(this);
    edUserName->setFocus();
}

QString TLoginForm::UserName() const { return edUserName->text(); }

void TLoginForm::SetUserName(const QString& name)
{
    edUserName->setText(name);
    // With the name known, the password is what is left to type.
    if (!name.isEmpty())
        edPassword->setFocus();
}

QString TLoginForm::Password() const { return edPassword->text(); }
