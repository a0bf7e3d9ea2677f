#pragma once
// The side dialog of remote exchanges TDlgSelDataForClient ("设置连接及数据源",
// global DlgSelDataForClient): chooses one side of the exchange loaded in
// TFormDataExchangeForClient and writes it into the exchange's row, with a
// preview in the window's side data set.
//
// The server side: the server's host and port (leaving either edit connects
// to the server typed, its certificate checked and the user logged in) and a
// table of the server, listed by the server without the system tables, or a
// statement run on the server with its parameters asked and bound. The
// client side: a table or statement of the library; a connection string the
// row already holds for another database is kept and passed on.
#include "dataview/drop_down_combo.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class DataSetGridModel;
class TDBGridEh;
class TFormDataExchangeForClient;

class TDlgSelDataForClient : public QDialog {
    Q_OBJECT
public:
    // `owner` is the remote exchange window whose current row is edited.
    explicit TDlgSelDataForClient(QWidget* owner = nullptr);
    ~TDlgSelDataForClient() override;

    // "服务器端设置" (server side only).
    QGroupBox* GroupBoxServerSet = nullptr;
    QLineEdit* EditServerIP = nullptr;             // "服务器端IP|域名|机器名称:"
    QLineEdit* EditServerPort = nullptr;           // "端口:"
    // "客户端设置" (client side only).
    QGroupBox* GroupBoxClientSet = nullptr;
    QButtonGroup* RadioGroupDataSoursc = nullptr;  // "数据来源": 0 "系统内部", 1 "系统外部"
    QRadioButton* RadioInside = nullptr;
    QRadioButton* RadioOutside = nullptr;
    QLineEdit* Editdestination = nullptr;          // "外部数据源：", credentials masked
    QPushButton* ButtonSelectLib = nullptr;        // "..." (no action)
    // Shared.
    DropDownComboBox* ComboBoxSelTable = nullptr;  // "数据表名称：", refilled when it drops down
    QCheckBox* CheckBoxUseSQL = nullptr;           // "查询语句(SQL)："
    QPlainTextEdit* MemoSQL = nullptr;
    TDBGridEh* DBGridData = nullptr;               // "数据内容：", the preview
    QPushButton* ButtonAppSQL = nullptr;           // "应用查询"
    QPushButton* OKBtn = nullptr;                  // "确定"

    void FormCreate();
    void FormShow();
    void FormClose();
    void EditServerIPExit();
    void EditServerPortExit();
    void RadioGroupDataSourscClick();
    void ComboBoxSelTableDropDown();
    void ComboBoxSelTableClick();
    void CheckBoxUseSQLClick();
    void ButtonAppSQLClick();
    void OKBtnClick();

    int DataSourceIndex() const;
    bool ForServer() const;

private:
    // The port typed, or the default port when the edit is empty; text that
    // is no number raises the conversion error.
    int typedPort() const;
    QVariant typedPortValue() const;
    // Connects to the typed server unless the connection is to it already.
    void connectTyped(bool force);
    void writeServer(const QVariant& reType, const QString& data);
    void writeClient(const QVariant& reType, const QString& data);
    bool previewClient(bool askParameters);
    void selectTable(const QString& name);

    TFormDataExchangeForClient* form_ = nullptr;
    DataSetGridModel* model_ = nullptr;
    bool filling_ = false;
};

extern TDlgSelDataForClient* DlgSelDataForClient;
