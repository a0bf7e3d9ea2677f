// The grid settings dialogs of the input-form designer.
#include "inputdesign/form_grid_style_set_for_input.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/schema.h"
#include "inputdesign/design_blob.h"
#include "inputdesign/design_surface.h"
#include "inputdesign/form_input_design.h"
#include "inputdesign/help_source.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TFormGridEHStyleSetForInput* FormGridEHStyleSetForInput = nullptr;
TFormGridStyleSetForInput* FormGridStyleSetForInput = nullptr;

namespace {

// Reads a property by name. Callers also pass dotted paths such as "Title.Caption" to reach a
// value inside a sub-object.
QVariant prop(const TPersistent* o, const char* name)
{
    return GetPropValue(o, QLatin1String(name));
}

void setProp(TPersistent* o, const char* name, const QVariant& v)
{
    SetPropValue(o, QLatin1String(name), v);
}

// Membership of one identifier in a set property.
bool hasMember(const TPersistent* o, const char* set, const char* member)
{
    // The position of an identifier in Idents is its bit number in the set's value. With the
    // identifier at position 3 and a value of 10 (binary 1010), 10 >> 3 is 1, so it is a member.
    // An unknown property or identifier gives false.
    const TPropInfo* p = o->FindProp(QLatin1String(set));
    const int bit = p && p->Idents ? p->Idents->IndexOf(QLatin1String(member)) : -1;
    return bit >= 0 && (prop(o, set).toUInt() >> bit) & 1u;
}

// Rebuilds the whole set as a list of names, changing one member and carrying the others over from
// the current mask. With identifiers A, B, C and mask 5 (A and C), switching B on writes A, B, C.
// A property without an identifier table is left alone.
void setMember(TPersistent* o, const char* set, const char* member, bool on)
{
    const TPropInfo* p = o->FindProp(QLatin1String(set));
    if (!p || !p->Idents)
        return;
    const uint mask = prop(o, set).toUInt();
    QStringList names;
    for (int i = 0; i < p->Idents->Idents.size(); ++i) {
        const bool in = p->Idents->Idents[i] == QLatin1String(member) ? on : ((mask >> i) & 1u);
        if (in)
            names << p->Idents->Idents[i];
    }
    SetPropValue(o, QLatin1String(set), names);
}

// Returns null for a null grid, so callers can test one pointer for both a missing grid and
// missing columns.
TCollection* columnsOf(const TControl* grid)
{
    return grid ? SubObject<TCollection>(grid, QStringLiteral("Columns")) : nullptr;
}

// Accepts a null node and then returns null, which lets calls be nested to walk a path: the first
// missing level makes the whole lookup null. The comparison is exact and case-sensitive, and the
// first of several equal children wins.
TTreeNode* childNamed(const TTreeNode* n, const QString& text)
{
    for (int i = 0; n && i < n->Count(); ++i)
        if (n->Item(i)->Text == text)
            return n->Item(i);
    return nullptr;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QCheckBox(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QPushButton* pushButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    // Without this, Enter in one of the dialog's edit fields could press a colour, font or save
    // button. ButtonOK is created separately and keeps the normal dialog behaviour.
    b->setAutoDefault(false);
    return b;
}

QSpinBox* spin(QWidget* parent, const char* name)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, 100);
    return s;
}

// A swatch showing a colour.
void paintSwatch(QPushButton* b, qint32 color)
{
    // name() yields the "#rrggbb" form that a style sheet accepts. The stored design colour has to
    // be converted to a QColor first.
    b->setStyleSheet(QStringLiteral("background-color: %1").arg(ColorToQColor(color).name()));
}

// A font panel: "字" drawn in the font.
void paintFontPanel(QPushButton* b, const TPersistent* font)
{
    if (font)
        b->setFont(DesignFontToQFont(font));
}

void fillCheckList(QListWidget* list, const QList<std::pair<QString, bool>>& entries)
{
    // The items already belong to the list when their flags and check state are set, so each would
    // emit itemChanged. Unblocked, that signal leads to the show-field handlers, which write
    // column visibility to the grid.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const auto& [text, on] : entries) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The shared core
// ---------------------------------------------------------------------------
GridStyleSetForInput::GridStyleSetForInput(TFormInputDesign* designer, const char* gridClass, int width)
    : QDialog(designer), designer_(designer), gridClass_(gridClass)
{
    setWindowTitle(QStringLiteral("当前表格界面设置"));
    resize(width, 428);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    auto* top = new QVBoxLayout(this);
    PageControlGridStyleSet = new QTabWidget(this);
    PageControlGridStyleSet->setObjectName(QStringLiteral("PageControlGridStyleSet"));
    top->addWidget(PageControlGridStyleSet);
    TabSheetGridSet = new QWidget(PageControlGridStyleSet);
    TabSheetGridSet->setObjectName(QStringLiteral("TabSheetGridSet"));
    // Left empty here and kept in a member: the derived constructors add their own grid of
    // controls to it, since the two grid classes offer different settings.
    gridLayout_ = new QVBoxLayout(TabSheetGridSet);
    TabSheetColsSet = new QWidget(PageControlGridStyleSet);
    TabSheetColsSet->setObjectName(QStringLiteral("TabSheetColsSet"));
    TabSheetHelpInput = new QWidget(PageControlGridStyleSet);
    TabSheetHelpInput->setObjectName(QStringLiteral("TabSheetHelpInput"));
    PageControlGridStyleSet->addTab(TabSheetGridSet, QStringLiteral("表格属性"));
    PageControlGridStyleSet->addTab(TabSheetColsSet, QStringLiteral("列属性"));
    PageControlGridStyleSet->addTab(TabSheetHelpInput, QStringLiteral("辅助录入"));
    // Both builders fill page widgets created above, so they must follow them. buildColumnPage
    // also sets colsLayout_, to which the TDBGridEh dialog later appends its footer group.
    buildColumnPage();
    buildHelpPage();
    ButtonOK = new QPushButton(QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ButtonOK);
    top->addLayout(bottom);
    // OK only closes the dialog. Grid and column settings are written by their handlers during
    // editing, and help entries by their own save button, so nothing is left to apply here.
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after the tabs are added, so the selection of the first tab during construction
    // does not arrive here. The page is compared by widget, which keeps the test independent of
    // tab order. The handler is built and called at once.
    connect(PageControlGridStyleSet, &QTabWidget::currentChanged, this, [this](int i) {
        if (PageControlGridStyleSet->widget(i) == TabSheetHelpInput)
            handler([this] { TabSheetHelpInputEnter(); })();
    });
}

// Wraps an action for use as a slot. filling_ is tested when the signal fires, not when the
// connection is made, so code can raise the flag, set widgets, and lower it again without the
// changes being written back to the grid. The action is copied into the closure because it must
// survive this call. Since the closure takes no parameters, signals with arguments can be
// connected to it as well.
std::function<void()> GridStyleSetForInput::handler(std::function<void()> action)
{
    return [this, action] {
        if (!filling_)
            GuardedCall(action);
    };
}

void GridStyleSetForInput::buildColumnPage()
{
    auto* page = TabSheetColsSet;
    colsLayout_ = new QVBoxLayout(page);
    auto* chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel(QStringLiteral("当前设定列(字段):"), page));
    FieldComb = new QComboBox(page);
    FieldComb->setObjectName(QStringLiteral("FieldComb"));
    chooser->addWidget(FieldComb, 1);
    colsLayout_->addLayout(chooser);
    auto* group = new QGroupBox(QStringLiteral("列属性"), page);
    auto* g = new QGridLayout(group);
    ButtonColColor = pushButton(group, "ButtonColColor", "列颜色");
    CheckBoxColReadOnly = checkBox(group, "CheckBoxColReadOnly", "列内容只读");
    EditColWidth = new QLineEdit(group);
    EditColWidth->setObjectName(QStringLiteral("EditColWidth"));
    EditColWidth->setMaxLength(5);
    // Permits up to five digits and the empty string, so the field can be cleared while typing.
    // Signs and letters are refused at the keyboard; EditColWidthChange deals with the empty case.
    EditColWidth->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), EditColWidth));
    EditColCaption = new QLineEdit(group);
    EditColCaption->setObjectName(QStringLiteral("EditColCaption"));
    ButtonTitleColor = pushButton(group, "ButtonTitleColor", "标题颜色");
    ButtonColFont = pushButton(group, "ButtonColFont", "当前列字体属性");
    ButtonColTitleFont = pushButton(group, "ButtonColTitleFont", "当前列标题字体属性");
    ButtonColProReset = pushButton(group, "ButtonColProReset", "取消当前列属性设置");
    MemoPickList = new QPlainTextEdit(group);
    MemoPickList->setObjectName(QStringLiteral("MemoPickList"));
    g->addWidget(ButtonColColor, 0, 0);
    g->addWidget(CheckBoxColReadOnly, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("列宽度"), group), 1, 0);
    g->addWidget(EditColWidth, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("列标题"), group), 2, 0);
    g->addWidget(EditColCaption, 2, 1);
    g->addWidget(ButtonTitleColor, 3, 0);
    g->addWidget(ButtonColFont, 3, 1);
    g->addWidget(ButtonColTitleFont, 4, 0);
    g->addWidget(ButtonColProReset, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("可用选择内容："), group), 0, 2);
    g->addWidget(MemoPickList, 1, 2, 4, 1);
    colsLayout_->addWidget(group);

    // activated comes only from a choice by the user, so refilling the list from code does not run
    // FieldCombChange. The textChanged signals below do fire on setText, which is why showColumn
    // has to raise filling_.
    connect(FieldComb, &QComboBox::activated, this, handler([this] { FieldCombChange(); }));
    connect(ButtonColColor, &QPushButton::clicked, this, handler([this] { ButtonColColorClick(); }));
    connect(CheckBoxColReadOnly, &QCheckBox::clicked, this, handler([this] { CheckBoxColReadOnlyClick(); }));
    connect(EditColWidth, &QLineEdit::textChanged, this, handler([this] { EditColWidthChange(); }));
    connect(EditColCaption, &QLineEdit::textChanged, this, handler([this] { EditColCaptionChange(); }));
    connect(ButtonTitleColor, &QPushButton::clicked, this, handler([this] { ButtonTitleColorClick(); }));
    connect(ButtonColFont, &QPushButton::clicked, this, handler([this] { ButtonColFontClick(); }));
    connect(ButtonColTitleFont, &QPushButton::clicked, this, handler([this] { ButtonColTitleFontClick(); }));
    connect(ButtonColProReset, &QPushButton::clicked, this, handler([this] { ButtonColProResetClick(); }));
    // The memo is saved when it loses focus rather than on every keystroke. QPlainTextEdit has no
    // signal for that, so eventFilter watches for FocusOut.
    MemoPickList->installEventFilter(this);
}

