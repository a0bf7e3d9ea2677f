/*
 * Holds the window that copies rows from a source data set to a target data set by a stored field
 * map. FormCreate binds the store to the open library, selectExchange picks a row and its
 * switches, openSides opens both data sets and builds the map, storeMap saves the edited map and
 * runLoaded copies the rows. The selected row and the switches are shared state: edited switches
 * reach the row only through storeMap, and runLoaded reads the row. The function at the end runs a
 * whole group without the user working in the window.
 */
#include "exchange/form_data_exchange.h"

#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/modal_form.h"
#include "core/system_info.h"
#include "dataview/node_settings_ui.h"
#include "exchange/dlg_sel_data.h"
#include "platform/db/ado.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TFormDataExchange* FormDataExchange = nullptr;

TFormDataExchange::TFormDataExchange(QWidget* owner)
    : ExchangeFormBase(owner, "FormDataExchange", QStringLiteral("数据交换"))
{
    // The data sets get no parent, so the destructor has to delete them itself; the data sources
    // belong to the window.
    ADODataSetResource = new TADODataSet;
    ADODataSetResource->setObjectName(QStringLiteral("ADODataSetResource"));
    ADODataSetTarget = new TADODataSet;
    ADODataSetTarget->setObjectName(QStringLiteral("ADODataSetTarget"));
    DataSourceResource = new TDataSource(this);
    DataSourceResource->setObjectName(QStringLiteral("DataSourceResource"));
    DataSourceResource->setDataSet(ADODataSetResource);
    DataSourceTarget = new TDataSource(this);
    DataSourceTarget->setObjectName(QStringLiteral("DataSourceTarget"));
    DataSourceTarget->setDataSet(ADODataSetTarget);
    // Source and target have separate connections, so the two sides can use different databases
    // and be closed independently.
    sourceConnection_ = std::make_unique<TADOConnection>();
    targetConnection_ = std::make_unique<TADOConnection>();
    // The controls exist before FormCreate runs, which throws when no library is open.
    buildControls();
    FormCreate();
}

TFormDataExchange::~TFormDataExchange()
{
    // Clearing the global also ends the busy state that RunExchangeGroupInStrip reads from it.
    if (FormDataExchange == this)
        FormDataExchange = nullptr;
    // The data sets go before the connections they use.
    delete ADODataSetResource;
    delete ADODataSetTarget;
    ADODataSetResource = ADODataSetTarget = nullptr;
}

QLayout* TFormDataExchange::buildSides(QWidget* parent)
{
    // Builds one side and hands its controls back through the reference parameters, so the same
    // code fills the source members and then the target members.
    auto side = [&](const QString& title, const char* conn, const char* data, const char* button,
                    QPlainTextEdit*& connMemo, QPlainTextEdit*& dataMemo, QPushButton*& setup) {
        auto* box = new QGroupBox(title, parent);
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QLabel(QStringLiteral("数据联接:"), box), 0, 0);
        connMemo = ShownMemo(box, conn);
        grid->addWidget(connMemo, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("数据源:"), box), 1, 0);
        dataMemo = ShownMemo(box, data);
        grid->addWidget(dataMemo, 1, 1);
        setup = Named(new QPushButton(QStringLiteral("设置"), box), button);
        // The button spans both grid rows, as it sets up the connection and the data together.
        grid->addWidget(setup, 0, 2, 2, 1);
        return box;
    };
    auto* sides = new QHBoxLayout;
    sides->addWidget(side(QStringLiteral("源数据"), "DBMemoSourceConn", "DBMemoSourceData", "ButtonSourceSetup",
                          DBMemoSourceConn, DBMemoSourceData, ButtonSourceSetup));
    sides->addWidget(side(QStringLiteral("目标数据"), "DBMemoTargetConn", "DBMemoTargetData", "ButtonDecSetup",
                          DBMemoTargetConn, DBMemoTargetData, ButtonDecSetup));
    return sides;
}

TADOConnection& TFormDataExchange::SideConnection(bool source) const
{
    return source ? *sourceConnection_ : *targetConnection_;
}

