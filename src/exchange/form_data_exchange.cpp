#include "exchange/form_data_exchange.h"

#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/modal_form.h"
#include "core/system_info.h"
#include "dataview/node_settings_ui.h"
#include "exchange/dlg_sel_data.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

TFormDataExchange* FormDataExchange = nullptr;

namespace {
const QString kKeyMarker = QStringLiteral("  ●");
const QString kCaption = QStringLiteral("数据交换");

QPlainTextEdit* shownMemo(QWidget* parent, const char* name)
{
    auto* memo = Named(new QPlainTextEdit(parent), name);
    memo->setReadOnly(true);
    memo->setEnabled(false);
    memo->setMaximumHeight(48);
    return memo;
}

// The message of an exchange that did not go in: what failed, and that the
// exchange wrote nothing (its writes are one transaction).
QString failureText(const QString& caption, const QString& reason)
{
    return QStringLiteral("数据交换“%1”没有完成：\n%2\n\n这个交换没有写入任何数据，目标数据保持执行前的样子。")
        .arg(caption, reason);
}
}  // namespace

TFormDataExchange::TFormDataExchange(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDataExchange"));
    setWindowTitle(kCaption);
    buildControls();
    connectHandlers();
    FormCreate();
}

TFormDataExchange::~TFormDataExchange()
{
    if (FormDataExchange == this)
        FormDataExchange = nullptr;
    // The data sets go before the connections they use.
    delete ADODataSetResource;
    delete ADODataSetTarget;
    ADODataSetResource = ADODataSetTarget = nullptr;
}