void GridStyleSetForInput::buildHelpPage()
{
    auto* page = TabSheetHelpInput;
    auto* g = new QGridLayout(page);
    ComboBoxHlpField = new QComboBox(page);
    ComboBoxHlpField->setObjectName(QStringLiteral("ComboBoxHlpField"));
    auto* source = new QGroupBox(QStringLiteral("参考信息源"), page);
    auto* sg = new QGridLayout(source);
    ComboBoxSelTable = new QComboBox(source);
    ComboBoxSelTable->setObjectName(QStringLiteral("ComboBoxSelTable"));
    MemoSQL = new QPlainTextEdit(source);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    ButtonUseSQL = pushButton(source, "ButtonUseSQL", "▼");
    sg->addWidget(new QLabel(QStringLiteral("信息表:"), source), 0, 0);
    sg->addWidget(ComboBoxSelTable, 0, 1, 1, 2);
    sg->addWidget(new QLabel(QStringLiteral("SQL:"), source), 1, 0);
    sg->addWidget(MemoSQL, 1, 1);
    sg->addWidget(ButtonUseSQL, 1, 2);
    ComboBoxSelField = new QComboBox(page);
    ComboBoxSelField->setObjectName(QStringLiteral("ComboBoxSelField"));
    CheckListBoxFields = new QListWidget(page);
    CheckListBoxFields->setObjectName(QStringLiteral("CheckListBoxFields"));
    // This call also supplies ComboBoxFieldsRep, the chooser used for editing the grid's cells. It
    // must therefore run before the connections and the event filter further down.
    StringGridFieldsRep = CreateReplacementGrid(page, 240, ComboBoxFieldsRep);
    ButtonSaveCurFieldHlp = pushButton(page, "ButtonSaveCurFieldHlp", "保存当前辅助");
    ButtonRemoveHlp = pushButton(page, "ButtonRemoveHlp", "撤销当前辅助");
    g->addWidget(new QLabel(QStringLiteral("辅助字段:"), page), 0, 0);
    g->addWidget(ComboBoxHlpField, 0, 1, 1, 2);
    g->addWidget(source, 1, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("推测字段："), page), 2, 0);
    g->addWidget(ComboBoxSelField, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("附带字段："), page), 3, 0);
    g->addWidget(new QLabel(QStringLiteral("字段替换关系："), page), 3, 1);
    g->addWidget(CheckListBoxFields, 4, 0);
    g->addWidget(StringGridFieldsRep, 4, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonSaveCurFieldHlp);
    buttons->addWidget(ButtonRemoveHlp);
    g->addLayout(buttons, 5, 0, 1, 3);
    g->setRowStretch(4, 1);
    g->setColumnStretch(1, 1);

    connect(ComboBoxHlpField, &QComboBox::activated, this, handler([this] { ComboBoxHlpFieldChange(); }));
    connect(ComboBoxSelTable, &QComboBox::activated, this, handler([this] { ComboBoxSelTableChange(); }));
    connect(ButtonUseSQL, &QPushButton::clicked, this, handler([this] { ButtonUseSQLClick(); }));
    connect(ComboBoxSelField, &QComboBox::activated, this, handler([this] { ComboBoxSelFieldChange(); }));
    connect(ComboBoxFieldsRep, &QComboBox::currentTextChanged, this, handler([this] { ComboBoxFieldsRepChange(); }));
    connect(ButtonSaveCurFieldHlp, &QPushButton::clicked, this, handler([this] { ButtonSaveCurFieldHlpClick(); }));
    connect(ButtonRemoveHlp, &QPushButton::clicked, this, handler([this] { ButtonRemoveHlpClick(); }));
    // Leaving the grid without a current cell reports -1 for row and column, and such calls are
    // dropped. The signal gives the row first, whereas StringGridFieldsRepSelectCell takes the
    // column first.
    connect(StringGridFieldsRep, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (!filling_ && row >= 0 && col >= 0)
            StringGridFieldsRepSelectCell(col, row);
    });
    ComboBoxSelTable->installEventFilter(this);
    ComboBoxFieldsRep->installEventFilter(this);
}

// Runs preparatory work and then passes the event on to the base class, so the watched widgets
// still handle it themselves. Because the filter runs before the widget, the combo box lists are
// prepared before the popup opens.
bool GridStyleSetForInput::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == MemoPickList && e->type() == QEvent::FocusOut)
        handler([this] { MemoPickListExit(); })();
    // A list about to drop down (a press on it, or Alt+Down) is refilled first.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) {
        // The key itself is not examined, so any key press on one of these combo boxes runs its
        // drop-down preparation. GuardedCall is used directly here, which means filling_ has no
        // say in it.
        if (watched == ComboBoxSelTable)
            GuardedCall([this] { ComboBoxSelTableDropDown(); });
        else if (watched == ComboBoxFieldsRep)
            GuardedCall([this] { ComboBoxFieldsRepDropDown(); });
    }
    return QDialog::eventFilter(watched, e);
}

void GridStyleSetForInput::FormShow()
{
    TControl* c = designer_ ? designer_->SelectedControl() : nullptr;
    // The class name must match exactly, because the pages address properties that belong to one
    // grid class. On a mismatch or without a selection, grid_ keeps its earlier value and no
    // widget is filled.
    if (!c || c->ClassName() != QLatin1String(gridClass_))
        return;
    // grid_ has to be set before ReadCurDbGridPro, which reads everything through it. filling_ is
    // raised around the read so that handler() slots ignore the widget changes.
    grid_ = c;
    filling_ = true;
    ReadCurDbGridPro();
    filling_ = false;
}

// Lists the columns by field name in column order. The derived dialogs call this first and then
// load their own controls.
void GridStyleSetForInput::ReadCurDbGridPro()
{
    FieldComb->clear();
    if (TCollection* cols = columnsOf(grid_))
        for (int i = 0; i < cols->Count(); ++i)
            FieldComb->addItem(prop(cols->Items(i), "FieldName").toString());
    // Adding to an empty combo box selects its first entry. Resetting to -1 leaves the current
    // text empty, so the column handlers normally find no column until the user picks one.
    FieldComb->setCurrentIndex(-1);
}

// The current colour seeds the dialog, and whatever `color` holds afterwards is converted back and
// written. The holder can be the grid, a column, a title or a footer, as long as it has the named
// property.
void GridStyleSetForInput::chooseColor(TPersistent* holder, const char* property)
{
    QColor color = ColorToQColor(prop(holder, property).toInt());
    Dialogs().chooseColor(color);
    setProp(holder, property, DesignColorOf(color));
}

void GridStyleSetForInput::chooseFont(TPersistent* holder, const char* property)
{
    // The font is a sub-object that is changed in place, not replaced. If the holder has no such
    // font, the method returns before opening the dialog.
    auto* font = SubObject<TPersistent>(holder, QLatin1String(property));
    if (!font)
        return;
    QFont f = DesignFontToQFont(font);
    Dialogs().chooseFont(f);
    SetDesignFontFromQFont(font, f);
}

// ---------------------------------------------------------------- columns

TPersistent* GridStyleSetForInput::FindMainGridCurCol(const QString& FieldName) const
{
    // The column is searched again on every use instead of being remembered. The TDBGridEh dialog
    // can replace column objects when a field is switched on, so a stored pointer could refer to a
    // deleted column. The match is case-sensitive, and among columns sharing a field name the
    // first one is used.
    if (TCollection* cols = columnsOf(grid_))
        for (int i = 0; i < cols->Count(); ++i)
            if (prop(cols->Items(i), "FieldName").toString() == FieldName)
                return cols->Items(i);
    return nullptr;
}

void GridStyleSetForInput::FieldCombChange()
{
    TPersistent* col = FindMainGridCurCol(FieldComb->currentText());
    if (!col)
        return;
    // showColumn puts filling_ back when it ends, so the flag is raised once more for the pick
    // list.
    showColumn(col);
    const bool wasFilling = std::exchange(filling_, true);
    // One pick list entry per line; MemoPickListExit does the reverse split when the memo loses
    // focus.
    MemoPickList->setPlainText(prop(col, "PickList.Strings").toStringList().join(QLatin1Char('\n')));
    filling_ = wasFilling;
    // Comes last so that the TDBGridEh dialog can load the footers of the column that has just
    // been shown.
    columnChosen(col);
}