// Before FormCreate has made the store there is no library to ask, and the result is an empty
// string.
QString TFormDataExchange::LibraryConnectionString() const
{
    return store_ ? store_->library().ConnectionString() : QString();
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

void TFormDataExchange::FormCreate()
{
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        throw EDatabaseError(QStringLiteral("没有打开数据库，不能进行数据交换。"));
    // The exchange table is prepared before the store is built on the same connection, so the
    // store does not meet a library without it.
    CreateOrUpgradeDataExchange(*DataMdl->ADOConnection);
    store_ = std::make_unique<ExchangeStore>(*DataMdl->ADOConnection);
}

void TFormDataExchange::FormClose()
{
    // The data sets are closed before the connections they read through. The objects stay alive
    // until the destructor runs.
    ADODataSetResource->Close();
    ADODataSetTarget->Close();
    sourceConnection_->Close();
    targetConnection_->Close();
}

// ---------------------------------------------------------------------------
// The rows
// ---------------------------------------------------------------------------

QStringList TFormDataExchange::loadGroup(const QString& group) { return rows_.Load(store_->Rows(group)); }

void TFormDataExchange::addExchange(const QString& group, const QString& caption)
{
    // The store adds the exchange first and its result goes into rows_, so a failure in the store
    // leaves the list unchanged.
    rows_.Add(store_->AddExchange(group, caption));
}

// Drops the caption from the loaded rows; store_ is not touched here.
void TFormDataExchange::forgetExchange(const QString& caption) { rows_.Forget(caption); }

bool TFormDataExchange::selectExchange(const QString& caption)
{
    // An unknown caption returns false and leaves the switches as they were.
    if (!rows_.Select(caption))
        return false;
    // The switches are a working copy. Changing them does not alter row_ until storeMap copies
    // them back.
    switches_ = {row_.Append, row_.SameSkip, row_.ServerSide};
    return true;
}

void TFormDataExchange::showExchange()
{
    // With no exchange selected a default row stands in, so the texts of the former exchange do
    // not stay on screen.
    const ExchangeRow empty;
    const ExchangeRow& r = HasExchange() ? row_ : empty;
    DBMemoSourceConn->setPlainText(MaskedConnectionString(r.Source.Connection));
    DBMemoSourceData->setPlainText(r.Source.Data);
    DBMemoTargetConn->setPlainText(MaskedConnectionString(r.Target.Connection));
    DBMemoTargetData->setPlainText(r.Target.Data);
}

// ---------------------------------------------------------------------------
// Loading one exchange
// ---------------------------------------------------------------------------

void TFormDataExchange::closeSides()
{
    ADODataSetResource->Close();
    ADODataSetTarget->Close();
    // The master link is removed as well, or a link from one exchange would still filter the
    // target of the next.
    ADODataSetTarget->setMasterSource(nullptr);
    ADODataSetTarget->setMasterFields(QString());
}

// Opens the source first, because its field names are needed to build the map. An empty source is
// allowed and gives a map with no source fields; an empty target ends with true and no map. False
// means that a side did not open, and a source opened before a failing target stays open until it
// is closed elsewhere.
bool TFormDataExchange::openSides()
{
    QStringList sourceFields;
    if (!row_.Source.IsEmpty()) {
        if (!OpenExchangeSide(*ADODataSetResource, *sourceConnection_, row_.Source, LibraryConnectionString(),
                              PromptParameterValue))
            return false;
        sourceFields = ADODataSetResource->FieldNames();
    }
    if (row_.Target.IsEmpty())
        return true;
    if (!OpenExchangeSide(*ADODataSetTarget, *targetConnection_, row_.Target, LibraryConnectionString(),
                          PromptParameterValue))
        return false;
    // The last argument is true only when both data sets are open, so a target without a source
    // still shows its fields but does not count as complete.
    setMap(BuildFieldMap(ADODataSetTarget->FieldNames(), sourceFields, row_), sourceFields,
           ADODataSetResource->Active() && ADODataSetTarget->Active());
    return true;
}

// ---------------------------------------------------------------------------
// Sides
// ---------------------------------------------------------------------------

void TFormDataExchange::chooseSide(bool source)
{
    // The dialog learns through this global which side it edits, so it is set before the dialog
    // opens.
    SelDataForSource = source;
    // The dialog writes the side (and clears the map only when the side
    // changed); afterwards the exchange is loaded again, whatever happened.
    struct Reload {
        TFormDataExchange* form;
        ~Reload()
        {
            form->rows_.Keep();
            form->reloadAfterSideChoice();
        }
    } reload{this};
    // The local object above is destroyed after this call, so the reload comes after the dialog
    // has closed, and also when the call throws.
    ShowReleasedModal(DlgSelData, this);
}

// ---------------------------------------------------------------------------
// Saving and running
// ---------------------------------------------------------------------------

void TFormDataExchange::storeMap(const StoredFieldMap& stored)
{
    // The changes go into a copy, and row_ takes it over only after SaveMap has returned. If
    // saving throws, row_ still holds the former map and switches.
    ExchangeRow saved = row_;
    saved.Append = switches_.Append;
    saved.SameSkip = switches_.SameSkip;
    saved.ServerSide = switches_.ServerSide;
    saved.SourceFields = stored.SourceFields;
    saved.TargetFields = stored.TargetFields;
    saved.ReplaceSourceFileds = stored.ReplaceSourceFileds;
    saved.ReplaceTargetFileds = stored.ReplaceTargetFileds;
    store_->SaveMap(saved);
    row_ = saved;
    rows_.Keep();
}

int TFormDataExchange::sourceRowCount() { return ADODataSetResource->RecordCount(); }

// Copies with the settings in row_, so switches changed since the last storeMap have no effect.
// ServerSide counts only while Append is off: with both set the target uses the client cursor,
// with ServerSide alone the server cursor.
void TFormDataExchange::runLoaded(const ExchangeProgressFn& progress)
{
    // "实表访问": the target is read through a server-side cursor in key mode.
    ADODataSetTarget->CursorLocation = !row_.Append && row_.ServerSide ? clUseServer : clUseClient;
    RunExchangeRows(*ADODataSetResource, *ADODataSetTarget, FieldMap(), {row_.Append, row_.SameSkip}, progress);
}

// ---------------------------------------------------------------------------
// The progress strip
// ---------------------------------------------------------------------------

bool RunExchangeGroupInStrip(QWidget* owner, const QString& group)
{
    // Describes the run for the shared overload, which does the work: the permission and its
    // refusal text, the table, and how to make the window.
    ExchangeStripRun run;
    run.allowed = SystemInfo.UserAutoExchange;
    run.denied = QStringLiteral("当前用户没有执行数据交换的权限。");
    run.table = QStringLiteral("DataExchange");
    // An existing exchange window marks the run as busy, since there is one global for it.
    run.busy = FormDataExchange != nullptr;
    // The global is set as the window is created, so a second run started meanwhile sees busy; the
    // destructor clears it again.
    run.create = [](QWidget* o) -> ExchangeFormBase* { return FormDataExchange = new TFormDataExchange(o); };
    return RunExchangeGroupInStrip(owner, group, run);
}
