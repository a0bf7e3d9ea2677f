#pragma once
// The operation log viewer TFormUsersLogs ("日志查看器", global
// FormUsersLogs): filters the SysLog rows by period, operator, kinds of entry
// and node, shows them and deletes them.
//
// The filter is kept as conditions with bound values (BuildLogFilterCondition),
// so a quote, "%" or "_" in a user name never breaks or widens it.
#include "platform/db/sql_params.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <functional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolBar;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class TADOQuery;
class TDataSource;

// The kinds of entry of the log, in the viewer's order.
const QStringList& LogOptionNames();

// What the viewer filters by.
struct LogFilter {
    QDate start;           // from this day's midnight
    QDate end;             // before the next day's midnight
    QString user;          // empty: any operator
    QStringList kinds;     // empty: any kind
    QVariant nodeId;       // null: any node
};

// A WHERE condition (without "WHERE"; empty when nothing is filtered) and
// the values of its markers. The operator matches the user name after the
// last "\" of the stored "computer\user" exactly (or a stored name without a
// computer part).
struct LogFilterCondition {
    QString where;
    SqlParams params;
};
LogFilterCondition BuildLogFilterCondition(const LogFilter& filter);

// A combo box that refills its list just before it drops down.
class TDropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

class TFormUsersLogs : public QDialog {
    Q_OBJECT
public:
    explicit TFormUsersLogs(QWidget* owner = nullptr);
    ~TFormUsersLogs() override;

    // Filter box "日志查看筛选".
    QGroupBox* GroupBoxFilter = nullptr;
    QDateEdit* DateTimePickerStart = nullptr;
    QDateEdit* DateTimePickerEnd = nullptr;
    TDropDownComboBox* ComboBoxUsers = nullptr;
    QListWidget* CheckListBoxOptionName = nullptr;
    QTreeWidget* TreeTemplate = nullptr;
    QCheckBox* CheckBoxTreeView = nullptr;
    QPushButton* ButtonFilterLogs = nullptr;        // "查看筛选日志"
    QPushButton* ButtonAllLogs = nullptr;           // "查看全部日志"
    QPushButton* ButtonDeleteFilterLogs = nullptr;  // "清除当前日志"
    QPushButton* ButtonDeleteAllLogs = nullptr;     // "清除全部日志"
    // The rows: LogTime, User, OptionName, Item, ID; the Detail of the current row.
    QTableWidget* DBGridLogs = nullptr;
    QPlainTextEdit* DBMemoDetail = nullptr;
    QToolBar* DBNavigatorLogs = nullptr;
    QAction* NavigatorFirst = nullptr;
    QAction* NavigatorPrior = nullptr;
    QAction* NavigatorNext = nullptr;
    QAction* NavigatorLast = nullptr;
    QAction* NavigatorDelete = nullptr;
    TADOQuery* ADOQueryLogs = nullptr;
    TDataSource* DataSourceLogs = nullptr;

    void FormShow();
    void FormClose();
    // The node tree from the library's Template rows.
    void ReadTemplate();
    // Selecting a node makes it the row TableTemplate shows.
    void TreeTemplateChange(QTreeWidgetItem* node);
    void ComboBoxUsersDropDown();
    // The filter of the controls as they stand.
    LogFilter CurrentFilter() const;
    LogFilterCondition GetCurFilterString() const;
    void ButtonFilterLogsClick();
    void ButtonAllLogsClick();
    void ButtonDeleteFilterLogsClick();
    void ButtonDeleteAllLogsClick();
    // The navigator's delete button: the current row, after the grid's question.
    void NavigatorDeleteClick();

private:
    void openLogs(const LogFilterCondition& condition);
    // Runs a delete on the database the log is read from.
    void deleteLogs(const QString& statement, const QList<SqlParam>& params);
    void fillGrid();
    void showCurrentDetail();
    void moveTo(int row);

    QString savedFilter_;
    bool savedFiltered_ = false;
    bool closed_ = false;
};

extern TFormUsersLogs* FormUsersLogs;

// Creates the viewer when its global is empty (owner `owner`), shows it
// modally and releases it when it has closed.
int ShowFormUsersLogs(QWidget* owner);