void GridStyleSetForInput::ButtonColColorClick()
{
    if (TPersistent* col = FindMainGridCurCol(FieldComb->currentText()))
        chooseColor(col, "Color");
}

void GridStyleSetForInput::CheckBoxColReadOnlyClick()
{
    if (TPersistent* col = FindMainGridCurCol(FieldComb->currentText()))
        setProp(col, "ReadOnly", CheckBoxColReadOnly->isChecked());
}

// Runs on each keystroke: typing 120 writes 1, then 12, then 120. An empty field fails the
// conversion, so clearing it leaves the column at the last width written.
void GridStyleSetForInput::EditColWidthChange()
{
    bool ok = false;
    const int w = EditColWidth->text().trimmed().toInt(&ok);
    if (TPersistent* col = FindMainGridCurCol(FieldComb->currentText()); col && ok)
        setProp(col, "Width", w);
}

void GridStyleSetForInput::EditColCaptionChange()
{
    if (TPersistent* col = FindMainGridCurCol(FieldComb->currentText()))
        setProp(col, "Title.Caption", EditColCaption->text());
}

// The title is a sub-object of the column, so it is fetched first and becomes the holder whose
// plain "Color" property the dialog changes.
void GridStyleSetForInput::ButtonTitleColorClick()
{
    if (TPersistent* col = FindMainGridCurCol(FieldComb->currentText()))
        if (auto* title = SubObject<TPersistent>(col, QStringLiteral("Title")))
            chooseColor(title, "Color");
}

void GridStyleSetForInput::ButtonColFontClick()
{
    if (TPersistent* col = FindMainGridCurCol(FieldComb->currentText()))
        chooseFont(col, "Font");
}

void GridStyleSetForInput::ButtonColTitleFontClick()
{
    if (TPersistent* col = FindMainGridCurCol(FieldComb->currentText()))
        if (auto* title = SubObject<TPersistent>(col, QStringLiteral("Title")))
            chooseFont(title, "Font");
}

// Resets by copying the grid's own values into the column; the title falls back to the field name
// and the title colour to FixedColor. Width, pick list, visibility and footers are not touched.
void GridStyleSetForInput::ButtonColProResetClick()
{
    TPersistent* col = FindMainGridCurCol(FieldComb->currentText());
    if (!col)
        return;
    setProp(col, "Color", prop(grid_, "Color"));
    setProp(col, "ReadOnly", prop(grid_, "ReadOnly"));
    setProp(col, "Title.Caption", prop(col, "FieldName"));
    setProp(col, "Title.Color", prop(grid_, "FixedColor"));
    // Assign copies the grid's font settings into the column's existing font object, so column and
    // grid do not end up sharing one font.
    if (auto* font = SubObject<TPersistent>(col, QStringLiteral("Font")))
        font->Assign(SubObject<TPersistent>(grid_, QStringLiteral("Font")));
    if (auto* font = SubObject<TPersistent>(col, QStringLiteral("Title.Font")))
        font->Assign(SubObject<TPersistent>(grid_, QStringLiteral("TitleFont")));
    // Brings the edit fields back in line with the values just written. Otherwise they would show
    // the old caption and read-only state until the column is chosen again.
    showColumn(col);
}

void GridStyleSetForInput::showColumn(const TPersistent* col)
{
    // Shown without their change handlers, so nothing is written.
    const bool wasFilling = std::exchange(filling_, true);
    CheckBoxColReadOnly->setChecked(prop(col, "ReadOnly").toBool());
    EditColWidth->setText(QString::number(prop(col, "Width").toInt()));
    EditColCaption->setText(prop(col, "Title.Caption").toString());
    // Restores the earlier value instead of clearing the flag, so a caller that is itself filling
    // widgets stays protected after this returns.
    filling_ = wasFilling;
}

void GridStyleSetForInput::MemoPickListExit()
{
    if (TPersistent* col = FindMainGridCurCol(FieldComb->currentText())) {
        // Splitting "a\nb\n" gives a, b and an empty string, and the empty tail is dropped to
        // leave two entries. An empty memo splits into a single empty string, which is dropped as
        // well and gives an empty list. Only one trailing blank line is removed; blank lines in
        // the middle are kept.
        QStringList lines = MemoPickList->toPlainText().split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        setProp(col, "PickList.Strings", lines);
    }
}

// ---------------------------------------------------------------- the help tree

TDataSet* GridStyleSetForInput::GridDataSet() const
{
    // Follows grid to data source to data set and gives null as soon as one link is missing. Most
    // of the help page depends on this, so its methods test the result before working on fields.
    TDataSource* source = grid_ ? DesignControlDataSource(grid_) : nullptr;
    return source ? source->DataSet() : nullptr;
}

QString GridStyleSetForInput::GridDataSetName() const
{
    // This name is the text of the root node under which the grid's help entries and its
    // horizontal flag are filed in the designer's tree.
    return HelpDataSetKey(GridDataSet());
}

// Adds a root node when none exists for the name. The getters below go through this method too, so
// even a plain lookup can leave a new, empty root in the tree.
TTreeNode* GridStyleSetForInput::GetNodeOfTableORSQL(const QString& Name)
{
    if (TTreeNode* root = designer_->GetNodeOfTableORSQL(Name))
        return root;
    TTreeNodes* items = designer_->TreeInputHelp->Items();
    return items->Add(nullptr, Name);
}

// Walks root, "GridInputHelp", "InputHelp", field. Below the field lie four key nodes, and the
// values are children of those keys: a field's source table, for example, is the text of the child
// of "HelpTableName". Null means that some level below the root is missing, that is, no help is
// stored for the field.
TTreeNode* GridStyleSetForInput::helpFieldNode(const QString& Name, const QString& Field)
{
    TTreeNode* root = GetNodeOfTableORSQL(Name);
    return childNamed(childNamed(childNamed(root, QStringLiteral("GridInputHelp")), QStringLiteral("InputHelp")), Field);
}

TTreeNode* GridStyleSetForInput::helpFieldKey(const QString& Name, const QString& Field, const char* key)
{
    return childNamed(helpFieldNode(Name, Field), QLatin1String(key));
}

// A missing list counts as zero, so loops over the stored fields need no separate test for an
// absent entry.
int GridStyleSetForInput::GetCurDetailTablesInputHelpFieldsCount(const QString& Name)
{
    TTreeNode* list = childNamed(childNamed(GetNodeOfTableORSQL(Name), QStringLiteral("GridInputHelp")), QStringLiteral("InputHelp"));
    return list ? list->Count() : 0;
}

// An index outside the list gives an empty string, not an error.
QString GridStyleSetForInput::GetCurDetailTablesInputHelpFieldName(const QString& Name, int Index)
{
    TTreeNode* list = childNamed(childNamed(GetNodeOfTableORSQL(Name), QStringLiteral("GridInputHelp")), QStringLiteral("InputHelp"));
    return list && Index >= 0 && Index < list->Count() ? list->Item(Index)->Text : QString();
}

// Returns either a table name or a whole statement; callers tell them apart with IsSelectSource. A
// value node whose text is ":SQL" is only a marker, and the statement is fetched through
// HelpSql(). Anything but exactly one value node counts as no source.
QString GridStyleSetForInput::GetCurDetailTablesInputHelpFieldHelpTableName(const QString& Name, const QString& Field)
{
    TTreeNode* key = helpFieldKey(Name, Field, "HelpTableName");
    if (!key || key->Count() != 1)
        return QString();
    TTreeNode* value = key->Item(0);
    return value->Text == QLatin1String(":SQL") ? designer_->HelpSql().GetNodeSQL(value) : value->Text;
}

QString GridStyleSetForInput::GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& Name, const QString& Field)
{
    TTreeNode* key = helpFieldKey(Name, Field, "HelpFieldName");
    return key && key->Count() == 1 ? key->Item(0)->Text : QString();
}

// The shown fields are direct children of their key, one node each, so the child count is the
// number of fields.
int GridStyleSetForInput::GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& Name, const QString& Field)
{
    TTreeNode* key = helpFieldKey(Name, Field, "ShowHelpTableFields");
    return key ? key->Count() : 0;
}

QString GridStyleSetForInput::GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& Name,
                                                                                   const QString& Field, int Index)
{
    TTreeNode* key = helpFieldKey(Name, Field, "ShowHelpTableFields");
    return key && Index >= 0 && Index < key->Count() ? key->Item(Index)->Text : QString();
}

int GridStyleSetForInput::GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& Name, const QString& Field)
{
    TTreeNode* key = helpFieldKey(Name, Field, "ReplaceFields");
    return key ? key->Count() : 0;
}

QString GridStyleSetForInput::GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& Name, const QString& Field,
                                                                             int Index)
{
    TTreeNode* key = helpFieldKey(Name, Field, "ReplaceFields");
    return key && Index >= 0 && Index < key->Count() ? key->Item(Index)->Text : QString();
}

QString GridStyleSetForInput::GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& Name,
                                                                               const QString& Field,
                                                                               const QString& Replaced)
{
    // A replacement is stored in two levels: the node carries the name of the replaced field and
    // its first child the name of the field that supplies the value. An absent pair or a pair
    // without a child gives an empty string.
    TTreeNode* pair = childNamed(helpFieldKey(Name, Field, "ReplaceFields"), Replaced);
    return pair && pair->Count() > 0 ? pair->Item(0)->Text : QString();
}