void TFormDataExchange::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* groups = new QHBoxLayout;
    Label7 = Named(new QLabel(QStringLiteral("数据交换组:"), this), "Label7");
    ComboBoxDataExchangeGroup = Named(new QComboBox(this), "ComboBoxDataExchangeGroup");
    ComboBoxDataExchangeGroup->setMinimumWidth(220);
    ButtonAddGroup = Named(new QPushButton(QStringLiteral("增加"), this), "ButtonAddGroup");
    ButtonDelCurGroup = Named(new QPushButton(QStringLiteral("删除当前组"), this), "ButtonDelCurGroup");
    ButtonExeGroup = Named(new QPushButton(QStringLiteral("执行当前交换组"), this), "ButtonExeGroup");
    groups->addWidget(Label7);
    groups->addWidget(ComboBoxDataExchangeGroup, 1);
    groups->addWidget(ButtonAddGroup);
    groups->addWidget(ButtonDelCurGroup);
    groups->addWidget(ButtonExeGroup);
    layout->addLayout(groups);

    GroupBoxCurGroup = Named(new QGroupBox(QStringLiteral("当前数据交换组"), this), "GroupBoxCurGroup");
    auto* cur = new QHBoxLayout(GroupBoxCurGroup);
    Label1 = Named(new QLabel(QStringLiteral("交换名称:"), GroupBoxCurGroup), "Label1");
    ComboBoxDataExchangeCaption = Named(new QComboBox(GroupBoxCurGroup), "ComboBoxDataExchangeCaption");
    ButtonAddExChange = Named(new QPushButton(QStringLiteral("增加"), GroupBoxCurGroup), "ButtonAddExChange");
    ButtonDelExchage = Named(new QPushButton(QStringLiteral("删除当前交换"), GroupBoxCurGroup), "ButtonDelExchage");
    cur->addWidget(Label1);
    cur->addWidget(ComboBoxDataExchangeCaption, 1);
    cur->addWidget(ButtonAddExChange);
    cur->addWidget(ButtonDelExchage);
    layout->addWidget(GroupBoxCurGroup);

    GroupBoxDataset = Named(new QGroupBox(QStringLiteral("数据交换设定"), this), "GroupBoxDataset");
    auto* set = new QVBoxLayout(GroupBoxDataset);
    auto side = [&](const QString& title, const char* conn, const char* data, const char* button,
                    QPlainTextEdit*& connMemo, QPlainTextEdit*& dataMemo, QPushButton*& setup) {
        auto* box = new QGroupBox(title, GroupBoxDataset);
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QLabel(QStringLiteral("数据联接:"), box), 0, 0);
        connMemo = shownMemo(box, conn);
        grid->addWidget(connMemo, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("数据源:"), box), 1, 0);
        dataMemo = shownMemo(box, data);
        grid->addWidget(dataMemo, 1, 1);
        setup = Named(new QPushButton(QStringLiteral("设置"), box), button);
        grid->addWidget(setup, 0, 2, 2, 1);
        return box;
    };
    auto* sides = new QHBoxLayout;
    sides->addWidget(side(QStringLiteral("源数据"), "DBMemoSourceConn", "DBMemoSourceData", "ButtonSourceSetup",
                          DBMemoSourceConn, DBMemoSourceData, ButtonSourceSetup));
    sides->addWidget(side(QStringLiteral("目标数据"), "DBMemoTargetConn", "DBMemoTargetData", "ButtonDecSetup",
                          DBMemoTargetConn, DBMemoTargetData, ButtonDecSetup));
    set->addLayout(sides);
    auto* checks = new QHBoxLayout;
    DBCheckBoxAppend = Named(new QCheckBox(QStringLiteral("直接追加"), GroupBoxDataset), "DBCheckBoxAppend");
    DBCheckBoxSameSkip = Named(new QCheckBox(QStringLiteral("比对相同时直接跳过"), GroupBoxDataset), "DBCheckBoxSameSkip");
    DBCheckBoxServerType = Named(new QCheckBox(QStringLiteral("实表访问"), GroupBoxDataset), "DBCheckBoxServerType");
    checks->addWidget(DBCheckBoxAppend);
    checks->addWidget(DBCheckBoxSameSkip);
    checks->addWidget(DBCheckBoxServerType);
    checks->addStretch(1);
    set->addLayout(checks);
    set->addWidget(new QLabel(QStringLiteral("字段对应："), GroupBoxDataset));
    StringGridFieldsRep = Named(new QTableWidget(GroupBoxDataset), "StringGridFieldsRep");
    StringGridFieldsRep->setToolTip(QStringLiteral("按标准替换状态,鼠标双击\"替换标准\"列的对应单元格，可指定替换标准字段。"));
    StringGridFieldsRep->verticalHeader()->hide();
    StringGridFieldsRep->verticalHeader()->setDefaultSectionSize(20);
    StringGridFieldsRep->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridFieldsRep->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridFieldsRep->setMinimumHeight(180);
    set->addWidget(StringGridFieldsRep, 1);
    ComboBoxFieldsRep = Named(new QComboBox(StringGridFieldsRep->viewport()), "ComboBoxFieldsRep");
    ComboBoxFieldsRep->setEditable(true);
    ComboBoxFieldsRep->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxFieldsRep->hide();
    layout->addWidget(GroupBoxDataset, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonSave = Named(new QPushButton(QStringLiteral("保存当前交换"), this), "ButtonSave");
    ButtonExe = Named(new QPushButton(QStringLiteral("执行当前交换"), this), "ButtonExe");
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonExe);
    layout->addLayout(buttons);
    ProgressBar = Named(new QProgressBar(this), "ProgressBar");
    ProgressBar->hide();
    layout->addWidget(ProgressBar);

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
    sourceConnection_ = std::make_unique<TADOConnection>();
    targetConnection_ = std::make_unique<TADOConnection>();
    resize(720, 560);
}

