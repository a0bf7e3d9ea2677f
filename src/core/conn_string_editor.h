#pragma once
// The connection-string editor: a dialog that builds an ADO-style connection
// string for the providers of this system:
//   SQLite library file  "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=FILE"
//   PostgreSQL           "Provider=PostgreSQL;Host=..;Port=..;Database=..;User ID=..;Password=.."
//   ODBC data source     "Provider=MSDASQL;DSN=.."
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QPushButton;

enum class ConnectionProvider { SQLiteFile, PostgreSQL, ODBC };

struct ConnectionSpec {
    ConnectionProvider provider = ConnectionProvider::SQLiteFile;
    QString file;
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString dsn;
    bool operator==(const ConnectionSpec&) const = default;
};

// The fields of a connection string ("UID"/"PWD" read as user and password).
ConnectionSpec ParseConnectionSpec(const QString& connectionString);
QString BuildConnectionString(const ConnectionSpec& spec);

class TConnStringEditor : public QDialog {
    Q_OBJECT
public:
    explicit TConnStringEditor(QWidget* parent = nullptr);

    QComboBox* ComboBoxProvider = nullptr;
    QStackedWidget* Pages = nullptr;
    QLineEdit* EditFile = nullptr;
    QPushButton* ButtonBrowse = nullptr;
    QLineEdit* EditHost = nullptr;
    QSpinBox* EditPort = nullptr;
    QLineEdit* EditDatabase = nullptr;
    QLineEdit* EditUser = nullptr;
    QLineEdit* EditPassword = nullptr;
    QLineEdit* EditDsn = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

    void SetSpec(const ConnectionSpec& spec);
    ConnectionSpec Spec() const;
    void ButtonBrowseClick();
};

// Shows the editor (through the dialog service, object name
// "ConnStringEditor") on `connectionString`. Returns true when the user
// accepted and the string changed; the string is then the new one.
bool EditConnectionString(QString& connectionString, QWidget* parent = nullptr);