// Removes the field node with everything below it, and does nothing when no entry exists. The
// value node is handed to stageHelpSqlDelete before the deletion, because it goes away together
// with its parent.
void GridStyleSetForInput::DelCurDetailTablesInputHelpFieldName(const QString& Name, const QString& Field)
{
    TTreeNode* node = helpFieldNode(Name, Field);
    if (!node)
        return;
    // A long statement's row leaves the library with the saved design.
    if (TTreeNode* key = childNamed(node, QStringLiteral("HelpTableName")); key && key->Count() > 0)
        designer_->stageHelpSqlDelete(key->Item(0));
    designer_->TreeInputHelp->Items()->Delete(node);
}

// Creates the two intermediate levels only if they are missing, but adds a field node without
// looking for an existing one. The caller has to delete an old entry first, or the field would
// appear twice and lookups would find the older node.
void GridStyleSetForInput::AddCurDetailTablesInputHelpFieldName(const QString& Name, const QString& Field)
{
    TTreeNodes* items = designer_->TreeInputHelp->Items();
    TTreeNode* root = GetNodeOfTableORSQL(Name);
    TTreeNode* help = childNamed(root, QStringLiteral("GridInputHelp"));
    if (!help)
        help = items->AddChild(root, QStringLiteral("GridInputHelp"));
    TTreeNode* list = childNamed(help, QStringLiteral("InputHelp"));
    if (!list)
        list = items->AddChild(help, QStringLiteral("InputHelp"));
    TTreeNode* node = items->AddChild(list, Field);
    // All four keys are created even while they have no values. The setters look their key up and
    // return silently if it is missing, so a later value would be lost without these nodes.
    for (const char* key : {"HelpTableName", "HelpFieldName", "ShowHelpTableFields", "ReplaceFields"})
        items->AddChild(node, QLatin1String(key));
}

void GridStyleSetForInput::SetCurDetailTablesInputHelpFieldHelpTableName(const QString& Name, const QString& Field,
                                                                       const QString& Source)
{
    TTreeNode* key = helpFieldKey(Name, Field, "HelpTableName");
    if (!key)
        return;
    TTreeNodes* items = designer_->TreeInputHelp->Items();
    // A single existing value node is reused, so setting the source twice does not pile up values.
    // In other cases an empty node is added and filled below.
    TTreeNode* value = key->Count() == 1 ? key->Item(0) : items->AddChild(key, QString());
    // A SELECT statement is trimmed and stored through HelpSql() when the main form exists. A
    // table name, or a statement while there is no main form, becomes the node's text unchanged.
    if (IsSelectSource(Source) && MainFormWidget()) {
        designer_->HelpSql().SetNodeSQL(value, Source.trimmed());
    } else {
        value->Text = Source;
        items->NodesChanged();
    }
}

// Keeps the key at a single value by overwriting the existing child or adding the first one. After
// the direct change of Text, NodesChanged is called explicitly.
void GridStyleSetForInput::SetCurDetailTablesInputHelpFieldHelpFieldName(const QString& Name, const QString& Field,
                                                                       const QString& Key)
{
    TTreeNode* key = helpFieldKey(Name, Field, "HelpFieldName");
    if (!key)
        return;
    TTreeNodes* items = designer_->TreeInputHelp->Items();
    if (key->Count() == 1) {
        key->Item(0)->Text = Key;
        items->NodesChanged();
    } else {
        items->AddChild(key, Key);
    }
}

// Appends without checking for duplicates. Repeated saves do not accumulate fields because the
// save button builds the entry from scratch.
void GridStyleSetForInput::AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& Name,
                                                                                const QString& Field,
                                                                                const QString& Shown)
{
    if (TTreeNode* key = helpFieldKey(Name, Field, "ShowHelpTableFields"))
        designer_->TreeInputHelp->Items()->AddChild(key, Shown);
}

// Adds only the replaced field's node. Its partner is attached by
// AddCurDetailTablesInputHelpFieldReplaceByFieldName, which has to be called afterwards.
void GridStyleSetForInput::AddCurDetailTablesInputHelpFieldReplaceFieldName(const QString& Name, const QString& Field,
                                                                          const QString& Replaced)
{
    if (TTreeNode* key = helpFieldKey(Name, Field, "ReplaceFields"))
        designer_->TreeInputHelp->Items()->AddChild(key, Replaced);
}

void GridStyleSetForInput::AddCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& Name, const QString& Field,
                                                                            const QString& Replacing,
                                                                            const QString& Replaced)
{
    // The pair must already exist under the replaced field's name; otherwise the value is dropped.
    // The parameters give the replacing field first and the replaced one second.
    TTreeNode* pair = childNamed(helpFieldKey(Name, Field, "ReplaceFields"), Replaced);
    if (!pair)
        return;
    TTreeNodes* items = designer_->TreeInputHelp->Items();
    if (pair->Count() == 1) {
        pair->Item(0)->Text = Replacing;
        items->NodesChanged();
    } else {
        items->AddChild(pair, Replacing);
    }
}

// ---------------------------------------------------------------- the help page

void GridStyleSetForInput::TabSheetHelpInputEnter()
{
    // Without a data set there are no fields to offer, and the list is left as it was.
    TDataSet* ds = GridDataSet();
    if (!ds)
        return;
    const bool wasFilling = std::exchange(filling_, true);
    // The choice is remembered by text and read before the list is cleared, since the same field
    // may get a different position. If the field is gone, findText returns -1 and nothing is
    // selected.
    const QString current = ComboBoxHlpField->currentText();
    ComboBoxHlpField->clear();
    ComboBoxHlpField->addItems(HelpFieldNames(*ds));
    ComboBoxHlpField->setCurrentIndex(current.isEmpty() ? -1 : ComboBoxHlpField->findText(current));
    filling_ = wasFilling;
}

