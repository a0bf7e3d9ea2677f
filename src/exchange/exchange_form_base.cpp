/*
 * Drives the editing, saving and running of stored data exchanges for windows that derive from one
 * abstract dialog. Choosing a group loads its exchange names, and choosing an exchange closes the
 * old sides, clears the map, selects the row and opens both sides, whose field map comes back
 * through setMap. From there map_ and switches_ hold the edits, the grid mirrors them, and a save
 * or run hands them to the derived window's hooks. sidesOpen_ gates editing and saving, while
 * filling_ marks widget changes made by code so that handlers skip them. A group run repeats the
 * single load and run for each name, and the strip function does that in a temporary window.
 */
#include "exchange/exchange_form_base.h"

#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/form_helpers.h"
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
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Display text for a map line whose Key flag is set. The flag in map_ is what gets stored; the
// cell text is never read back.
const QString kKeyMarker = QStringLiteral("  ●");
const QString kCaption = QStringLiteral("数据交换");
}  // namespace

// Creates no controls: buildSides is pure virtual and cannot be dispatched to the derived window
// while this constructor runs. The derived class has to call buildControls once its own
// construction is under way, before any handler is used.
ExchangeFormBase::ExchangeFormBase(QWidget* owner, const char* objectName, const QString& caption) : QDialog(owner)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
}

ExchangeFormBase::~ExchangeFormBase() = default;

void ExchangeFormBase::buildControls()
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
    // The side boxes must exist before the checks below, because buildSides may create
    // DBCheckBoxServerType itself. It also has to set ButtonSourceSetup and ButtonDecSetup, which
    // connectHandlers uses at the end.
    set->addLayout(buildSides(GroupBoxDataset));
    auto* checks = new QHBoxLayout;
    DBCheckBoxAppend = Named(new QCheckBox(QStringLiteral("直接追加"), GroupBoxDataset), "DBCheckBoxAppend");
    DBCheckBoxSameSkip = Named(new QCheckBox(QStringLiteral("比对相同时直接跳过"), GroupBoxDataset), "DBCheckBoxSameSkip");
    // "实表访问" stands beside the other switches unless a side box holds it.
    const bool serverTypeHere = DBCheckBoxServerType == nullptr;
    if (serverTypeHere)
        DBCheckBoxServerType = Named(new QCheckBox(QStringLiteral("实表访问"), GroupBoxDataset), "DBCheckBoxServerType");
    checks->addWidget(DBCheckBoxAppend);
    checks->addWidget(DBCheckBoxSameSkip);
    if (serverTypeHere)
        checks->addWidget(DBCheckBoxServerType);
    checks->addStretch(1);
    set->addLayout(checks);
    set->addWidget(new QLabel(QStringLiteral("字段对应："), GroupBoxDataset));
    StringGridFieldsRep = Named(new QTableWidget(GroupBoxDataset), "StringGridFieldsRep");
    StringGridFieldsRep->setToolTip(QStringLiteral("按标准替换状态,鼠标双击\"替换标准\"列的对应单元格，可指定替换标准字段。"));
    StringGridFieldsRep->verticalHeader()->hide();
    StringGridFieldsRep->verticalHeader()->setDefaultSectionSize(20);
    StringGridFieldsRep->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not edited in place. A source field changes through ComboBoxFieldsRep laid over
    // the cell, and a key marker through a double click, so both changes reach map_ and not just
    // the grid.
    StringGridFieldsRep->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridFieldsRep->setMinimumHeight(180);
    set->addWidget(StringGridFieldsRep, 1);
    // The chooser is a child of the viewport, not of the table, because visualItemRect returns
    // viewport coordinates and placeFieldCombo uses that rectangle unchanged as the geometry.
    ComboBoxFieldsRep = Named(new QComboBox(StringGridFieldsRep->viewport()), "ComboBoxFieldsRep");
    ComboBoxFieldsRep->setEditable(true);
    // Without NoInsert, pressing Enter on a typed name would add it to the list, which should hold
    // just the source names given to setMap.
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
    resize(720, 560);
    // Has to come last, since it connects signals of the controls created above and of those made
    // by buildSides.
    connectHandlers();
}

