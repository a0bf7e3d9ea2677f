#pragma once
// The exchange window TFormDataExchange ("数据交换", global FormDataExchange):
// edits the groups and exchanges of DataExchange, loads both sides of the
// selected exchange and its field map, and runs one exchange or the whole
// group (the shared part of the window is exchange_form_base.h).
//
// Made a progress strip (a 400 x 50 tool window holding only the progress
// bar) it runs a group for another part of the program: RunExchangeGroupInStrip
// below is the one entry point for that, and checks the user's exchange right.
#include "exchange/exchange_form_base.h"

#include <memory>

class QPlainTextEdit;
class TADOConnection;
class TADODataSet;
class TDataSource;

class TFormDataExchange : public ExchangeFormBase {
    Q_OBJECT
public:
    explicit TFormDataExchange(QWidget* owner = nullptr);
    ~TFormDataExchange() override;

    // The two sides.
    QPlainTextEdit* DBMemoSourceConn = nullptr;        // shown with credentials masked
    QPlainTextEdit* DBMemoSourceData = nullptr;
    QPlainTextEdit* DBMemoTargetConn = nullptr;
    QPlainTextEdit* DBMemoTargetData = nullptr;
    TADODataSet* ADODataSetResource = nullptr;
    TADODataSet* ADODataSetTarget = nullptr;
    TDataSource* DataSourceResource = nullptr;
    TDataSource* DataSourceTarget = nullptr;

    // True while the source is being chosen, false for the target (read by TDlgSelData).
    bool SelDataForSource = true;

    void FormCreate();
    void FormClose() override;

    // The exchange being edited (for TDlgSelData and the tests).
    ExchangeRow* CurrentRow() { return HasExchange() ? &row_ : nullptr; }
    ExchangeStore& Store() { return *store_; }
    // The data set and connection of a side (source: true).
    TADODataSet& SideDataSet(bool source) const { return source ? *ADODataSetResource : *ADODataSetTarget; }
    TADOConnection& SideConnection(bool source) const;
    // The library connection's string (the sides that name no database use it).
    QString LibraryConnectionString() const;

protected:
    QLayout* buildSides(QWidget* parent) override;
    ExchangeGroupTable& table() override { return *store_; }
    QStringList loadGroup(const QString& group) override;
    void forgetGroup() override { rows_.Clear(); }
    void addExchange(const QString& group, const QString& caption) override;
    void forgetExchange(const QString& caption) override;
    bool selectExchange(const QString& caption) override;
    void showExchange() override;
    void closeSides() override;
    bool openSides() override;
    void chooseSide(bool first) override;
    void storeMap(const StoredFieldMap& stored) override;
    int sourceRowCount() override;
    void runLoaded(const ExchangeProgressFn& progress) override;

private:
    std::unique_ptr<ExchangeStore> store_;
    std::unique_ptr<TADOConnection> sourceConnection_;
    std::unique_ptr<TADOConnection> targetConnection_;
    ExchangeRows<ExchangeRow> rows_;          // the selected group's rows
    ExchangeRow& row_ = rows_.Current();  // the selected exchange
};

extern TFormDataExchange* FormDataExchange;

// Runs the exchange group named `group` in the progress strip (see
// RunExchangeGroupInStrip of exchange_form_base.h), with the user's exchange
// right. Returns true when the group ran to its end.
bool RunExchangeGroupInStrip(QWidget* owner, const QString& group);
