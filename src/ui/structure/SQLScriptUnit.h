#pragma once
#include <QStringList>
#include <QWidget>

class Connection;
class QListWidget;
class QPushButton;

// The database structure window: keeps the lines of a structure script
// (loaded with the older server version's conversion) and lists those that
// hold Cyrillic text. Running the script is switched off: the execute
// commands only say so. There is at most one such window.
class TSQLScriptForm : public QWidget {
    Q_OBJECT
public:
    explicit TSQLScriptForm(Connection* database, QWidget* parent = nullptr);

    QListWidget* cbSQLParts;
    QPushButton* btShowCyr;

    // Loads a file (a file that cannot be read is reported and gives no lines).
    void LoadFile(const QString& fileName);
    const QStringList& Lines() const { return lines_; }
    QString FileName() const { return fileName_; }
    Connection* Database() const { return database_; }

    // Opens a new viewer of the Cyrillic lines among the main window's
    // child windows (or as a window of its own without one).
    QWidget* btShowCyrClick();

protected:
    bool event(QEvent* event) override;

private:
    Connection* database_;
    QStringList lines_;
    QString fileName_;
};