void ExchangeFormBase::connectHandlers()
{
    // Handlers may throw EDatabaseError, and Qt does not support exceptions leaving a slot, so the
    // connections go through GuardedCall. The member pointer is called on this, so a connection
    // needs no lambda of its own.
    auto guarded = [this](void (ExchangeFormBase::*handler)()) {
        return [this, handler] { GuardedCall([&] { (this->*handler)(); }); };
    };
    OnClick(ButtonAddGroup, this, &ExchangeFormBase::ButtonAddGroupClick);
    OnClick(ButtonDelCurGroup, this, &ExchangeFormBase::ButtonDelCurGroupClick);
    OnClick(ButtonExeGroup, this, &ExchangeFormBase::ButtonExeGroupClick);
    OnClick(ButtonAddExChange, this, &ExchangeFormBase::ButtonAddExChangeClick);
    OnClick(ButtonDelExchage, this, &ExchangeFormBase::ButtonDelExchageClick);
    OnClick(ButtonSourceSetup, this, &ExchangeFormBase::ButtonSourceSetupClick);
    OnClick(ButtonDecSetup, this, &ExchangeFormBase::ButtonDecSetupClick);
    OnClick(ButtonSave, this, &ExchangeFormBase::ButtonSaveClick);
    OnClick(ButtonExe, this, &ExchangeFormBase::ButtonExeClick);
    // The activated signal comes from a user's choice, not from setCurrentIndex. Code that moves
    // the selection therefore has to call the change handler itself, as ButtonAddGroupClick and
    // the group run do.
    connect(ComboBoxDataExchangeGroup, QOverload<int>::of(&QComboBox::activated), this,
            guarded(&ExchangeFormBase::ComboBoxDataExchangeGroupChange));
    connect(ComboBoxDataExchangeCaption, QOverload<int>::of(&QComboBox::activated), this,
            guarded(&ExchangeFormBase::ComboBoxDataExchangeCaptionChange));
    // Append and server access share one handler that reads both boxes and rebuilds the grid.
    // SameSkip affects no column, so its connection just stores the value.
    connect(DBCheckBoxAppend, &QCheckBox::clicked, this, guarded(&ExchangeFormBase::DBCheckBoxAppendClick));
    connect(DBCheckBoxServerType, &QCheckBox::clicked, this, guarded(&ExchangeFormBase::DBCheckBoxAppendClick));
    connect(DBCheckBoxSameSkip, &QCheckBox::clicked, this, [this](bool on) { switches_.SameSkip = on; });
    // Qt counts data rows from 0, the handlers count the header as row 0. A click on the first
    // data row arrives as 0, is passed as 1 and ends up at map_[0]. The filling_ test ignores the
    // cell changes caused by rebuilding the grid.
    connect(StringGridFieldsRep, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (!filling_ && row >= 0)
            GuardedCall([&] { StringGridFieldsRepSelectCell(col, row + 1); });
    });
    // The cell is selected first because StringGridFieldsRepDblClick takes no position and works
    // on selCol_ and selRow_.
    connect(StringGridFieldsRep, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        GuardedCall([&] {
            StringGridFieldsRepSelectCell(col, row + 1);
            StringGridFieldsRepDblClick();
        });
    });
    // Fires for typed text as well as for a chosen entry. Text set by code must be kept out with
    // filling_, or clearing the box while it is being moved could blank the source field of the
    // selected map line.
    connect(ComboBoxFieldsRep, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!filling_)
            GuardedCall([&] { ComboBoxFieldsRepChange(text); });
    });
    // Resizing a column shifts or widens the source cell, and the chooser floating over it does
    // not follow by itself.
    connect(StringGridFieldsRep->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFieldCombo(); });
}

QString ExchangeFormBase::currentCaption() const { return caption_; }

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

void ExchangeFormBase::FormShow()
{
    // Centres the dialog over its parent. With a parent frame at x 100 and 1000 wide, its centre
    // is 599; half of a 720 wide dialog is 359, so the dialog goes to x 240.
    if (auto* main = parentWidget()) {
        const QRect r = main->frameGeometry();
        move(r.center() - rect().center());
    }
    // Returns the window to a state with no group and no exchange, and reads the group names
    // afresh from the table. The current row is emptied before showExchange displays it, and the
    // selected cell is reset before clearMap rebuilds the grid from it.
    filling_ = true;
    ComboBoxDataExchangeGroup->clear();
    ComboBoxDataExchangeGroup->addItems(table().Groups());
    ComboBoxDataExchangeGroup->setCurrentIndex(-1);
    ComboBoxDataExchangeCaption->clear();
    filling_ = false;
    forgetGroup();
    hasRow_ = false;
    caption_.clear();
    selectExchange(QString());
    GroupBoxCurGroup->setEnabled(false);
    GroupBoxDataset->setEnabled(false);
    selCol_ = 1;
    selRow_ = 1;
    clearMap();
    showExchange();
    showSwitches();
    updateEnabled();
}

void ExchangeFormBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeFieldCombo();
}

// ---------------------------------------------------------------------------
// Groups and exchanges
// ---------------------------------------------------------------------------

bool ExchangeFormBase::SelectGroup(const QString& group)
{
    // Moves the selection but loads nothing; the caller follows with
    // ComboBoxDataExchangeGroupChange. An unknown name gives index -1, which also clears the
    // previous selection.
    const int i = ComboBoxDataExchangeGroup->findText(group, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ComboBoxDataExchangeGroup->setCurrentIndex(i);
    return i >= 0;
}

void ExchangeFormBase::ComboBoxDataExchangeGroupChange()
{
    if (ComboBoxDataExchangeGroup->currentIndex() < 0)
        return;
    GroupBoxCurGroup->setEnabled(true);
    const QStringList captions = loadGroup(ComboBoxDataExchangeGroup->currentText());
    filling_ = true;
    ComboBoxDataExchangeCaption->clear();
    ComboBoxDataExchangeCaption->addItems(captions);
    // The first exchange is preselected, so choosing a group goes straight on to opening the sides
    // of that exchange, including any parameter prompt. An empty group gets -1.
    ComboBoxDataExchangeCaption->setCurrentIndex(captions.isEmpty() ? -1 : 0);
    filling_ = false;
    // Also with no exchange: the one shown before belongs to another group.
    ComboBoxDataExchangeCaptionChange();
}

void ExchangeFormBase::ButtonAddGroupClick()
{
    QString name = QStringLiteral("新的数据交换组");
    if (!InputQuery(QStringLiteral("注意不要与其它交换组同名！    "), QStringLiteral("请为新数据交换组输入一个名称"), name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    // Both places are searched because a new group is just an entry in the combo box until its
    // first exchange is added. The table does not know it before then, and FormShow, which refills
    // the list from the table, would drop it.
    if (table().GroupExists(name) ||
        ComboBoxDataExchangeGroup->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        MessageBox(QStringLiteral("交换组:\"%1\"已经存在！").arg(name), QStringLiteral("新建交换组失败"), MB_OK);
        return;
    }
    ComboBoxDataExchangeGroup->addItem(name);
    ComboBoxDataExchangeGroup->setCurrentIndex(ComboBoxDataExchangeGroup->count() - 1);
    ComboBoxDataExchangeGroupChange();
}

void ExchangeFormBase::ButtonDelCurGroupClick()
{
    const int i = ComboBoxDataExchangeGroup->currentIndex();
    if (i < 0)
        return;
    if (MessageBox(QStringLiteral("确定要删除当前交换组吗？"), QStringLiteral("删除当前数据交换组"),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The table goes first: if the deletion throws, the list and the loaded rows still show the
    // group. The name also has to be read before removeItem takes it away.
    table().DeleteGroup(ComboBoxDataExchangeGroup->currentText());
    filling_ = true;
    ComboBoxDataExchangeGroup->removeItem(i);
    ComboBoxDataExchangeGroup->setCurrentIndex(-1);
    ComboBoxDataExchangeCaption->clear();
    filling_ = false;
    forgetGroup();
    // With the exchange list empty this takes the path without a row: it closes the sides, clears
    // the map and disables the dataset box.
    ComboBoxDataExchangeCaptionChange();
    GroupBoxCurGroup->setEnabled(false);
}

void ExchangeFormBase::ButtonAddExChangeClick()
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
    // Names have to be unique within a group, since loaded rows are found and removed by caption.
    // With duplicates, ExchangeRows::Select would reach just the first and Forget would drop them
    // all.
    if (table().ExchangeExists(group, name)) {
        MessageBox(QStringLiteral("交换:\"%1\"已经存在！").arg(name), QStringLiteral("新建交换失败"), MB_OK);
        return;
    }
    // Adds the exchange to the table and to the loaded rows, so the selection below finds it
    // without reading the group again.
    addExchange(group, name);
    filling_ = true;
    ComboBoxDataExchangeCaption->addItem(name);
    ComboBoxDataExchangeCaption->setCurrentIndex(ComboBoxDataExchangeCaption->count() - 1);
    filling_ = false;
    ComboBoxDataExchangeCaptionChange();
}

void ExchangeFormBase::ButtonDelExchageClick()
{
    const int i = ComboBoxDataExchangeCaption->currentIndex();
    if (ComboBoxDataExchangeGroup->currentIndex() < 0 || i < 0)
        return;
    if (MessageBox(QStringLiteral("确定要删除当前交换吗？"), QStringLiteral("删除当前数据交换"),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    const QString caption = ComboBoxDataExchangeCaption->currentText();
    table().DeleteExchange(ComboBoxDataExchangeGroup->currentText(), caption);
    forgetExchange(caption);
    filling_ = true;
    ComboBoxDataExchangeCaption->removeItem(i);
    // Removing an entry makes Qt select a neighbour. Setting -1 leaves nothing selected, so the
    // next exchange is not opened unasked after a deletion.
    ComboBoxDataExchangeCaption->setCurrentIndex(-1);
    filling_ = false;
    ComboBoxDataExchangeCaptionChange();
}

// ---------------------------------------------------------------------------
// Loading one exchange
// ---------------------------------------------------------------------------

void ExchangeFormBase::ComboBoxDataExchangeCaptionChange()
{
    // Whatever was shown belongs to the exchange loaded before: it goes first,
    // so a cancelled or failing load leaves nothing that could be saved into
    // this row.
    closeSides();
    hasRow_ = false;
    sidesOpen_ = false;
    loadCancelled_ = false;
    clearMap();
    filling_ = true;
    ComboBoxFieldsRep->clear();
    filling_ = false;
    const int i = ComboBoxDataExchangeCaption->currentIndex();
    GroupBoxDataset->setEnabled(i >= 0);
    caption_ = i >= 0 ? ComboBoxDataExchangeCaption->currentText() : QString();
    // Selecting the row also sets switches_ from it, so this must precede showSwitches and
    // fillGrid, which read them. If no row is found, the empty selection below resets the current
    // row.
    hasRow_ = i >= 0 && selectExchange(caption_);
    if (!hasRow_) {
        caption_.clear();
        selectExchange(QString());
    }
    showExchange();
    showSwitches();
    fillGrid();
    updateEnabled();
    if (!hasRow_)
        return;
    // updateEnabled has already run with sidesOpen_ false, so if openSides throws, the row stays
    // selected but saving and running stay disabled. On success setMap has set sidesOpen_, and the
    // second updateEnabled applies it. A false result means a cancelled prompt, which the group
    // run checks.
    loadCancelled_ = !openSides();
    updateEnabled();
}

void ExchangeFormBase::setMap(ExchangeFieldMap map, const QStringList& sourceNames, bool bothOpen)
{
    map_ = std::move(map);
    filling_ = true;
    ComboBoxFieldsRep->clear();
    ComboBoxFieldsRep->addItems(sourceNames);
    filling_ = false;
    // Set before the grid is rebuilt, because placeFieldCombo at the end of fillGrid consults it
    // to decide whether the chooser appears. The buttons follow later, when the loading handler
    // calls updateEnabled.
    sidesOpen_ = bothOpen;
    DBCheckBoxAppendClick();
}

QPlainTextEdit* ExchangeFormBase::ShownMemo(QWidget* parent, const char* name)
{
    auto* memo = Named(new QPlainTextEdit(parent), name);
    memo->setReadOnly(true);
    memo->setEnabled(false);
    memo->setMaximumHeight(48);
    return memo;
}

void ExchangeFormBase::showSwitches()
{
    // Without a row the boxes show the defaults: append on, the others off. setChecked emits no
    // clicked signal, so showing the values does not run the handlers or change switches_.
    const Switches shown = hasRow_ ? switches_ : Switches{};
    DBCheckBoxAppend->setChecked(shown.Append);
    DBCheckBoxSameSkip->setChecked(shown.SameSkip);
    DBCheckBoxServerType->setChecked(shown.ServerSide);
    DBCheckBoxSameSkip->setEnabled(!shown.Append);
}

void ExchangeFormBase::clearMap()
{
    map_.clear();
    fillGrid();
}

void ExchangeFormBase::updateEnabled()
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

void ExchangeFormBase::fillGrid()
{
    // filling_ is a plain flag, not a counter: it is false again when this returns. A caller that
    // needs it for later steps has to set it once more.
    filling_ = true;
    const bool keyMode = hasRow_ && !switches_.Append;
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
        // Target cells carry no flags, so they can be neither selected nor edited; the button
        // colours make them look like fixed row headings.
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
    // Brings the remembered cell back into the new grid. Switching to append mode with the key
    // column selected gives 2 >= 2, so the source column takes over. selRow_ counts from 1, hence
    // the plain > test: row 8 is reset to 1 when the next map has 5 lines, while row 5 stays.
    if (selCol_ >= g->columnCount())
        selCol_ = 1;
    if (selRow_ > lines)
        selRow_ = 1;
    g->setCurrentCell(selRow_ - 1, selCol_);
    filling_ = false;
    placeFieldCombo();
}

void ExchangeFormBase::DBCheckBoxAppendClick()
{
    switches_.Append = DBCheckBoxAppend->isChecked();
    switches_.ServerSide = DBCheckBoxServerType->isChecked();
    DBCheckBoxSameSkip->setEnabled(!switches_.Append);
    // The key markers stay in the map while the mode changes; a save in
    // append mode stores none.
    fillGrid();
}

void ExchangeFormBase::StringGridFieldsRepSelectCell(int Col, int Row)
{
    // Refuses the header row, the target column and anything beyond the grid, leaving the previous
    // selection in place.
    if (Row < 1 || Col < 1 || Col >= StringGridFieldsRep->columnCount() || Row > StringGridFieldsRep->rowCount())
        return;
    selCol_ = Col;
    selRow_ = Row;
    // When the call comes from currentCellChanged the grid is already on this cell. Otherwise the
    // grid is moved here, with filling_ keeping the resulting signal from calling back into this
    // method.
    if (StringGridFieldsRep->currentRow() != Row - 1 || StringGridFieldsRep->currentColumn() != Col) {
        filling_ = true;
        StringGridFieldsRep->setCurrentCell(Row - 1, Col);
        filling_ = false;
    }
    placeFieldCombo();
}

void ExchangeFormBase::placeFieldCombo()
{
    // The upper bound is the map size and not the grid's row count, so the filler line shown for
    // an empty map gets no chooser.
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
    // A stored source name may be missing from the list. findText then gives -1, which empties the
    // edit field, so the cell's text is put in afterwards and remains visible and editable.
    ComboBoxFieldsRep->setEditText(item->text());
    filling_ = false;
    ComboBoxFieldsRep->show();
    ComboBoxFieldsRep->raise();
}

void ExchangeFormBase::ComboBoxFieldsRepChange(const QString& Text)
{
    if (!sidesOpen_ || selCol_ != 1 || selRow_ < 1 || selRow_ > map_.size())
        return;
    // The map is what a save stores; the cell is updated just to match it, since the chooser
    // covers it until the selection moves.
    map_[selRow_ - 1].Source = Text;
    if (QTableWidgetItem* item = StringGridFieldsRep->item(selRow_ - 1, 1))
        item->setText(Text);
}

void ExchangeFormBase::StringGridFieldsRepDblClick()
{
    // Column 2 exists in replace mode alone, and the bound on map_ excludes the filler line, so
    // the reference taken below is valid.
    if (!sidesOpen_ || switches_.Append || selCol_ != 2 || selRow_ < 1 || selRow_ > map_.size())
        return;
    FieldMapRow& m = map_[selRow_ - 1];
    // A key line needs equal field names on both sides: a target ID fed from a source CODE brings
    // up the message and leaves the flag as it was.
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

void ExchangeFormBase::ButtonSourceSetupClick()
{
    if (hasRow_)
        chooseSide(true);
}

void ExchangeFormBase::ButtonDecSetupClick()
{
    if (hasRow_)
        chooseSide(false);
}

void ExchangeFormBase::reloadAfterSideChoice()
{
    // Loads the selected exchange again from the start. The map is cleared on the way, so field
    // edits not stored by then are lost.
    GuardedCall([this] { ComboBoxDataExchangeCaptionChange(); });
}

// ---------------------------------------------------------------------------
// Saving and running
// ---------------------------------------------------------------------------

bool ExchangeFormBase::saveMap()
{
    if (!hasRow_)
        return false;
    // No exchange gives a quiet false, but an exchange with a closed side throws, because its map
    // is empty or incomplete and storing it would overwrite the stored one.
    if (!sidesOpen_)
        throw EDatabaseError(QStringLiteral("数据交换“%1”的源数据和目标数据都打开之后才能保存字段对应。").arg(caption_));
    switches_.Append = DBCheckBoxAppend->isChecked();
    switches_.SameSkip = DBCheckBoxSameSkip->isChecked();
    switches_.ServerSide = DBCheckBoxServerType->isChecked();
    // The second argument is true in replace mode, where the key flags are stored along with the
    // field pairs.
    storeMap(StoreFieldMap(map_, !switches_.Append));
    return true;
}

void ExchangeFormBase::ButtonSaveClick() { saveMap(); }

void ExchangeFormBase::setProgress(int done, int total)
{
    if (ProgressBar->maximum() != total)
        ProgressBar->setMaximum(total);
    ProgressBar->setValue(done);
    // Painted now and then: the run does not go back to the event loop.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // At most one repaint per 50 ms keeps drawing from slowing the run: 10000 rows in two seconds
    // cause about 40 repaints. The last step is painted whatever the interval, so the bar is seen
    // full.
    if (now - lastPaint_ >= 50 || done == total) {
        lastPaint_ = now;
        ProgressBar->repaint();
    }
}

QString ExchangeFormBase::failureMessage(const QString& caption, const std::exception& error) const
{
    // A target on a database connection took the run in one transaction; a
    // server's table keeps the rows it took before the failing one.
    const auto* rowError = dynamic_cast<const EExchangeRowError*>(&error);
    // Decides whether the message may promise an untouched target. A failure outside the row loop
    // counts as nothing written, as does a rolled back run even with Written at 120. With 120 rows
    // written and no rollback, the promise is left out.
    const bool nothingWritten = !rowError || rowError->RolledBack || rowError->Written == 0;
    return QStringLiteral("数据交换“%1”没有完成：\n%2").arg(caption, ExchangeErrorText(error)) +
           (nothingWritten ? QStringLiteral("\n\n这个交换没有写入任何数据，目标数据保持执行前的样子。") : QString());
}

void ExchangeFormBase::ButtonExeClick()
{
    if (!hasRow_)
        return;
    // Tells ButtonExeGroupClick whether this exchange was skipped, so it must be cleared before
    // each run.
    skipped_ = false;
    // A run first stores the map and switches as shown. With a side closed the save is passed
    // over, since it would throw before checkBeforeRun had the chance to skip the exchange with
    // its own explanation.
    if (sidesOpen_)
        saveMap();
    if (!checkBeforeRun()) {
        skipped_ = true;
        return;
    }
    if (!sidesOpen_)
        throw EDatabaseError(failureMessage(caption_, EDatabaseError(QStringLiteral("源数据和目标数据没有都打开。"))));
    ProgressBar->setMinimum(0);
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so an empty source counts as
    // 1.
    ProgressBar->setMaximum(std::max(1, sourceRowCount()));
    ProgressBar->setValue(0);
    ProgressBar->show();
    ProgressBar->repaint();
    // Zero makes the first progress call paint at once, whatever the time of the previous run.
    lastPaint_ = 0;
    try {
        runLoaded([this](int done, int total) { setProgress(done, total); });
    } catch (const EAbort&) {
        // An abort is a deliberate stop, not a failure. It passes on unchanged so that callers can
        // tell it apart and no failure text is added.
        throw;
    } catch (const std::exception& e) {
        ProgressBar->setValue(0);
        // In the strip the bar is the one shared control left visible, so it stays between the
        // exchanges of a group.
        if (!strip_)
            ProgressBar->hide();
        throw EDatabaseError(failureMessage(caption_, e));
    }
    ProgressBar->setValue(0);
    if (!strip_)
        ProgressBar->hide();
}

void ExchangeFormBase::ButtonExeGroupClick()
{
    if (ComboBoxDataExchangeGroup->currentIndex() < 0) {
        MessageBox(QStringLiteral("请先选择一个数据交换组。"), kCaption, MB_OK);
        return;
    }
    // Both lists collect captions for the closing messages: done for exchanges that ran, skipped
    // for those checkBeforeRun turned down. A skipped exchange does not stop the group, a failing
    // one does.
    QStringList done, skipped;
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
                // Load errors get the exchange's name here; errors from runLoaded were already
                // worded that way by ButtonExeClick. Both reach the outer handler as
                // EDatabaseError.
                throw EDatabaseError(failureMessage(caption, e));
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
            // Exchanges are not undone together. With A, B and C in the group and B failing, the
            // message names A as completed with its data kept, and C is not started.
            throw EDatabaseError(e.message() + QStringLiteral("\n本组中在它之前的交换已经完成，它们写入的数据保留：") +
                                 done.join(QStringLiteral("、")) + QStringLiteral("。"));
        }
        (skipped_ ? skipped : done) << caption;
    }
    // The group is done only when every exchange of it went in.
    if (!skipped.isEmpty()) {
        MessageBox(QStringLiteral("数据交换组“%1”没有全部完成，下面的交换没有执行：%2。")
                           .arg(ComboBoxDataExchangeGroup->currentText(), skipped.join(QStringLiteral("、"))) +
                       (done.isEmpty() ? QString()
                                       : QStringLiteral("\n已经完成的交换：%1。").arg(done.join(QStringLiteral("、")))),
                   kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    MessageBox(QStringLiteral("数据交换完毕"), kCaption, MB_OK);
}

// ---------------------------------------------------------------------------
// The progress strip
// ---------------------------------------------------------------------------

void ExchangeFormBase::PrepareAsStrip()
{
    strip_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{
             ComboBoxDataExchangeCaption, Label7, ComboBoxDataExchangeGroup, ButtonAddGroup, ButtonDelCurGroup,
             ButtonExeGroup, Label1, ButtonAddExChange, ButtonDelExchage, GroupBoxDataset, ButtonSave, ButtonExe,
             GroupBoxCurGroup})
        w->hide();
    // Changing window flags hides a widget in Qt, so this belongs before show, the order
    // RunExchangeGroupInStrip keeps.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    layout()->setContentsMargins(4, 4, 4, 4);
    ProgressBar->show();
    setMinimumSize(0, 0);
    resize(400, 50);
}

bool RunExchangeGroupInStrip(QWidget* owner, const QString& group, const ExchangeStripRun& run)
{
    // The right is checked here, whatever led to the run.
    if (!run.allowed) {
        MessageBox(run.denied, kCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    // The group names and exchanges are read through this connection, so without it the run ends
    // with false and no message from here.
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        return false;
    if (run.busy) {
        MessageBox(QStringLiteral("数据交换窗口正在使用中，请等它关闭后再执行交换组。"), kCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    TADOConnection& library = *DataMdl->ADOConnection;
    // A library without the table counts as having no groups, which leads to the not-found message
    // below and avoids querying a missing table.
    const QStringList groups =
        HasLibraryTable(library, run.table) ? ExchangeGroupTable(library, run.table).Groups() : QStringList();
    // The result is the list's own spelling, which the case-sensitive SelectGroup needs: a request
    // for " orders " becomes "Orders" if that is the entry.
    const std::optional<QString> name = FindExchangeGroup(groups, group);
    if (!name) {
        MessageBox(QStringLiteral("没有找到数据交换组“%1”，没有执行任何数据交换。").arg(group.trimmed()), kCaption,
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    // QPointer turns null if the window is destroyed while events are processed, so release and
    // the check after processEvents do not touch a deleted window.
    QPointer<ExchangeFormBase> window;
    auto release = [&window] {
        if (!window)
            return;
        // FormClose is called explicitly because deleting a dialog does not run it; it must come
        // while the derived window is still whole.
        window->FormClose();
        window->hide();
        delete window.data();
    };
    try {
        window = run.create(owner);
        window->PrepareAsStrip();
        // FormShow fills the group list and clears the selection, so it has to come before
        // SelectGroup. PrepareAsStrip comes first of all, so the full editing window is never
        // shown.
        window->FormShow();
        window->show();
        window->repaint();
        // Lets the strip appear and draw before the run occupies the thread. User input is held
        // back so that a click cannot start another command in between.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!window)
            return false;
        window->SelectGroup(*name);
        window->ComboBoxDataExchangeGroupChange();
        window->ButtonExeGroupClick();
    } catch (const std::exception& e) {
        // The strip is closed and deleted before the error is handled, so it does not stay on
        // screen behind the report.
        release();
        HandleApplicationException(e);
        return false;
    }
    release();
    return true;
}