void TFormDataExchange::connectHandlers()
{
    auto guarded = [this](void (TFormDataExchange::*handler)()) {
        return [this, handler] { GuardedCall([&] { (this->*handler)(); }); };
    };
    OnClick(ButtonAddGroup, this, &TFormDataExchange::ButtonAddGroupClick);
    OnClick(ButtonDelCurGroup, this, &TFormDataExchange::ButtonDelCurGroupClick);
    OnClick(ButtonExeGroup, this, &TFormDataExchange::ButtonExeGroupClick);
    OnClick(ButtonAddExChange, this, &TFormDataExchange::ButtonAddExChangeClick);
    OnClick(ButtonDelExchage, this, &TFormDataExchange::ButtonDelExchageClick);
    OnClick(ButtonSourceSetup, this, &TFormDataExchange::ButtonSourceSetupClick);
    OnClick(ButtonDecSetup, this, &TFormDataExchange::ButtonDecSetupClick);
    OnClick(ButtonSave, this, &TFormDataExchange::ButtonSaveClick);
    OnClick(ButtonExe, this, &TFormDataExchange::ButtonExeClick);
    connect(ComboBoxDataExchangeGroup, QOverload<int>::of(&QComboBox::activated), this,
            guarded(&TFormDataExchange::ComboBoxDataExchangeGroupChange));
    connect(ComboBoxDataExchangeCaption, QOverload<int>::of(&QComboBox::activated), this,
            guarded(&TFormDataExchange::ComboBoxDataExchangeCaptionChange));
    connect(DBCheckBoxAppend, &QCheckBox::clicked, this, guarded(&TFormDataExchange::DBCheckBoxAppendClick));
    connect(DBCheckBoxServerType, &QCheckBox::clicked, this, guarded(&TFormDataExchange::DBCheckBoxAppendClick));
    connect(DBCheckBoxSameSkip, &QCheckBox::clicked, this, [this](bool on) { row_.SameSkip = on; });
    connect(StringGridFieldsRep, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (!filling_ && row >= 0)
            GuardedCall([&] { StringGridFieldsRepSelectCell(col, row + 1); });
    });
    connect(StringGridFieldsRep, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        GuardedCall([&] {
            StringGridFieldsRepSelectCell(col, row + 1);
            StringGridFieldsRepDblClick();
        });
    });
    connect(ComboBoxFieldsRep, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!filling_)
            GuardedCall([&] { ComboBoxFieldsRepChange(text); });
    });
    connect(StringGridFieldsRep->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFieldCombo(); });
}

TADOConnection& TFormDataExchange::SideConnection(bool source) const
{
    return source ? *sourceConnection_ : *targetConnection_;
}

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
    CreateOrUpgradeDataExchange(*DataMdl->ADOConnection);
    store_ = std::make_unique<ExchangeStore>(*DataMdl->ADOConnection);
}

void TFormDataExchange::FormShow()
{
    if (auto* main = parentWidget()) {
        const QRect r = main->frameGeometry();
        move(r.center() - rect().center());
    }
    filling_ = true;
    ComboBoxDataExchangeGroup->clear();
    ComboBoxDataExchangeGroup->addItems(store_->Groups());
    ComboBoxDataExchangeGroup->setCurrentIndex(-1);
    ComboBoxDataExchangeCaption->clear();
    filling_ = false;
    rows_.clear();
    hasRow_ = false;
    GroupBoxCurGroup->setEnabled(false);
    GroupBoxDataset->setEnabled(false);
    selCol_ = 1;
    selRow_ = 1;
    clearMap();
    showRow();
    updateEnabled();
}

void TFormDataExchange::FormClose()
{
    ADODataSetResource->Close();
    ADODataSetTarget->Close();
    sourceConnection_->Close();
    targetConnection_->Close();
}

void TFormDataExchange::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeFieldCombo();
}

// ---------------------------------------------------------------------------
// Groups and exchanges
// ---------------------------------------------------------------------------

