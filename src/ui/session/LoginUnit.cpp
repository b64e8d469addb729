/*
 * A modal dialog that asks for a user name and password for the alias passed to the constructor.
 * The caller builds it, may call SetUserName to prefill the name, runs it with exec, and then
 * reads UserName and Password. The OK and Cancel buttons are wired to accept and reject, so exec's
 * result tells whether the user confirmed.
 */
#include "LoginUnit.h"

#include "lang/TranslateUnit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QVBoxLayout>

TLoginForm::TLoginForm(const QString& alias, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Database Login"));

    // The alias follows the translated caption (set after the translation).
    lbDatabase = new QLabel(QStringLiteral("Database: "), this);
    lbDatabase->setObjectName(QStringLiteral("lbDatabase"));
    edUserName = new QLineEdit(this);
    edUserName->setObjectName(QStringLiteral("edUserName"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    // Password mode hides the typed characters but leaves the text readable through Password().
    edPassword->setEchoMode(QLineEdit::Password);

    auto* lbUserName = new QLabel(QStringLiteral("&User Name:"), this);
    lbUserName->setObjectName(QStringLiteral("lbUserName"));
    // The ampersand in the caption marks the mnemonic, and the buddy link sends that shortcut's
    // focus to the edit, e.g. Alt+U to the user name.
    lbUserName->setBuddy(edUserName);
    auto* lbPassword = new QLabel(QStringLiteral("&Password:"), this);
    lbPassword->setObjectName(QStringLiteral("lbPassword"));
    lbPassword->setBuddy(edPassword);
    auto* fields = new QFormLayout;
    fields->addRow(lbUserName, edUserName);
    fields->addRow(lbPassword, edPassword);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbDatabase);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setMinimumWidth(300);
    PrepareWindow(this);
    lbDatabase->setText(lbDatabase->text() + alias);
    // Focus starts on the user name, and a later SetUserName with a non-empty name moves it on.
    // This works only because SetUserName runs after the constructor.
    edUserName->setFocus();
}

QString TLoginForm::UserName() const { return edUserName->text(); }

void TLoginForm::SetUserName(const QString& name)
{
    // An empty name leaves focus where the constructor put it.
    edUserName->setText(name);
    // With the name known, the password is what is left to type.
    if (!name.isEmpty())
        edPassword->setFocus();
}

QString TLoginForm::Password() const { return edPassword->text(); }
