/*
 * Turns an ADO-style connection string into a form with one page per provider and back into text.
 * ParseConnectionSpec reads the string into a ConnectionSpec, SetSpec puts that into the widgets,
 * Spec collects them again and BuildConnectionString writes the text; EditConnectionString runs
 * these in that order around the modal dialog. The provider's enum value doubles as combo box
 * index and page index, so the three orders have to stay equal.
 */
#include "core/conn_string_editor.h"

#include "core/connection_file.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/text/text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

// The Provider prefix picks the branch; text that is neither PostgreSQL nor MSDASQL, an empty
// string included, is read as a SQLite file. Fields outside the chosen branch keep the
// ConnectionSpec defaults, so a user who switches from a file to PostgreSQL finds localhost and
// 5432 filled in.
ConnectionSpec ParseConnectionSpec(const QString& connectionString)
{
    const ConnectionStringProperties props(connectionString);
    ConnectionSpec spec;
    const QString provider = props.Value(QStringLiteral("Provider")).trimmed();
    // Presence decides, not content: "User ID=;UID=bob" gives an empty user because User ID is
    // there.
    auto first = [&](const QString& a, const QString& b) {
        return props.Has(a) ? props.Value(a) : props.Value(b);
    };
    if (provider.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
        spec.provider = ConnectionProvider::PostgreSQL;
        if (props.Has(QStringLiteral("Host")))
            spec.host = props.Value(QStringLiteral("Host"));
        // "Port=6000" is taken, while a missing port, "abc" or "70000" leaves the default 5432.
        bool ok = false;
        const int port = props.Value(QStringLiteral("Port")).toInt(&ok);
        if (ok && port > 0 && port < 65536)
            spec.port = port;
        spec.database = props.Value(QStringLiteral("Database"));
        spec.user = first(QStringLiteral("User ID"), QStringLiteral("UID"));
        spec.password = first(QStringLiteral("Password"), QStringLiteral("PWD"));
    } else if (provider.startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive)) {
        spec.provider = ConnectionProvider::ODBC;
        spec.dsn = props.Value(QStringLiteral("DSN"));
    } else {
        spec.provider = ConnectionProvider::SQLiteFile;
        spec.file = props.Value(QStringLiteral("Data Source"));
    }
    return spec;
}

