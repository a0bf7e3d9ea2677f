#pragma once
// The window TFormChangeDataSource ("批量调整数据源联接", global
// FormChangeDataSource) switches the connections of a node, of its detail
// tables or of the whole tree between the library's own connection and a
// template connection, and corrects table names and statements on the way.
// While it is open the main tree's change event is detached (selecting a node
// there opens nothing) and TableTemplate follows the window's own tree; when
// it closes the main window opens its selected node again.
//
// Connection strings are shown with their user name and password masked; an
// edited string keeps the credentials it was shown with.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TConnectionStringEdit;

class TFormChangeDataSource : public QDialog {
    Q_OBJECT
public:
    explicit TFormChangeDataSource(QWidget* owner = nullptr);
    ~TFormChangeDataSource() override;

    QTreeWidget* TreeTemplate = nullptr;
    // Entry 0 is the node's own source when it has one; every item holds the
    // index of its detail table (-1 for the node's own source).
    QComboBox* ComboBoxSelTable = nullptr;
    QPlainTextEdit* MemoDetile = nullptr;            // the table name or statement
    QPlainTextEdit* MemoConnectionstring = nullptr;  // the connection ("(内部联接)" for the library's)
    TConnectionStringEdit* Editdestination = nullptr;  // the template connection
    QPushButton* ButtonSelectLib = nullptr;            // "..."
    QPushButton* Buttoninsideconnection = nullptr;     // "内部联接"
    QPushButton* Buttonoutsideconnection = nullptr;    // "模板联接"
    QPushButton* ButtonApplay = nullptr;               // "应用"
    QCheckBox* CheckBoxCheck = nullptr;                // "进行验证"
    QPushButton* ButtonAllOutsideconnection = nullptr; // "全部模板连接"
    QPushButton* ButtonAllinsideconnection = nullptr;  // "全部内部连接"

    void FormShow();
    void FormClose();
    void ReadTemplate();
    void ReadChildNode(QTreeWidgetItem* Node);
    void TreeTemplateChange(QTreeWidgetItem* Node);
    void ComboBoxSelTableClick();
    void ButtonSelectLibClick();
    void ButtoninsideconnectionClick();
    void ButtonoutsideconnectionClick();
    void ButtonApplayClick();
    void ButtonAllOutsideconnectionClick();
    void ButtonAllinsideconnectionClick();
    void SetCurNodConn(QTreeWidgetItem* Node, bool Inside);
    void ConnectionStringClick();
    void CheckConnection(bool Force);

    // The connection MemoConnectionstring stands for: empty for "(内部联接)",
    // else the shown text with its masked credentials restored.
    QString ShownConnection() const;

private:
    void showConnection(const QString& connection);
    QString fullConnection_;  // what MemoConnectionstring shows, unmasked
    bool shown_ = false;
};

extern TFormChangeDataSource* FormChangeDataSource;