bool TFormDataExchange::SelectGroup(const QString& group)
{
    const int i = ComboBoxDataExchangeGroup->findText(group, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ComboBoxDataExchangeGroup->setCurrentIndex(i);
    return i >= 0;
}

void TFormDataExchange::ComboBoxDataExchangeGroupChange()
{
    if (ComboBoxDataExchangeGroup->currentIndex() < 0)
        return;
    GroupBoxCurGroup->setEnabled(true);
    rows_ = store_->Rows(ComboBoxDataExchangeGroup->currentText());
    filling_ = true;
    ComboBoxDataExchangeCaption->clear();
    for (const ExchangeRow& r : rows_)
        ComboBoxDataExchangeCaption->addItem(r.Caption);
    ComboBoxDataExchangeCaption->setCurrentIndex(rows_.isEmpty() ? -1 : 0);
    filling_ = false;
    // Also with no exchange: the one shown before belongs to another group.
    ComboBoxDataExchangeCaptionChange();
}

void TFormDataExchange::ButtonAddGroupClick()
{
    QString name = QStringLiteral("新的数据交换组");
    if (!InputQuery(QStringLiteral("注意不要与其它交换组同名！    "), QStringLiteral("请为新数据交换组输入一个名称"), name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    if (store_->GroupExists(name) || ComboBoxDataExchangeGroup->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        MessageBox(QStringLiteral("交换组:\"%1\"已经存在！").arg(name), QStringLiteral("新建交换组失败"), MB_OK);
        return;
    }
    ComboBoxDataExchangeGroup->addItem(name);
    ComboBoxDataExchangeGroup->setCurrentIndex(ComboBoxDataExchangeGroup->count() - 1);
    ComboBoxDataExchangeGroupChange();
}

void TFormDataExchange::ButtonDelCurGroupClick()
{
    const int i = ComboBoxDataExchangeGroup->currentIndex();
    if (i < 0)
        return;
    if (MessageBox(QStringLiteral("确定要删除当前交换组吗？"), QStringLiteral("删除当前数据交换组"),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    store_->DeleteGroup(ComboBoxDataExchangeGroup->currentText());
    filling_ = true;
    ComboBoxDataExchangeGroup->removeItem(i);
    ComboBoxDataExchangeGroup->setCurrentIndex(-1);
    ComboBoxDataExchangeCaption->clear();
    filling_ = false;
    rows_.clear();
    ComboBoxDataExchangeCaptionChange();
    GroupBoxCurGroup->setEnabled(false);
}

void TFormDataExchange::ButtonAddExChangeClick()
{
    if (ComboBoxDataExchangeGroup->currentIndex() < 0)
        return;
    const QString group = ComboBoxDataExchangeGroup->currentText();
    QString name = QStringLiteral("新的数据交换");
    if (!InputQuery(QStringLiteral("请为新数据交换输入一个名称"), QStringLiteral("注意不要与其它交换同名！    "), name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    if (store_->ExchangeExists(group, name)) {
        MessageBox(QStringLiteral("交换:\"%1\"已经存在！").arg(name), QStringLiteral("新建交换失败"), MB_OK);
        return;
    }
    rows_ << store_->AddExchange(group, name);
    filling_ = true;
    ComboBoxDataExchangeCaption->addItem(name);
    ComboBoxDataExchangeCaption->setCurrentIndex(ComboBoxDataExchangeCaption->count() - 1);
    filling_ = false;
    ComboBoxDataExchangeCaptionChange();
}

void TFormDataExchange::ButtonDelExchageClick()
{
    const int i = ComboBoxDataExchangeCaption->currentIndex();
    if (ComboBoxDataExchangeGroup->currentIndex() < 0 || i < 0)
        return;
    if (MessageBox(QStringLiteral("确定要删除当前交换吗？"), QStringLiteral("删除当前数据交换"),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    const QString caption = ComboBoxDataExchangeCaption->currentText();
    store_->DeleteExchange(ComboBoxDataExchangeGroup->currentText(), caption);
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](const ExchangeRow& r) { return r.Caption == caption; }),
                rows_.end());
    filling_ = true;
    ComboBoxDataExchangeCaption->removeItem(i);
    ComboBoxDataExchangeCaption->setCurrentIndex(-1);
    filling_ = false;
    ComboBoxDataExchangeCaptionChange();
}

// ---------------------------------------------------------------------------
// Loading one exchange
// ---------------------------------------------------------------------------

void TFormDataExchange::ComboBoxDataExchangeCaptionChange()
{
    // Whatever was shown belongs to the exchange loaded before: it goes first,
    // so a cancelled or failing load leaves nothing that could be saved into
    // this row.
    ADODataSetResource->Close();
    ADODataSetTarget->Close();
    ADODataSetTarget->setMasterSource(nullptr);
    ADODataSetTarget->setMasterFields(QString());
    hasRow_ = false;
    sidesOpen_ = false;
    loadCancelled_ = false;
    clearMap();
    filling_ = true;
    ComboBoxFieldsRep->clear();
    filling_ = false;
    const int i = ComboBoxDataExchangeCaption->currentIndex();
    GroupBoxDataset->setEnabled(i >= 0);
    const QString caption = ComboBoxDataExchangeCaption->currentText();
    for (const ExchangeRow& r : rows_)
        if (i >= 0 && r.Caption == caption) {
            row_ = r;
            hasRow_ = true;
            break;
        }
    showRow();
    updateEnabled();
    if (!hasRow_)
        return;
    openSides();
    updateEnabled();
}

void TFormDataExchange::openSides()
{
    QStringList sourceFields;
    if (!row_.Source.IsEmpty()) {
        if (!OpenExchangeSide(*ADODataSetResource, *sourceConnection_, row_.Source, LibraryConnectionString(),
                              PromptParameterValue)) {
            loadCancelled_ = true;
            return;
        }
        sourceFields = ADODataSetResource->FieldNames();
        filling_ = true;
        ComboBoxFieldsRep->addItems(sourceFields);
        filling_ = false;
    }
    if (row_.Target.IsEmpty())
        return;
    if (!OpenExchangeSide(*ADODataSetTarget, *targetConnection_, row_.Target, LibraryConnectionString(),
                          PromptParameterValue)) {
        loadCancelled_ = true;
        return;
    }
    map_ = BuildFieldMap(ADODataSetTarget->FieldNames(), sourceFields, row_);
    sidesOpen_ = ADODataSetResource->Active() && ADODataSetTarget->Active();
    DBCheckBoxAppendClick();
}

void TFormDataExchange::showRow()
{
    const ExchangeRow empty;
    const ExchangeRow& r = hasRow_ ? row_ : empty;
    DBMemoSourceConn->setPlainText(MaskedConnectionString(r.Source.Connection));
    DBMemoSourceData->setPlainText(r.Source.Data);
    DBMemoTargetConn->setPlainText(MaskedConnectionString(r.Target.Connection));
    DBMemoTargetData->setPlainText(r.Target.Data);
    DBCheckBoxAppend->setChecked(r.Append);
    DBCheckBoxSameSkip->setChecked(r.SameSkip);
    DBCheckBoxServerType->setChecked(r.ServerSide);
    DBCheckBoxSameSkip->setEnabled(!r.Append);
    fillGrid();
}

void TFormDataExchange::clearMap()
{
    map_.clear();
    fillGrid();
}

void TFormDataExchange::updateEnabled()
{
    // The map and the runs need both sides of the loaded exchange.
    StringGridFieldsRep->setEnabled(sidesOpen_);
    ComboBoxFieldsRep->setEnabled(sidesOpen_);
    ButtonSave->setEnabled(sidesOpen_);
    ButtonExe->setEnabled(sidesOpen_);
    placeFieldCombo();
}

// ---------------------------------------------------------------------------
// The field map grid
// ---------------------------------------------------------------------------

void TFormDataExchange::fillGrid()
{
    filling_ = true;
    const bool keyMode = hasRow_ && !row_.Append;
    QTableWidget* g = StringGridFieldsRep;
    g->clear();
    g->setColumnCount(keyMode ? 3 : 2);
    QStringList headers = {QStringLiteral("目标字段"), QStringLiteral("源字段")};
    if (keyMode)
        headers << QStringLiteral("替换标准");
    g->setHorizontalHeaderLabels(headers);
    g->setColumnWidth(0, 160);
    g->setColumnWidth(1, 179);
    if (keyMode)
        g->setColumnWidth(2, 60);
    // At least one (empty) line, as an exchange without target shows.
    const int lines = std::max<int>(1, int(map_.size()));
    g->setRowCount(lines);
    for (int r = 0; r < lines; ++r) {
        const FieldMapRow m = r < map_.size() ? map_[r] : FieldMapRow{};
        auto* target = new QTableWidgetItem(m.Target);
        target->setFlags(Qt::NoItemFlags);
        target->setBackground(palette().button());
        target->setForeground(palette().buttonText());
        g->setItem(r, 0, target);
        g->setItem(r, 1, new QTableWidgetItem(m.Source));
        if (keyMode) {
            auto* key = new QTableWidgetItem(m.Key ? kKeyMarker : QString());
            key->setTextAlignment(Qt::AlignCenter);
            g->setItem(r, 2, key);
        }
    }
    if (selCol_ >= g->columnCount())
        selCol_ = 1;
    if (selRow_ > lines)
        selRow_ = 1;
    g->setCurrentCell(selRow_ - 1, selCol_);
    filling_ = false;
    placeFieldCombo();
}

void TFormDataExchange::DBCheckBoxAppendClick()
{
    row_.Append = DBCheckBoxAppend->isChecked();
    row_.ServerSide = DBCheckBoxServerType->isChecked();
    DBCheckBoxSameSkip->setEnabled(!row_.Append);
    // The key markers stay in the map while the mode changes; a save in
    // append mode stores none.
    fillGrid();
}

void TFormDataExchange::StringGridFieldsRepSelectCell(int Col, int Row)
{
    if (Row < 1 || Col < 1 || Col >= StringGridFieldsRep->columnCount() || Row > StringGridFieldsRep->rowCount())
        return;
    selCol_ = Col;
    selRow_ = Row;
    if (StringGridFieldsRep->currentRow() != Row - 1 || StringGridFieldsRep->currentColumn() != Col) {
        filling_ = true;
        StringGridFieldsRep->setCurrentCell(Row - 1, Col);
        filling_ = false;
    }
    placeFieldCombo();
}

void TFormDataExchange::placeFieldCombo()
{
    const bool show = sidesOpen_ && selCol_ == 1 && selRow_ >= 1 && selRow_ <= map_.size();
    if (!show) {
        ComboBoxFieldsRep->hide();
        return;
    }
    QTableWidgetItem* item = StringGridFieldsRep->item(selRow_ - 1, 1);
    if (!item)
        return;
    ComboBoxFieldsRep->setGeometry(StringGridFieldsRep->visualItemRect(item));
    filling_ = true;
    const int i = ComboBoxFieldsRep->findText(item->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    ComboBoxFieldsRep->setCurrentIndex(i);
    ComboBoxFieldsRep->setEditText(item->text());
    filling_ = false;
    ComboBoxFieldsRep->show();
    ComboBoxFieldsRep->raise();
}

void TFormDataExchange::ComboBoxFieldsRepChange(const QString& Text)
{
    if (!sidesOpen_ || selCol_ != 1 || selRow_ < 1 || selRow_ > map_.size())
        return;
    map_[selRow_ - 1].Source = Text;
    if (QTableWidgetItem* item = StringGridFieldsRep->item(selRow_ - 1, 1))
        item->setText(Text);
}

void TFormDataExchange::StringGridFieldsRepDblClick()
{
    if (!sidesOpen_ || row_.Append || selCol_ != 2 || selRow_ < 1 || selRow_ > map_.size())
        return;
    FieldMapRow& m = map_[selRow_ - 1];
    if (!SameFieldName(m.Target, m.Source)) {
        MessageBox(QStringLiteral("源字段和目标字段必须同名才可以作为标准,\n您可以使用SQL语句来使标准字段同名．"),
                   QStringLiteral("替换标准设定"), MB_OK);
        return;
    }
    m.Key = !m.Key;
    if (QTableWidgetItem* item = StringGridFieldsRep->item(selRow_ - 1, 2))
        item->setText(m.Key ? kKeyMarker : QString());
}

// ---------------------------------------------------------------------------
// Sides
// ---------------------------------------------------------------------------

void TFormDataExchange::ButtonSourceSetupClick() { chooseSide(true); }

void TFormDataExchange::ButtonDecSetupClick() { chooseSide(false); }

void TFormDataExchange::chooseSide(bool source)
{
    if (!hasRow_)
        return;
    SelDataForSource = source;
    // The dialog writes the side (and clears the map only when the side
    // changed); afterwards the exchange is loaded again, whatever happened.
    struct Reload {
        TFormDataExchange* form;
        ~Reload()
        {
            for (ExchangeRow& r : form->rows_)
                if (r.ID == form->row_.ID)
                    r = form->row_;
            GuardedCall([this] { form->ComboBoxDataExchangeCaptionChange(); });
        }
    } reload{this};
    ShowReleasedModal(DlgSelData, this);
}

// ---------------------------------------------------------------------------
// Saving and running
// ---------------------------------------------------------------------------

bool TFormDataExchange::saveMap()
{
    if (!hasRow_)
        return false;
    if (!sidesOpen_)
        throw EDatabaseError(QStringLiteral("数据交换“%1”的源数据和目标数据都打开之后才能保存字段对应。").arg(row_.Caption));
    row_.Append = DBCheckBoxAppend->isChecked();
    row_.SameSkip = DBCheckBoxSameSkip->isChecked();
    row_.ServerSide = DBCheckBoxServerType->isChecked();
    const StoredFieldMap stored = StoreFieldMap(map_, !row_.Append);
    ExchangeRow saved = row_;
    saved.SourceFields = stored.SourceFields;
    saved.TargetFields = stored.TargetFields;
    saved.ReplaceSourceFileds = stored.ReplaceSourceFileds;
    saved.ReplaceTargetFileds = stored.ReplaceTargetFileds;
    store_->SaveMap(saved);
    row_ = saved;
    for (ExchangeRow& r : rows_)
        if (r.ID == row_.ID)
            r = row_;
    return true;
}

void TFormDataExchange::ButtonSaveClick() { saveMap(); }

void TFormDataExchange::setProgress(int done, int total)
{
    if (ProgressBar->maximum() != total)
        ProgressBar->setMaximum(total);
    ProgressBar->setValue(done);
    // Painted now and then: the run does not go back to the event loop.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastPaint_ >= 50 || done == total) {
        lastPaint_ = now;
        ProgressBar->repaint();
    }
}

void TFormDataExchange::ButtonExeClick()
{
    if (!hasRow_)
        return;
    if (!sidesOpen_)
        throw EDatabaseError(failureText(row_.Caption, QStringLiteral("源数据和目标数据没有都打开。")));
    saveMap();
    ProgressBar->setMinimum(0);
    ProgressBar->setMaximum(std::max(1, ADODataSetResource->RecordCount()));
    ProgressBar->setValue(0);
    ProgressBar->show();
    ProgressBar->repaint();
    lastPaint_ = 0;
    // "实表访问": the target is read through a server-side cursor in key mode.
    ADODataSetTarget->CursorLocation = !row_.Append && row_.ServerSide ? clUseServer : clUseClient;
    try {
        RunExchangeRows(*ADODataSetResource, *ADODataSetTarget, map_, {row_.Append, row_.SameSkip},
                        [this](int done, int total) { setProgress(done, total); });
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ProgressBar->setValue(0);
        if (!strip_)
            ProgressBar->hide();
        throw EDatabaseError(failureText(row_.Caption, ExchangeErrorText(e)));
    }
    ProgressBar->setValue(0);
    if (!strip_)
        ProgressBar->hide();
}

void TFormDataExchange::ButtonExeGroupClick()
{
    if (ComboBoxDataExchangeGroup->currentIndex() < 0) {
        MessageBox(QStringLiteral("请先选择一个数据交换组。"), kCaption, MB_OK);
        return;
    }
    QStringList done;
    for (int i = 0; i < ComboBoxDataExchangeCaption->count(); ++i) {
        filling_ = true;
        ComboBoxDataExchangeCaption->setCurrentIndex(i);
        filling_ = false;
        const QString caption = ComboBoxDataExchangeCaption->currentText();
        try {
            try {
                ComboBoxDataExchangeCaptionChange();
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                throw EDatabaseError(failureText(caption, ExchangeErrorText(e)));
            }
            // A prompt answered with Cancel ends the group.
            if (loadCancelled_)
                Abort();
            ButtonExeClick();
        } catch (const EAbort&) {
            throw;
        } catch (const EDatabaseError& e) {
            if (done.isEmpty())
                throw;
            throw EDatabaseError(e.message() + QStringLiteral("\n本组中在它之前的交换已经完成，它们写入的数据保留：") +
                                 done.join(QStringLiteral("、")) + QStringLiteral("。"));
        }
        done << caption;
    }
    MessageBox(QStringLiteral("数据交换完毕"), kCaption, MB_OK);
}

// ---------------------------------------------------------------------------
// The progress strip
// ---------------------------------------------------------------------------

void TFormDataExchange::PrepareAsStrip()
{
    strip_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{
             ComboBoxDataExchangeCaption, Label7, ComboBoxDataExchangeGroup, ButtonAddGroup, ButtonDelCurGroup,
             ButtonExeGroup, Label1, ButtonAddExChange, ButtonDelExchage, GroupBoxDataset, ButtonSave, ButtonExe,
             GroupBoxCurGroup})
        w->hide();
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    layout()->setContentsMargins(4, 4, 4, 4);
    ProgressBar->show();
    setMinimumSize(0, 0);
    resize(400, 50);
}

bool RunExchangeGroupInStrip(QWidget* owner, const QString& group)
{
    // The right is checked here, whatever led to the run.
    if (!SystemInfo.UserAutoExchange) {
        MessageBox(QStringLiteral("当前用户没有执行数据交换的权限。"), kCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        return false;
    if (FormDataExchange) {
        MessageBox(QStringLiteral("数据交换窗口正在使用中，请等它关闭后再执行交换组。"), kCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    TADOConnection& library = *DataMdl->ADOConnection;
    const QStringList groups = HasDataExchangeTable(library) ? ExchangeStore(library).Groups() : QStringList();
    const std::optional<QString> name = FindExchangeGroup(groups, group);
    if (!name) {
        MessageBox(QStringLiteral("没有找到数据交换组“%1”，没有执行任何数据交换。").arg(group.trimmed()), kCaption,
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    QPointer<TFormDataExchange> window;
    auto release = [&window] {
        if (!window)
            return;
        window->FormClose();
        window->hide();
        delete window.data();
    };
    try {
        FormDataExchange = new TFormDataExchange(owner);
        window = FormDataExchange;
        window->PrepareAsStrip();
        window->FormShow();
        window->show();
        window->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!window)
            return false;
        window->SelectGroup(*name);
        window->ComboBoxDataExchangeGroupChange();
        window->ButtonExeGroupClick();
    } catch (const std::exception& e) {
        release();
        HandleApplicationException(e);
        return false;
    }
    release();
    return true;
}