// Starts from an empty property list, so the text holds just what the provider's case sets, in
// that order, and values left on the other pages are dropped. ToString quotes where needed: the
// password a;b comes out as Password="a;b".
QString BuildConnectionString(const ConnectionSpec& spec)
{
    ConnectionStringProperties props;
    switch (spec.provider) {
    case ConnectionProvider::SQLiteFile:
        props.SetValue(QStringLiteral("Provider"), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
        props.SetValue(QStringLiteral("Data Source"), spec.file);
        break;
    case ConnectionProvider::PostgreSQL:
        props.SetValue(QStringLiteral("Provider"), QStringLiteral("PostgreSQL"));
        props.SetValue(QStringLiteral("Host"), spec.host);
        props.SetValue(QStringLiteral("Port"), QString::number(spec.port));
        props.SetValue(QStringLiteral("Database"), spec.database);
        props.SetValue(QStringLiteral("User ID"), spec.user);
        props.SetValue(QStringLiteral("Password"), spec.password);
        break;
    case ConnectionProvider::ODBC:
        props.SetValue(QStringLiteral("Provider"), QStringLiteral("MSDASQL"));
        props.SetValue(QStringLiteral("DSN"), spec.dsn);
        break;
    }
    return props.ToString();
}

// The widgets belong to their Qt parents, which delete them; the members are plain pointers and
// must not be deleted by hand.
TConnStringEditor::TConnStringEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnStringEditor"));
    setWindowTitle(QStringLiteral("数据连接属性"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    ComboBoxProvider = new QComboBox(this);
    ComboBoxProvider->setObjectName(QStringLiteral("ComboBoxProvider"));
    // Item order follows ConnectionProvider: SQLiteFile 0, PostgreSQL 1, ODBC 2. The pages below
    // are added in the same order, and SetSpec and Spec cast between index and enum, so a new
    // provider needs the same place in all three.
    ComboBoxProvider->addItems({QStringLiteral("信息库文件 (SQLite)"), QStringLiteral("PostgreSQL 数据库"),
                                QStringLiteral("ODBC 数据源")});
    top->addRow(QStringLiteral("数据提供者:"), ComboBoxProvider);
    layout->addLayout(top);

    Pages = new QStackedWidget(this);
    // SQLite file.
    auto* filePage = new QWidget(Pages);
    auto* fileForm = new QFormLayout(filePage);
    auto* fileRow = new QHBoxLayout;
    EditFile = new QLineEdit(filePage);
    EditFile->setObjectName(QStringLiteral("EditFile"));
    ButtonBrowse = new QPushButton(QStringLiteral("..."), filePage);
    ButtonBrowse->setObjectName(QStringLiteral("ButtonBrowse"));
    fileRow->addWidget(EditFile);
    fileRow->addWidget(ButtonBrowse);
    fileForm->addRow(QStringLiteral("文件:"), fileRow);
    Pages->addWidget(filePage);
    // PostgreSQL.
    auto* pgPage = new QWidget(Pages);
    auto* pgForm = new QFormLayout(pgPage);
    EditHost = new QLineEdit(pgPage);
    EditHost->setObjectName(QStringLiteral("EditHost"));
    EditPort = new QSpinBox(pgPage);
    EditPort->setObjectName(QStringLiteral("EditPort"));
    // The same range that ParseConnectionSpec accepts, so a parsed port is not clamped by the box.
    EditPort->setRange(1, 65535);
    EditPort->setValue(5432);
    EditDatabase = new QLineEdit(pgPage);
    EditDatabase->setObjectName(QStringLiteral("EditDatabase"));
    EditUser = new QLineEdit(pgPage);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    EditPassword = new QLineEdit(pgPage);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    pgForm->addRow(QStringLiteral("服务器:"), EditHost);
    pgForm->addRow(QStringLiteral("端口:"), EditPort);
    pgForm->addRow(QStringLiteral("数据库:"), EditDatabase);
    pgForm->addRow(QStringLiteral("用户名:"), EditUser);
    pgForm->addRow(QStringLiteral("口令:"), EditPassword);
    Pages->addWidget(pgPage);
    // ODBC.
    auto* odbcPage = new QWidget(Pages);
    auto* odbcForm = new QFormLayout(odbcPage);
    EditDsn = new QLineEdit(odbcPage);
    EditDsn->setObjectName(QStringLiteral("EditDsn"));
    odbcForm->addRow(QStringLiteral("数据源名(DSN):"), EditDsn);
    Pages->addWidget(odbcPage);
    layout->addWidget(Pages);

    auto* buttons = new QHBoxLayout;
    ButtonOk = new QPushButton(QStringLiteral("确定"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    // Connected once items and pages exist; both start at index 0, so they already agree.
    connect(ComboBoxProvider, &QComboBox::currentIndexChanged, Pages, &QStackedWidget::setCurrentIndex);
    connect(ButtonBrowse, &QPushButton::clicked, this, [this] { ButtonBrowseClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TConnStringEditor::SetSpec(const ConnectionSpec& spec)
{
    ComboBoxProvider->setCurrentIndex(int(spec.provider));
    // currentIndexChanged fires only on a real change, so the page is also set directly instead of
    // relying on the signal.
    Pages->setCurrentIndex(int(spec.provider));
    EditFile->setText(spec.file);
    EditHost->setText(spec.host);
    EditPort->setValue(spec.port);
    EditDatabase->setText(spec.database);
    EditUser->setText(spec.user);
    EditPassword->setText(spec.password);
    EditDsn->setText(spec.dsn);
}

// Reads the hidden pages too; the provider field tells BuildConnectionString which values count.
ConnectionSpec TConnStringEditor::Spec() const
{
    ConnectionSpec spec;
    spec.provider = ConnectionProvider(ComboBoxProvider->currentIndex());
    spec.file = NormalizeSeparators(EditFile->text().trimmed());
    spec.host = EditHost->text().trimmed();
    spec.port = EditPort->value();
    spec.database = EditDatabase->text().trimmed();
    spec.user = EditUser->text().trimmed();
    // Not trimmed like the other text fields, because blanks at either end can be part of a
    // password; the quoting in ToString keeps them through the next parse.
    spec.password = EditPassword->text();
    spec.dsn = EditDsn->text().trimmed();
    return spec;
}

// The request carries the name both ways: the current text goes in, the chosen file comes out.
// When openFile returns false, EditFile keeps its text.
void TConnStringEditor::ButtonBrowseClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("选择信息库文件");
    request.filter = QStringLiteral("信息库(*.Qel)|*.Qel|所有文件(*.*)|*.*");
    request.fileName = EditFile->text();
    if (Dialogs().openFile(request))
        EditFile->setText(request.fileName);
}

bool EditConnectionString(QString& connectionString, QWidget* parent)
{
    TConnStringEditor editor(parent);
    editor.SetSpec(ParseConnectionSpec(connectionString));
    if (Dialogs().showModal(editor) != mrOk)
        return false;
    const QString result = BuildConnectionString(editor.Spec());
    // Compares text, not fields: a string with another property order or spelling counts as
    // changed even if the user edited nothing.
    if (result == connectionString)
        return false;
    connectionString = result;
    return true;
}