// Empties the page for the newly chosen field, refills the lists that do not depend on a source,
// and then replays the stored entry if there is one. The clearing comes before the data set test,
// so a grid without data shows an empty page and not the previous field's settings.
void GridStyleSetForInput::ComboBoxHlpFieldChange()
{
    const bool wasFilling = std::exchange(filling_, true);
    ComboBoxSelTable->setCurrentIndex(-1);
    MemoSQL->clear();
    ComboBoxSelField->clear();
    CheckListBoxFields->clear();
    filling_ = wasFilling;
    TDataSet* ds = GridDataSet();
    if (!ds)
        return;
    // Points the chooser at the first editable cell. Row 0 is the heading and column 0 holds the
    // names of the replaced fields.
    repCol_ = 1;
    repRow_ = 1;
    filling_ = true;
    // The table names are read afresh from the outside connection. While it is closed the list
    // stays empty, so a stored table name cannot be selected further down.
    ComboBoxSelTable->clear();
    if (DataMdl && DataMdl->ADOConnectionOut->Connected())
        ComboBoxSelTable->addItems(DataMdl->ADOConnectionOut->TableNames());
    // Adding items to an empty combo box selects the first one, which would look like a chosen
    // table and would be saved as such.
    ComboBoxSelTable->setCurrentIndex(-1);
    FillReplacementGrid(StringGridFieldsRep, HelpFieldNames(*ds));
    filling_ = wasFilling;
    const QString name = GridDataSetName();
    const QString field = ComboBoxHlpField->currentText();
    bool stored = false;
    for (int i = 0, n = GetCurDetailTablesInputHelpFieldsCount(name); i < n; ++i)
        stored = stored || GetCurDetailTablesInputHelpFieldName(name, i) == field;
    // The order matters from here on. The source is restored first because opening it fills the
    // field combo box and the check list; only then can the stored key be selected and the stored
    // fields be ticked.
    if (stored) {
        const QString source = GetCurDetailTablesInputHelpFieldHelpTableName(name, field);
        if (IsSelectSource(source)) {
            MemoSQL->setPlainText(source);
            ButtonUseSQLClick();
        } else {
            // setCurrentIndex does not emit activated, so the change handler is called directly. A
            // table that is not in the list leaves the combo box at -1 and opens nothing.
            const int i = ComboBoxSelTable->findText(source, Qt::MatchExactly | Qt::MatchCaseSensitive);
            ComboBoxSelTable->setCurrentIndex(i);
            if (i >= 0)
                ComboBoxSelTableChange();
        }
        const QString key = GetCurDetailTablesInputHelpFieldHelpFieldName(name, field);
        // The same pattern applies to the key field: find it by exact text, select it, and run the
        // handler by hand only if it was found.
        const int k = ComboBoxSelField->findText(key, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ComboBoxSelField->setCurrentIndex(k);
        if (k >= 0)
            ComboBoxSelFieldChange();
        CheckHelpField(CheckListBoxFields, key);
        for (int i = 0, n = GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(name, field); i < n; ++i)
            CheckHelpField(CheckListBoxFields, GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(name, field, i));
        // Each stored pair is put in the row whose first cell names the replaced field. A pair
        // storing A replaced by B writes B into column 1 of row A. A field that is no longer in
        // the grid matches no row and is not shown.
        for (int i = 0, n = GetCurDetailTablesInputHelpFieldReplaceFieldsCount(name, field); i < n; ++i) {
            const QString replaced = GetCurDetailTablesInputHelpFieldReplaceFieldName(name, field, i);
            for (int row = 1; row < StringGridFieldsRep->rowCount(); ++row)
                if (StringGridFieldsRep->item(row, 0)->text() == replaced)
                    StringGridFieldsRep->item(row, 1)->setText(
                        GetCurDetailTablesInputHelpFieldReplaceByFieldName(name, field, replaced));
        }
    }
    // Runs whether or not an entry was stored, because the grid has been refilled and the chooser
    // must sit on the cell that was reset above.
    PlaceReplacementChooser(StringGridFieldsRep, ComboBoxFieldsRep, repCol_, repRow_);
}

void GridStyleSetForInput::ComboBoxSelTableDropDown()
{
    DropSystemTables(ComboBoxSelTable);
}

void GridStyleSetForInput::ComboBoxSelTableChange()
{
    const QString table = ComboBoxSelTable->currentText();
    if (table.isEmpty() || !DataMdl)
        return;
    // Choosing a table empties the statement, so the page then shows one source only.
    MemoSQL->clear();
    FillHelpFieldLists(ComboBoxSelField, CheckListBoxFields, OpenHelpSourceTable(table));
}

void GridStyleSetForInput::ButtonUseSQLClick()
{
    if (!DataMdl)
        return;
    // The trimmed text is put back into the memo, so the statement that is opened is the one the
    // user sees.
    MemoSQL->setPlainText(MemoSQL->toPlainText().trimmed());
    QStringList fields;
    // The field lists are replaced only when the statement opens. After a failure they still hold
    // the fields of the earlier source.
    if (OpenHelpSourceStatement(MemoSQL->toPlainText(), GridDataSet(), fields))
        FillHelpFieldLists(ComboBoxSelField, CheckListBoxFields, fields);
}

void GridStyleSetForInput::ComboBoxSelFieldChange()
{
    // The key field is ticked in the list of accompanying fields too, so choosing it also makes it
    // one of the fields shown.
    CheckHelpField(CheckListBoxFields, ComboBoxSelField->currentText());
}

void GridStyleSetForInput::StringGridFieldsRepSelectCell(int Col, int Row)
{
    // The cell is remembered because the chooser is a single widget laid over the grid:
    // ComboBoxFieldsRepChange needs to know which cell its text belongs to.
    repCol_ = Col;
    repRow_ = Row;
    PlaceReplacementChooser(StringGridFieldsRep, ComboBoxFieldsRep, repCol_, repRow_);
}

void GridStyleSetForInput::ComboBoxFieldsRepDropDown()
{
    FillReplacementChooser(ComboBoxFieldsRep, CheckListBoxFields);
}

void GridStyleSetForInput::ComboBoxFieldsRepChange()
{
    // Only column 1 from row 1 down may be written. Without this test a choice made while column 0
    // or the heading is current would overwrite a field name or a title. A cell without an item is
    // skipped.
    if (QTableWidgetItem* cell = StringGridFieldsRep->item(repRow_, repCol_); cell && repCol_ == 1 && repRow_ >= 1)
        cell->setText(ComboBoxFieldsRep->currentText());
}

void GridStyleSetForInput::ButtonSaveCurFieldHlpClick()
{
    if (!GridDataSet())
        return;
    const QString name = GridDataSetName();
    const QString field = ComboBoxHlpField->currentText();
    // The old entry is removed and a new one built, so shown fields and replacements that were
    // dropped on the page disappear from the tree as well. It also keeps one node per field, as
    // the add method does not check for an existing one.
    DelCurDetailTablesInputHelpFieldName(name, field);
    AddCurDetailTablesInputHelpFieldName(name, field);
    const QString table = ComboBoxSelTable->currentIndex() >= 0 ? ComboBoxSelTable->currentText() : QString();
    const QString sql = MemoSQL->toPlainText();
    // A selected table takes precedence over text in the memo. With neither, the "HelpTableName"
    // key stays without a child and reads back as an empty source.
    if (!table.isEmpty())
        SetCurDetailTablesInputHelpFieldHelpTableName(name, field, table);
    else if (!sql.trimmed().isEmpty())
        SetCurDetailTablesInputHelpFieldHelpTableName(name, field, sql);
    SetCurDetailTablesInputHelpFieldHelpFieldName(name, field, ComboBoxSelField->currentText());
    for (const QString& shown : CheckedHelpFields(CheckListBoxFields))
        AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(name, field, shown);
    for (int row = 1; row < StringGridFieldsRep->rowCount(); ++row) {
        // Rows without a replacing field are left out, so only actual replacements are stored.
        const QString by = StringGridFieldsRep->item(row, 1) ? StringGridFieldsRep->item(row, 1)->text() : QString();
        if (by.isEmpty())
            continue;
        const QString replaced = StringGridFieldsRep->item(row, 0)->text();
        // The replaced field's node must be added first, because the next call finds it by name to
        // attach the replacing field.
        AddCurDetailTablesInputHelpFieldReplaceFieldName(name, field, replaced);
        AddCurDetailTablesInputHelpFieldReplaceByFieldName(name, field, by, replaced);
    }
}

// Clears the page's choices and then removes the stored entry from the tree. The field names in
// column 0 of the replacement grid stay, so the page can be filled in again at once. If nothing
// was stored, the deletion has no effect.
void GridStyleSetForInput::ButtonRemoveHlpClick()
{
    const QString name = GridDataSetName();
    if (!GridDataSet() || name.isEmpty())
        return;
    const bool wasFilling = std::exchange(filling_, true);
    ComboBoxSelTable->setCurrentIndex(-1);
    ComboBoxSelField->setCurrentIndex(-1);
    CheckListBoxFields->clear();
    for (int row = 1; row < StringGridFieldsRep->rowCount(); ++row)
        if (QTableWidgetItem* cell = StringGridFieldsRep->item(row, 1))
            cell->setText(QString());
    filling_ = wasFilling;
    DelCurDetailTablesInputHelpFieldName(name, ComboBoxHlpField->currentText());
}

// ---------------------------------------------------------------------------
// TDBGridEh
// ---------------------------------------------------------------------------
TFormGridEHStyleSetForInput::TFormGridEHStyleSetForInput(TFormInputDesign* designer)
    : GridStyleSetForInput(designer, "TDBGridEh", 713)
{
    setObjectName(QStringLiteral("FormGridEHStyleSetForInput"));
    QWidget* page = TabSheetGridSet;
    auto* g = new QGridLayout;
    gridLayout_->addLayout(g);
    CheckBoxDBGridVisible = checkBox(page, "CheckBoxDBGridVisible", "表格显示可见");
    CheckBoxGridBorder = checkBox(page, "CheckBoxGridBorder", "表格边框显示");
    CheckBoxShowNo = checkBox(page, "CheckBoxShowNo", "显示记录序号");
    CheckBoxShowColLines = checkBox(page, "CheckBoxShowColLines", "显示列线");
    CheckBoxShowRowLines = checkBox(page, "CheckBoxShowRowLines", "显示行线");
    CheckBoxDBGridReadOnly = checkBox(page, "CheckBoxDBGridReadOnly", "信息内容只读");
    CheckBoxMultTitle = checkBox(page, "CheckBoxMultTitle", "多行标题");
    SpinEditFrozenCols = spin(page, "SpinEditFrozenCols");
    SpinEditTitleHeight = spin(page, "SpinEditTitleHeight");
    SpinEditTitleLines = spin(page, "SpinEditTitleLines");
    SpinEditRowHeight = spin(page, "SpinEditRowHeight");
    SpinEditFooterRowCount = spin(page, "SpinEditFooterRowCount");
    PanelGridFont = pushButton(page, "PanelGridFont", "字");
    PanelGridTitleFont = pushButton(page, "PanelGridTitleFont", "字");
    PanelFooterFont = pushButton(page, "PanelFooterFont", "字");
    PanelGridColor = pushButton(page, "PanelGridColor", "");
    PanelGridFixedColor = pushButton(page, "PanelGridFixedColor", "");
    PanelOddRowColor = pushButton(page, "PanelOddRowColor", "");
    PanelEvenRowColor = pushButton(page, "PanelEvenRowColor", "");
    PanelFooterColor = pushButton(page, "PanelFooterColor", "");
    CheckListBoxShowFields = new QListWidget(page);
    CheckListBoxShowFields->setObjectName(QStringLiteral("CheckListBoxShowFields"));
    // Check boxes take rows 0 to 6 of column 0. The counter then restarts for the 13 labelled
    // controls in columns 1 and 2 and ends at 13. The field list starts in row 1 below its label
    // and therefore spans r - 1 = 12 rows, down to the same last row.
    int r = 0;
    for (QCheckBox* b : {CheckBoxDBGridVisible, CheckBoxGridBorder, CheckBoxShowNo, CheckBoxShowColLines,
                         CheckBoxShowRowLines, CheckBoxDBGridReadOnly, CheckBoxMultTitle})
        g->addWidget(b, r++, 0);
    r = 0;
    const std::pair<const char*, QWidget*> rows[] = {
        {"冻结列数", SpinEditFrozenCols},  {"单行标题行高", SpinEditTitleHeight}, {"标题行行数", SpinEditTitleLines},
        {"表格行高", SpinEditRowHeight},   {"汇总区行数", SpinEditFooterRowCount}, {"表格字体", PanelGridFont},
        {"标题字体", PanelGridTitleFont}, {"汇总区字体", PanelFooterFont},        {"表格颜色", PanelGridColor},
        {"固定项颜色", PanelGridFixedColor}, {"奇数行颜色", PanelOddRowColor},    {"偶数行颜色", PanelEvenRowColor},
        {"汇总区颜色", PanelFooterColor},
    };
    for (const auto& [text, w] : rows) {
        g->addWidget(new QLabel(QString::fromUtf8(text), page), r, 1);
        g->addWidget(w, r++, 2);
    }
    g->addWidget(new QLabel(QStringLiteral("显示字段："), page), 0, 3);
    g->addWidget(CheckListBoxShowFields, 1, 3, r - 1, 1);

    // Passes the box's state at the time of the click to a setter. clicked is not emitted by
    // setChecked, so loading the dialog writes nothing. The setters use grid_ directly, so
    // FormShow must have accepted a control beforehand.
    auto checkTo = [this](QCheckBox* box, std::function<void(bool)> apply) {
        connect(box, &QCheckBox::clicked, this, handler([box, apply] { apply(box->isChecked()); }));
    };
    checkTo(CheckBoxDBGridVisible, [this](bool on) { grid_->SetVisible(on); });
    checkTo(CheckBoxGridBorder, [this](bool on) { setProp(grid_, "BorderStyle", on ? 1 : 0); });
    checkTo(CheckBoxShowNo, [this](bool on) { setMember(grid_, "OptionsEh", "dghShowRecNo", on); });
    checkTo(CheckBoxShowColLines, [this](bool on) { setMember(grid_, "Options", "dgColLines", on); });
    checkTo(CheckBoxShowRowLines, [this](bool on) { setMember(grid_, "Options", "dgRowLines", on); });
    checkTo(CheckBoxDBGridReadOnly, [this](bool on) { setProp(grid_, "ReadOnly", on); });
    checkTo(CheckBoxMultTitle, [this](bool on) { setProp(grid_, "UseMultiTitle", on); });
    const std::pair<QSpinBox*, const char*> spins[] = {
        {SpinEditFrozenCols, "FrozenCols"}, {SpinEditTitleHeight, "TitleHeight"},
        {SpinEditTitleLines, "TitleLines"}, {SpinEditRowHeight, "RowHeight"}};
    // These connections bypass handler(), so filling_ does not hold them back. With the box at 0
    // and a stored RowHeight of 140, setValue stops at 100, the signal fires, and 100 is written;
    // a stored 0 causes no signal. The init-capture is needed because a structured binding cannot
    // be captured plainly in C++17.
    for (const auto& [box, property] : spins)
        connect(box, &QSpinBox::valueChanged, this, [this, property = property](int v) {
            // Filling the box writes back the value it shows (capped at 100).
            if (grid_)
                GuardedCall([&] { setProp(grid_, property, v); });
        });
    // Kept apart from the other spin boxes because changing this count also adds or deletes footer
    // objects and may ask the user first. When a count within the box's range is loaded, it equals
    // the grid's value and no footers are changed.
    connect(SpinEditFooterRowCount, &QSpinBox::valueChanged, this, [this] {
        if (grid_)
            GuardedCall([this] { SpinEditFooterRowCountChange(); });
    });
    const std::pair<QPushButton*, const char*> fonts[] = {
        {PanelGridFont, "Font"}, {PanelGridTitleFont, "TitleFont"}, {PanelFooterFont, "FooterFont"}};
    // The sample panels are repainted from the grid after the dialog closes, so they show the
    // stored font and not merely the one picked. The colour buttons below work the same way.
    for (const auto& [b, property] : fonts)
        connect(b, &QPushButton::clicked, this, handler([this, property = property] {
                    chooseFont(grid_, property);
                    showSwatches();
                }));
    const std::pair<QPushButton*, const char*> colors[] = {{PanelGridColor, "Color"},
                                                           {PanelGridFixedColor, "FixedColor"},
                                                           {PanelOddRowColor, "OddRowColor"},
                                                           {PanelEvenRowColor, "EvenRowColor"},
                                                           {PanelFooterColor, "FooterColor"}};
    for (const auto& [b, property] : colors)
        connect(b, &QPushButton::clicked, this, handler([this, property = property] {
                    chooseColor(grid_, property);
                    showSwatches();
                }));
    // itemChanged delivers the item, while the handler wants a row, so the row is looked up here.
    // The wrapper is created for each signal because the item differs every time.
    connect(CheckListBoxShowFields, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        handler([this, item] { CheckListBoxShowFieldsClickCheck(CheckListBoxShowFields->row(item)); })();
    });

    // The footer group, on the column page.
    GroupBoxFooters = new QGroupBox(QStringLiteral("汇总区设置"), TabSheetColsSet);
    GroupBoxFooters->setObjectName(QStringLiteral("GroupBoxFooters"));
    auto* fg = new QGridLayout(GroupBoxFooters);
    ComboBoxFooterRowNo = new QComboBox(GroupBoxFooters);
    ComboBoxFooterRowNo->setObjectName(QStringLiteral("ComboBoxFooterRowNo"));
    ComboBoxValueType = new QComboBox(GroupBoxFooters);
    ComboBoxValueType->setObjectName(QStringLiteral("ComboBoxValueType"));
    // The position in this list is stored as the footer's ValueType and is used to show it again,
    // so the order must stay in step with that property's values.
    ComboBoxValueType->addItems({"fvtNon", "fvtSum", "fvtAvg", "fvtCount", "fvtFieldValue", "fvtStaticText"});
    EditStringValue = new QLineEdit(GroupBoxFooters);
    EditStringValue->setObjectName(QStringLiteral("EditStringValue"));
    EditFootersEditMaskDisp = new QLineEdit(GroupBoxFooters);
    EditFootersEditMaskDisp->setObjectName(QStringLiteral("EditFootersEditMaskDisp"));
    CheckBoxEndEllipsis = checkBox(GroupBoxFooters, "CheckBoxEndEllipsis", "省略显示");
    CheckBoxWordWrap = checkBox(GroupBoxFooters, "CheckBoxWordWrap", "自动换行（绕排）");
    ComboBoxFootersAlignment = new QComboBox(GroupBoxFooters);
    ComboBoxFootersAlignment->setObjectName(QStringLiteral("ComboBoxFootersAlignment"));
    // Here too the index is the stored value: 0 is left, 1 right and 2 centred. Sorting the
    // entries would change what gets written.
    ComboBoxFootersAlignment->addItems({QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("居中对齐")});
    PanelFootersFont = pushButton(GroupBoxFooters, "PanelFootersFont", "字");
    ShapeFootersColor = pushButton(GroupBoxFooters, "ShapeFootersColor", "");
    ComboBoxSepcFieldName = new QComboBox(GroupBoxFooters);
    ComboBoxSepcFieldName->setObjectName(QStringLiteral("ComboBoxSepcFieldName"));
    const std::pair<const char*, QWidget*> frows[] = {
        {"行次", ComboBoxFooterRowNo},         {"信息类型", ComboBoxValueType}, {"", EditStringValue},
        {"显示格式", EditFootersEditMaskDisp}, {"", CheckBoxEndEllipsis},       {"", CheckBoxWordWrap},
        {"排列方向", ComboBoxFootersAlignment}, {"字体属性", PanelFootersFont},  {"颜色", ShapeFootersColor},
        {"参照其它字段", ComboBoxSepcFieldName},
    };
    r = 0;
    for (const auto& [text, w] : frows) {
        // Places two label and control pairs in each row. Entry 0 goes to row 0, columns 0 and 1;
        // entry 1 to row 0, columns 2 and 3; entry 5 to row 2, columns 2 and 3.
        fg->addWidget(new QLabel(QString::fromUtf8(text), GroupBoxFooters), r / 2, (r % 2) * 2);
        fg->addWidget(w, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    colsLayout_->addWidget(GroupBoxFooters);
    // Hidden until ReadCurDbGridPro or the row count handler finds that the grid has footer rows.
    GroupBoxFooters->hide();

    // Looks up the current footer when the signal fires and skips the action if no column or row
    // is chosen. The slots below can therefore use their footer pointer without testing it.
    auto footer = [this](std::function<void(TPersistent*)> apply) {
        return handler([this, apply] {
            if (TPersistent* f = CurFooter())
                apply(f);
        });
    };
    connect(ComboBoxFooterRowNo, &QComboBox::activated, this, handler([this] { ComboBoxFooterRowNoChange(); }));
    connect(ComboBoxValueType, &QComboBox::activated, this, footer([this](TPersistent* f) {
                setProp(f, "ValueType", ComboBoxValueType->currentIndex());
                // Index 5 is fvtStaticText, where the text itself is what the footer displays.
                // Writing the value along with the type makes the footer agree with the edit field
                // straight away.
                if (ComboBoxValueType->currentIndex() == 5)
                    setProp(f, "Value", EditStringValue->text());
            }));
    // textChanged fires on setText as well. ComboBoxFooterRowNoChange raises filling_ while it
    // loads a footer, which stops half-loaded values from being written back.
    connect(EditStringValue, &QLineEdit::textChanged, this,
            footer([this](TPersistent* f) { setProp(f, "Value", EditStringValue->text()); }));
    connect(EditFootersEditMaskDisp, &QLineEdit::textChanged, this,
            footer([this](TPersistent* f) { setProp(f, "DisplayFormat", EditFootersEditMaskDisp->text()); }));
    connect(CheckBoxEndEllipsis, &QCheckBox::clicked, this,
            footer([this](TPersistent* f) { setProp(f, "EndEllipsis", CheckBoxEndEllipsis->isChecked()); }));
    connect(CheckBoxWordWrap, &QCheckBox::clicked, this,
            footer([this](TPersistent* f) { setProp(f, "WordWrap", CheckBoxWordWrap->isChecked()); }));
    connect(ComboBoxFootersAlignment, &QComboBox::activated, this,
            footer([this](TPersistent* f) { setProp(f, "Alignment", ComboBoxFootersAlignment->currentIndex()); }));
    connect(PanelFootersFont, &QPushButton::clicked, this, footer([this](TPersistent* f) {
                // chooseFont changes the font in place, and the panel is then painted from that
                // same object.
                chooseFont(f, "Font");
                paintFontPanel(PanelFootersFont, SubObject<TPersistent>(f, QStringLiteral("Font")));
            }));
    connect(ShapeFootersColor, &QPushButton::clicked, this, footer([this](TPersistent* f) {
                chooseColor(f, "Color");
                paintSwatch(ShapeFootersColor, prop(f, "Color").toInt());
            }));
    connect(ComboBoxSepcFieldName, &QComboBox::activated, this,
            footer([this](TPersistent* f) { setProp(f, "FieldName", ComboBoxSepcFieldName->currentText()); }));
}

// Reads the three fonts and five colours back from the grid, so one call serves both the first
// load and the update after a single change.
void TFormGridEHStyleSetForInput::showSwatches()
{
    paintFontPanel(PanelGridFont, SubObject<TPersistent>(grid_, QStringLiteral("Font")));
    paintFontPanel(PanelGridTitleFont, SubObject<TPersistent>(grid_, QStringLiteral("TitleFont")));
    paintFontPanel(PanelFooterFont, SubObject<TPersistent>(grid_, QStringLiteral("FooterFont")));
    paintSwatch(PanelGridColor, prop(grid_, "Color").toInt());
    paintSwatch(PanelGridFixedColor, prop(grid_, "FixedColor").toInt());
    paintSwatch(PanelOddRowColor, prop(grid_, "OddRowColor").toInt());
    paintSwatch(PanelEvenRowColor, prop(grid_, "EvenRowColor").toInt());
    paintSwatch(PanelFooterColor, prop(grid_, "FooterColor").toInt());
}

void TFormGridEHStyleSetForInput::ReadCurDbGridPro()
{
    // The base class must run first: the loop below copies the entries of FieldComb into the list
    // of reference fields.
    GridStyleSetForInput::ReadCurDbGridPro();
    ComboBoxSepcFieldName->clear();
    for (int i = 0; i < FieldComb->count(); ++i)
        ComboBoxSepcFieldName->addItem(FieldComb->itemText(i));
    CheckBoxGridBorder->setChecked(prop(grid_, "BorderStyle").toInt() != 0);
    CheckBoxShowColLines->setChecked(hasMember(grid_, "Options", "dgColLines"));
    CheckBoxShowRowLines->setChecked(hasMember(grid_, "Options", "dgRowLines"));
    CheckBoxDBGridReadOnly->setChecked(prop(grid_, "ReadOnly").toBool());
    CheckBoxDBGridVisible->setChecked(grid_->Visible());
    CheckBoxShowNo->setChecked(hasMember(grid_, "OptionsEh", "dghShowRecNo"));
    CheckBoxMultTitle->setChecked(prop(grid_, "UseMultiTitle").toBool());
    // Spin boxes hold 0 to 100: a larger value is written back as 100.
    const std::pair<QSpinBox*, const char*> spins[] = {
        {SpinEditFrozenCols, "FrozenCols"}, {SpinEditTitleHeight, "TitleHeight"},
        {SpinEditTitleLines, "TitleLines"}, {SpinEditRowHeight, "RowHeight"}, {SpinEditFooterRowCount, "FooterRowCount"}};
    // Setting a box can emit valueChanged and so write to the grid while it is still being read.
    // The visibility of the footer group is decided afterwards from the grid's own value.
    for (const auto& [box, property] : spins)
        box->setValue(prop(grid_, property).toInt());
    GroupBoxFooters->setVisible(prop(grid_, "FooterRowCount").toInt() > 0);
    showSwatches();
    // The list follows the data set's fields, not the grid's columns, so a field without a column
    // appears unticked and can be switched on. With fields A, B, C and columns A (visible) and C
    // (hidden), only A is ticked. Names are compared without regard to case, and the first
    // matching column decides.
    TDataSet* ds = GridDataSet();
    QList<std::pair<QString, bool>> entries;
    if (ds) {
        TCollection* cols = columnsOf(grid_);
        for (const QString& f : HelpFieldNames(*ds)) {
            bool shown = false;
            for (int i = 0; cols && i < cols->Count(); ++i)
                if (prop(cols->Items(i), "FieldName").toString().compare(f, Qt::CaseInsensitive) == 0) {
                    shown = prop(cols->Items(i), "Visible").toBool();
                    break;
                }
            entries.append({f, shown});
        }
    }
    // Called even when there is no data set, in which case the list is emptied.
    fillCheckList(CheckListBoxShowFields, entries);
}

void TFormGridEHStyleSetForInput::CheckListBoxShowFieldsClickCheck(int Index)
{
    QListWidgetItem* item = CheckListBoxShowFields->item(Index);
    TCollection* cols = columnsOf(grid_);
    if (!item || !cols)
        return;
    const bool on = item->checkState() == Qt::Checked;
    // A field that already has a column only gets its visibility changed; the order and the other
    // settings of the columns are kept.
    for (int i = 0; i < cols->Count(); ++i)
        if (prop(cols->Items(i), "FieldName").toString().compare(item->text(), Qt::CaseInsensitive) == 0) {
            setProp(cols->Items(i), "Visible", on);
            return;
        }
    // A field without a column gets one, at the field's place in the list when there is one.
    TCollectionItem* col = cols->Add();
    setProp(col, "FieldName", item->text());
    // The count includes the column just appended and stays fixed while copies are added, so the
    // loop does not copy its own copies. Take columns A, C, D and field B at index 1: adding gives
    // A, C, D, B with n = 4, and copying positions 1 and 2 gives A, C, D, B, C, D.
    const int n = cols->Count();
    if (Index < n - 1) {
        // The columns from that place on are copied behind the new one, then removed.
        for (int i = Index; i < n - 1; ++i)
            cols->Add()->Assign(cols->Items(i));
        // Deletes at the same position each time because the later columns move down. In the
        // example, two deletions at index 1 leave A, B, C, D. The columns behind the new one are
        // now new objects, so pointers to the old ones are no longer valid.
        for (int i = Index; i < n - 1; ++i)
            cols->Delete(Index);
    }
    // Announced once the order is final, so a listener does not see the temporary duplicates.
    grid_->changed(QStringLiteral("Columns"));
}

void TFormGridEHStyleSetForInput::SpinEditFooterRowCountChange()
{
    // The old count comes from the grid, since the spin box already holds the new one.
    const int old = prop(grid_, "FooterRowCount").toInt();
    const int now = SpinEditFooterRowCount->value();
    TCollection* cols = columnsOf(grid_);
    if (now < old) {
        if (MessageBox(QStringLiteral("减少汇总行数,超过设定行数的汇总信息将被清除，继续吗？"), QStringLiteral("减少汇总行数提示"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES) {
            // Puts the old number back after a refusal. Signals are blocked because the change
            // would otherwise call this handler again.
            const QSignalBlocker quiet(SpinEditFooterRowCount);
            SpinEditFooterRowCount->setValue(old);
            return;
        }
        // Deletes from the highest index down, so the remaining indexes stay valid: going from 4
        // rows to 2 removes footers 3 and 2. A column may hold fewer footers than the grid has
        // rows, hence the check against Count.
        for (int i = 0; cols && i < cols->Count(); ++i)
            if (auto* footers = SubObject<TCollection>(cols->Items(i), QStringLiteral("Footers")))
                for (int k = old - 1; k >= now; --k)
                    if (k < footers->Count())
                        footers->Delete(k);
        setProp(grid_, "FooterRowCount", now);
    } else if (now > old) {
        setProp(grid_, "FooterRowCount", now);
        // Every column with a Footers collection receives the missing ones: going from 1 row to 3
        // adds two per column. This keeps row numbers usable as footer indexes in CurFooter.
        for (int i = 0; cols && i < cols->Count(); ++i)
            if (auto* footers = SubObject<TCollection>(cols->Items(i), QStringLiteral("Footers")))
                for (int k = old; k < now; ++k)
                    footers->Add();
    }
    if (now != old) {
        // The vertical lines extension and the totals list are switched on as soon as there is at
        // least one footer row, and off when the last one goes.
        const bool any = prop(grid_, "FooterRowCount").toInt() > 0;
        setMember(grid_, "OptionsEh", "dghExtendVertLines", any);
        setProp(grid_, "SumList.Active", any);
    }
    GroupBoxFooters->setVisible(prop(grid_, "FooterRowCount").toInt() > 0);
}

// The footer is found through the chosen column and the chosen row, where list position 0 stands
// for the first row. The range check covers columns with fewer footers than the grid's row count
// and the case of no selection, where the index is -1.
TPersistent* TFormGridEHStyleSetForInput::CurFooter() const
{
    TPersistent* col = FindMainGridCurCol(FieldComb->currentText());
    auto* footers = col ? SubObject<TCollection>(col, QStringLiteral("Footers")) : nullptr;
    const int row = ComboBoxFooterRowNo->currentIndex();
    return footers && row >= 0 && row < footers->Count() ? footers->Items(row) : nullptr;
}

// The column argument is not needed, because CurFooter finds the column again through FieldComb.
// With no footer rows the method leaves the hidden group as it is.
void TFormGridEHStyleSetForInput::columnChosen(TPersistent*)
{
    const int rows = prop(grid_, "FooterRowCount").toInt();
    if (rows <= 0)
        return;
    const bool wasFilling = std::exchange(filling_, true);
    ComboBoxFooterRowNo->clear();
    for (int i = 1; i <= rows; ++i)
        ComboBoxFooterRowNo->addItem(QStringLiteral("第%1行").arg(i));
    ComboBoxFooterRowNo->setCurrentIndex(0);
    filling_ = wasFilling;
    // Selecting row 0 from code does not emit activated, so the first footer is loaded by a direct
    // call, after filling_ has its earlier value back.
    ComboBoxFooterRowNoChange();
}

// Loads the chosen footer into the group. If the column has no footer for that row, the controls
// keep what they showed before.
void TFormGridEHStyleSetForInput::ComboBoxFooterRowNoChange()
{
    TPersistent* f = CurFooter();
    if (!f)
        return;
    const bool wasFilling = std::exchange(filling_, true);
    ComboBoxValueType->setCurrentIndex(prop(f, "ValueType").toInt());
    EditStringValue->setText(prop(f, "Value").toString());
    EditFootersEditMaskDisp->setText(prop(f, "DisplayFormat").toString());
    CheckBoxEndEllipsis->setChecked(prop(f, "EndEllipsis").toBool());
    CheckBoxWordWrap->setChecked(prop(f, "WordWrap").toBool());
    ComboBoxFootersAlignment->setCurrentIndex(prop(f, "Alignment").toInt());
    paintFontPanel(PanelFootersFont, SubObject<TPersistent>(f, QStringLiteral("Font")));
    paintSwatch(ShapeFootersColor, prop(f, "Color").toInt());
    // A footer that refers to no listed field gives -1, which leaves the combo box blank and does
    // not suggest the first field.
    ComboBoxSepcFieldName->setCurrentIndex(
        ComboBoxSepcFieldName->findText(prop(f, "FieldName").toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    filling_ = wasFilling;
}

// ---------------------------------------------------------------------------
// TDBGrid
// ---------------------------------------------------------------------------
TFormGridStyleSetForInput::TFormGridStyleSetForInput(TFormInputDesign* designer)
    : GridStyleSetForInput(designer, "TDBGrid", 694)
{
    setObjectName(QStringLiteral("FormGridStyleSetForInput"));
    QWidget* page = TabSheetGridSet;
    auto* g = new QGridLayout;
    gridLayout_->addLayout(g);
    CheckBoxGridBorder = checkBox(page, "CheckBoxGridBorder", "表格边框显示");
    CheckBoxShowColLines = checkBox(page, "CheckBoxShowColLines", "显示列线");
    CheckBoxShowRowLines = checkBox(page, "CheckBoxShowRowLines", "显示行线");
    CheckBoxDBGridReadOnly = checkBox(page, "CheckBoxDBGridReadOnly", "信息内容只读");
    CheckBoxDBGridVisible = checkBox(page, "CheckBoxDBGridVisible", "表格显示可见");
    ButtonGridFont = pushButton(page, "ButtonGridFont", "表格字体属性");
    ButtonGridTitleFont = pushButton(page, "ButtonGridTitleFont", "表格标题字体属性");
    ButtonGridColor = pushButton(page, "ButtonGridColor", "表格颜色");
    ButtonGridFixedColor = pushButton(page, "ButtonGridFixedColor", "固定项颜色");
    CheckListBoxShowFields = new QListWidget(page);
    CheckListBoxShowFields->setObjectName(QStringLiteral("CheckListBoxShowFields"));
    CheckBoxShowHorizontal = checkBox(page, "CheckBoxShowHorizontal", "显示为水平滚动条");
    // Ten controls are stacked in column 0, so r ends at 10 and the field list spans 9 rows, from
    // row 1 to row 9.
    int r = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBoxGridBorder, CheckBoxShowColLines, CheckBoxShowRowLines,
                                                      CheckBoxDBGridReadOnly, CheckBoxDBGridVisible, ButtonGridFont,
                                                      ButtonGridTitleFont, ButtonGridColor, ButtonGridFixedColor,
                                                      CheckBoxShowHorizontal})
        g->addWidget(w, r++, 0);
    g->addWidget(new QLabel(QStringLiteral("显示字段："), page), 0, 1);
    g->addWidget(CheckListBoxShowFields, 1, 1, r - 1, 1);

    auto checkTo = [this](QCheckBox* box, std::function<void(bool)> apply) {
        connect(box, &QCheckBox::clicked, this, handler([box, apply] { apply(box->isChecked()); }));
    };
    checkTo(CheckBoxGridBorder, [this](bool on) { setProp(grid_, "BorderStyle", on ? 1 : 0); });
    checkTo(CheckBoxShowColLines, [this](bool on) { setMember(grid_, "Options", "dgColLines", on); });
    checkTo(CheckBoxShowRowLines, [this](bool on) { setMember(grid_, "Options", "dgRowLines", on); });
    checkTo(CheckBoxDBGridReadOnly, [this](bool on) { setProp(grid_, "ReadOnly", on); });
    checkTo(CheckBoxDBGridVisible, [this](bool on) { grid_->SetVisible(on); });
    // These buttons carry plain captions instead of samples, so nothing needs repainting after the
    // dialog, unlike in the TDBGridEh version.
    connect(ButtonGridFont, &QPushButton::clicked, this, handler([this] { chooseFont(grid_, "Font"); }));
    connect(ButtonGridTitleFont, &QPushButton::clicked, this, handler([this] { chooseFont(grid_, "TitleFont"); }));
    connect(ButtonGridColor, &QPushButton::clicked, this, handler([this] { chooseColor(grid_, "Color"); }));
    connect(ButtonGridFixedColor, &QPushButton::clicked, this, handler([this] { chooseColor(grid_, "FixedColor"); }));
    // This setting is not a property of the grid. It is kept as a node in the designer's help
    // tree, so it has its own handler instead of going through checkTo.
    connect(CheckBoxShowHorizontal, &QCheckBox::clicked, this, handler([this] { CheckBoxShowHorizontalClick(); }));
    connect(CheckListBoxShowFields, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        handler([this, item] { CheckListBoxShowFieldsClickCheck(CheckListBoxShowFields->row(item)); })();
    });
}

void TFormGridStyleSetForInput::ReadCurDbGridPro()
{
    GridStyleSetForInput::ReadCurDbGridPro();
    CheckBoxGridBorder->setChecked(prop(grid_, "BorderStyle").toInt() != 0);
    CheckBoxShowColLines->setChecked(hasMember(grid_, "Options", "dgColLines"));
    CheckBoxShowRowLines->setChecked(hasMember(grid_, "Options", "dgRowLines"));
    CheckBoxDBGridReadOnly->setChecked(prop(grid_, "ReadOnly").toBool());
    CheckBoxDBGridVisible->setChecked(grid_->Visible());
    // The horizontal flag is filed under the data set's name and cannot be looked up without one.
    // The field list is not refilled in that case either.
    if (!GridDataSet())
        return;
    CheckBoxShowHorizontal->setChecked(GetCurDetailTablesShowHorizontal(GridDataSetName()));
    QList<std::pair<QString, bool>> entries;
    // Built from the columns themselves, so list row i is column i, and fields without a column
    // are not offered. CheckListBoxShowFieldsClickCheck relies on this match.
    if (TCollection* cols = columnsOf(grid_))
        for (int i = 0; i < cols->Count(); ++i)
            entries.append({prop(cols->Items(i), "FieldName").toString(), prop(cols->Items(i), "Visible").toBool()});
    fillCheckList(CheckListBoxShowFields, entries);
}

void TFormGridStyleSetForInput::CheckListBoxShowFieldsClickCheck(int Index)
{
    // The row is used directly as the column index, with no search by name. The bounds check
    // covers a grid that now has fewer columns than when the list was filled.
    TCollection* cols = columnsOf(grid_);
    if (QListWidgetItem* item = CheckListBoxShowFields->item(Index); item && cols && Index < cols->Count())
        setProp(cols->Items(Index), "Visible", item->checkState() == Qt::Checked);
}

void TFormGridStyleSetForInput::CheckBoxShowHorizontalClick()
{
    if (GridDataSet())
        SetCurDetailTablesShowHorizontal(GridDataSetName(), CheckBoxShowHorizontal->isChecked());
}

bool TFormGridStyleSetForInput::GetCurDetailTablesShowHorizontal(const QString& Name)
{
    // Only a child reading exactly "True" counts as set; a missing flag or another text means
    // false. The lookup may add the data set's root node if it does not exist yet.
    TTreeNode* flag = childNamed(GetNodeOfTableORSQL(Name), QStringLiteral("GridShowHorizontal"));
    return flag && flag->Count() > 0 && flag->Item(0)->Text == QLatin1String("True");
}

void TFormGridStyleSetForInput::SetCurDetailTablesShowHorizontal(const QString& Name, bool Flag)
{
    TTreeNodes* items = designer_->TreeInputHelp->Items();
    TTreeNode* root = GetNodeOfTableORSQL(Name);
    TTreeNode* flag = childNamed(root, QStringLiteral("GridShowHorizontal"));
    // The flag node and its value are created on demand, the value starting as "False", so that
    // Item(0) exists when the text is set below.
    if (!flag)
        flag = items->AddChild(root, QStringLiteral("GridShowHorizontal"));
    if (flag->Count() == 0)
        items->AddChild(flag, QStringLiteral("False"));
    flag->Item(0)->Text = Flag ? QStringLiteral("True") : QStringLiteral("False");
    // Called explicitly because the value was changed by assigning Text directly, as in the other
    // setters that overwrite a node.
    items->NodesChanged();
}
