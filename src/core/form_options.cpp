/*
 * Builds the options window and ties its controls to two data sets: the window's own SysOptions
 * table and the data module's ADOQueryAuto. Each bound control goes through a FieldBinding, which
 * shows the field and writes a user's change back into the record, so edits stay pending in the
 * data sets. The constructor builds the pages and FormShow then opens the data and fills the
 * lists. ButtonOkClick posts both sets, copies the settings into SystemInfo and refreshes the main
 * window. Cancelling or closing drops the pending edits and brings back the stored skin.
 */
#include "core/form_options.h"

#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "core/system_options.h"
#include "platform/db_controls/db_navigator.h"
#include "core/node_staging.h"
#include "core/parameter_table.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/components/data_views.h"
#include "platform/errors.h"
#include "platform/skin/skin_data.h"
#include "core/script_completion.h"
#include "core/sql_text.h"
#include "platform/editor/code_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <functional>

// Set by the constructor; FormClose and the destructor clear it only while it still points to the
// window being closed.
TFormOptions* FormOptions = nullptr;

namespace {
// Set by a change of HideIRD and never reset while the program runs.
bool g_treeDisplayOptionChanged = false;

// One control shown and edited through one field of a data source: the
// field's value is shown whenever the record or the field changes; a change
// made by the user puts the data set into edit and writes the field.
class FieldBinding : public QObject {
public:
    // The callback is set before the field name and source, so a notification raised while the
    // link is being attached already reaches reload. The link is a child of the binding and the
    // binding a child of `owner`, so both live as long as the window.
    FieldBinding(QObject* owner, TDataSource* source, const QString& field, std::function<void(const TField*)> show)
        : QObject(owner), show_(std::move(show))
    {
        link_ = new TFieldDataLink(this);
        link_->OnDataChange = [this] { reload(); };
        link_->SetFieldName(field);
        link_->SetDataSource(source);
    }
    void reload()
    {
        // Putting the data set into edit or setting the field can itself report a data change.
        // Reloading then would replace the control's text in the middle of the user's typing.
        if (writing_)
            return;
        // Some controls, such as a plain text edit, send their change signal for a change made by
        // code too. The flag lets write() tell that signal from a user's edit, so showing a record
        // does not put it into edit.
        loading_ = true;
        show_(link_->Field());
        loading_ = false;
    }
    // Writes a user's change; ignored while the control is being loaded.
    void write(const std::function<void(TField&)>& set)
    {
        if (loading_ || writing_)
            return;
        writing_ = true;
        bool written = false;
        try {
            // Edit() answers false when the data set cannot be edited, and Field() is null when
            // there is no such field. In both cases `written` stays false and the control goes
            // back to the field's value.
            if (link_->Edit()) {
                if (TField* f = link_->Field()) {
                    set(*f);
                    written = true;
                }
            }
        } catch (const std::exception& e) {
            // Must be reset before reload(), which returns at once while the flag is set. The old
            // value is back in the control before the error is reported.
            writing_ = false;
            reload();
            HandleApplicationException(e);
            return;
        }
        // After a successful write there is no reload, so the control keeps exactly what the user
        // entered, with the cursor where it was.
        writing_ = false;
        if (!written)
            reload();  // the value could not be taken: show the field again
    }

private:
    TFieldDataLink* link_ = nullptr;
    std::function<void(const TField*)> show_;
    bool loading_ = false;
    bool writing_ = false;
};

// A missing field and a null value both give an empty text, so callers may pass the result of a
// failed field lookup.
QString textOf(const TField* f)
{
    return f && !f->IsNull() ? f->AsString() : QString();
}

// A missing field or a null value counts as false.
bool flagOf(const TField* f)
{
    return f && !f->IsNull() && f->AsBoolean();
}

// The counterpart of textOf: an emptied control stores null instead of an empty string, and null
// is shown as empty again.
void setTextOrNull(TField& f, const QString& text)
{
    if (text.isEmpty())
        f.Clear();
    else
        f.setAsString(text);
}

// Connects textEdited, which a line edit sends for typing but not for setText, so loading a record
// does not come back as a change.
void bindLineEdit(QObject* owner, TDataSource* source, const QString& field, QLineEdit* edit)
{
    auto* b = new FieldBinding(owner, source, field, [edit](const TField* f) { edit->setText(textOf(f)); });
    QObject::connect(edit, &QLineEdit::textEdited, b, [b, edit](const QString& text) {
        // Text the validator does not accept yet is left out of the field, which keeps its last
        // accepted value. In a number field a lone "-" is not written, and "-2" is. Empty text is
        // let through separately, because a validator may refuse it although it has to clear the
        // field.
        if (edit->hasAcceptableInput() || text.isEmpty())
            b->write([&text](TField& f) { setTextOrNull(f, text); });
    });
}

// The optional `changed` runs after the write, also when the write failed and the box was set
// back.
void bindCheckBox(QObject* owner, TDataSource* source, const QString& field, QCheckBox* box,
                  std::function<void()> changed = {})
{
    auto* b = new FieldBinding(owner, source, field, [box](const TField* f) { box->setChecked(flagOf(f)); });
    // clicked is sent for the user's click only, while setChecked in the show function does not
    // send it.
    QObject::connect(box, &QCheckBox::clicked, b, [b, changed](bool on) {
        b->write([on](TField& f) { f.setAsBoolean(on); });
        if (changed)
            changed();
    });
}

// textChanged is also sent when setPlainText loads a record, so this binding depends on the
// loading flag of FieldBinding to keep a load from being written back.
void bindPlainText(QObject* owner, TDataSource* source, const QString& field, QPlainTextEdit* memo)
{
    auto* b = new FieldBinding(owner, source, field, [memo](const TField* f) {
        const QString text = textOf(f);
        // setPlainText resets the cursor and the undo history, so it is skipped when the memo
        // already holds the field's text.
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
    });
    QObject::connect(memo, &QPlainTextEdit::textChanged, b,
                     [b, memo] { b->write([memo](TField& f) { setTextOrNull(f, memo->toPlainText()); }); });
}

// Works like bindPlainText: the text is replaced only when it differs, and the change signal of a
// load is dropped by the loading flag.
void bindCodeEditor(QObject* owner, TDataSource* source, const QString& field, TCodeEditor* editor)
{
    auto* b = new FieldBinding(owner, source, field, [editor](const TField* f) {
        const QString text = textOf(f);
        if (editor->text() != text)
            editor->setText(text);
    });
    QObject::connect(editor, &TCodeEditor::textChanged, b,
                     [b, editor] { b->write([editor](TField& f) { setTextOrNull(f, editor->text()); }); });
}

// A list whose entry index is the field's integer value; a null value shows
// the first entry, as the program reads it.
void bindIndexCombo(QObject* owner, TDataSource* source, const QString& field, QComboBox* combo)
{
    auto* b = new FieldBinding(owner, source, field, [combo](const TField* f) {
        const int value = f && !f->IsNull() ? f->AsInteger() : 0;
        // A value outside the list selects nothing instead of a wrong entry. With the six
        // placements, 5 selects the last one, while 6 or a negative value gives -1.
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
    });
    // activated is sent only for a choice by the user, so setCurrentIndex and refilling the list
    // write nothing.
    QObject::connect(combo, &QComboBox::activated, b, [b](int index) { b->write([index](TField& f) { f.setAsInteger(index); }); });
}

// A list whose entry text is the field's text; `stored` gives the text an
// entry writes.
void bindTextCombo(QObject* owner, TDataSource* source, const QString& field, QComboBox* combo,
                   std::function<QString(int)> stored, std::function<void()> changed = {})
{
    // Compares in upper case, so letter case does not matter, and the first match wins. `stored`
    // is asked again on each load, which lets the list be filled after the binding is made. A null
    // field gives an empty text and matches only an entry whose stored text is empty; with no
    // match the combo shows nothing.
    auto* b = new FieldBinding(owner, source, field, [combo, stored](const TField* f) {
        const QString value = textOf(f).toUpper();
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (stored(i).toUpper() == value)
                found = i;
        combo->setCurrentIndex(found);
    });
    // When the write fails, the binding has already set the combo back before `changed` runs. A
    // handler that reads the current entry therefore sees the field's value and not the refused
    // choice.
    QObject::connect(combo, &QComboBox::activated, b, [b, stored, changed](int index) {
        b->write([&](TField& f) { setTextOrNull(f, stored(index)); });
        if (changed)
            changed();
    });
}

QLabel* greyLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::gray);
    label->setPalette(p);
    return label;
}

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default, so Enter in a line edit would press one of them.
    // Turning this off keeps Enter from confirming or cancelling the window by accident.
    b->setAutoDefault(false);
    return b;
}

// Ties one log column to its check box and to the SystemInfo flag it controls. `column` serves
// both as the field name and as the end of the check box's object name.
struct LogSwitch {
    const char* column;
    const char* caption;
    const char* explanation;
    bool TSysTemInfo::*flag;
};
// The order matters: buildLogPage appends one check box per entry to LogCheckBoxes, and
// ButtonOkClick pairs box i with entry i. A new switch needs only a new entry here, plus its
// column and flag.
const LogSwitch kLogSwitches[] = {
    {"LoginOut", "系统登录|退出", "(跟踪各用户进入和退出系统的位置、身份和时间等信息)", &TSysTemInfo::LoginOut},
    {"NodeOption", "信息节点访问", "(跟踪各用户对各个信息节点的访问信息)", &TSysTemInfo::NodeOption},
    {"InfoEdit", "信息增删修改", "(跟踪各用户对各种信息进行增加、删除和修改的信息)", &TSysTemInfo::InfoEdit},
    {"IRDOption", "录入|报表|分析", "(跟踪各用户对各种录入窗口、报表和分析的使用信息)", &TSysTemInfo::IRDOption},
    {"SQLAccount", "数据处理菜单", "(跟踪各用户调用菜单的\"数据处理\"信息)", &TSysTemInfo::SQLAccount},
    {"SQLWnd", "SQL命令窗口", "(跟踪各用户利用SQL命令窗口执行SQL命令的信息)", &TSysTemInfo::SQLWnd},
};

// The position in this array is the number stored in PPType, so moving an entry changes what
// existing records mean. New placements belong at the end.
const char* const kPlacements[] = {"自动显隐", "屏幕左边", "屏幕上边", "屏幕右边", "屏幕下边", "屏幕中间"};
// Only the caption of the first skin entry; the binding stores null for that entry, so this text
// does not reach the SkinStyle field.
const QString kNoSkin = QStringLiteral("(None)");

// Sends a button's click through GuardedCall instead of connecting the handler directly. An
// exception ends the handler where it was thrown, so the steps after it, such as accept() in
// ButtonOkClick, do not run.
void guarded(QPushButton* b, std::function<void()> handler)
{
    QObject::connect(b, &QPushButton::clicked, b, [handler = std::move(handler)] { GuardedCall(handler); });
}

// Loads the skin file `name` beside the executable into the main window's
// skin and switches it on; an empty name switches the skin off. A file that
// cannot be read is reported by the skin.
void applySkin(const QString& name)
{
    if (!MainFormFrame())
        return;
    TSkinData& skin = MainFormFrame()->SkinData;
    if (name.trimmed().isEmpty()) {
        skin.Deactivate();
    } else {
        // A name that is no file of that folder leaves the skin off, as at start-up.
        const QString file = SkinFileInFolder(ExecutableFolder(), name);
        if (file.isEmpty() || !skin.LoadFromFile(file))
            skin.Deactivate();
    }
    // Called on both paths, so that switching the skin off reaches the main window just as
    // switching it on does.
    skin.Apply(MainFormFrame());
}
}  // namespace

// Stays true after the window is cancelled as well, since the click on the box sets the flag at
// once.
bool TreeDisplayOptionChanged()
{
    return g_treeDisplayOptionChanged;
}

// ---------------------------------------------------------------------------
// Building the window
// ---------------------------------------------------------------------------
TFormOptions::TFormOptions(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("系统选项设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(640, 560);

    ADOTableSysOptions = new TADOTable(this);
    ADOTableSysOptions->setObjectName(QStringLiteral("ADOTableSysOptions"));
    ADOTableSysOptions->setTableName(QStringLiteral("SysOptions"));
    // A static cursor kept on the client holds a snapshot of the rows, so changes made by other
    // users do not appear while the window is open.
    ADOTableSysOptions->CursorLocation = clUseClient;
    ADOTableSysOptions->CursorType = ctStatic;
    if (DataMdl)
        ADOTableSysOptions->setConnection(DataMdl->ADOConnection);
    DataSourceSysOptions = new TDataSource(this);
    DataSourceSysOptions->setObjectName(QStringLiteral("DataSourceSysOptions"));
    DataSourceSysOptions->setDataSet(ADOTableSysOptions);
    // This source shows the data module's shared query, which the window does not own. FormClose
    // closes the window's own table and leaves this query open.
    DataSourceAuto = new TDataSource(this);
    DataSourceAuto->setObjectName(QStringLiteral("DataSourceAuto"));
    if (DataMdl)
        DataSourceAuto->setDataSet(DataMdl->ADOQueryAuto);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(buildBasicPage(), QStringLiteral("基础设置"));
    PageControl->addTab(buildStartPage(), QStringLiteral("启动执行"));
    PageControl->addTab(buildLogPage(), QStringLiteral("日志设置"));
    PageControl->addTab(buildAutoPage(), QStringLiteral("自动事务"));

    ButtonOK = button("ButtonOK", QStringLiteral("确定"), this);
    ButtonCancel = button("ButtonCancel", QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);

    guarded(ButtonOK, [this] { ButtonOkClick(); });
    guarded(ButtonCancel, [this] { ButtonCancelClick(); });
    guarded(ButtonExeProc, [this] { ButtonExeProcClick(); });
    guarded(ButtonCreateParaForm, [this] { ButtonCreateParaFormClick(); });
    guarded(ButtonClearParaForm, [this] { ButtonClearParaFormClick(); });
    guarded(ButtonAddUser, [this] { ButtonAddUserClick(); });

    FormOptions = this;
    FormCreate();
}

// FormClose may have cleared the global already, and another window may have taken it since; the
// comparison keeps that newer pointer intact.
TFormOptions::~TFormOptions()
{
    if (FormOptions == this)
        FormOptions = nullptr;
}

QWidget* TFormOptions::buildBasicPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheetBasic"));
    TDataSource* s = DataSourceSysOptions;

    DBEditSysName = lineEdit("DBEditSysName", page);
    DBEditVersionSize = lineEdit("DBEditVersionSize", page);
    auto* version = new QDoubleValidator(DBEditVersionSize);
    // The C locale makes the point the decimal sign whatever the system's regional settings are,
    // and standard notation refuses exponents such as "1e5".
    version->setLocale(QLocale::c());
    version->setNotation(QDoubleValidator::StandardNotation);
    DBEditVersionSize->setValidator(version);
    auto* head = new QFormLayout;
    head->addRow(QStringLiteral("系统标题："), DBEditSysName);
    head->addRow(QStringLiteral("内部版本号"), DBEditVersionSize);
    bindLineEdit(this, s, QStringLiteral("SysName"), DBEditSysName);
    bindLineEdit(this, s, QStringLiteral("VersionSize"), DBEditVersionSize);

    DBCheckBoxTreeHide = checkBox("DBCheckBoxTreeHide", QStringLiteral("隐藏信息管理树"), page);
    DBCheckBoxHidePP = checkBox("DBCheckBoxHidePP", QStringLiteral("启动时隐藏导航面板"), page);
    DBCheckBoxNoDesign = checkBox("DBCheckBoxNoDesign", QStringLiteral("屏蔽开发功能"), page);
    DBCheckBoxEndBackup = checkBox("DBCheckBoxEndBackup", QStringLiteral("退出时提示备份"), page);
    DBCheckBoxHideIRD = checkBox("DBCheckBoxHideIRD", QStringLiteral("隐藏录入窗口/报表/分析节点"), page);
    DBCheckBoxAutoEdit = checkBox("DBCheckBoxAutoEdit", QStringLiteral("数据默认为编辑状态"), page);
    auto* flags = new QGridLayout;
    const QList<QCheckBox*> boxes = {DBCheckBoxTreeHide, DBCheckBoxHidePP,  DBCheckBoxNoDesign,
                                     DBCheckBoxEndBackup, DBCheckBoxHideIRD, DBCheckBoxAutoEdit};
    // Fills two columns row by row: box 3, DBCheckBoxEndBackup, lands in row 3 / 2 = 1, column 3 %
    // 2 = 1.
    for (int i = 0; i < boxes.size(); ++i)
        flags->addWidget(boxes[i], i / 2, i % 2);
    bindCheckBox(this, s, QStringLiteral("TreeHide"), DBCheckBoxTreeHide);
    bindCheckBox(this, s, QStringLiteral("HidePP"), DBCheckBoxHidePP);
    bindCheckBox(this, s, QStringLiteral("NoDesign"), DBCheckBoxNoDesign);
    bindCheckBox(this, s, QStringLiteral("EndBackup"), DBCheckBoxEndBackup);
    // A click marks the tree as out of date, and ButtonOkClick touches the tree only when this
    // mark is set. The mark stays set, so later confirmations in the same run go through the tree
    // again.
    bindCheckBox(this, s, QStringLiteral("HideIRD"), DBCheckBoxHideIRD, [] { g_treeDisplayOptionChanged = true; });
    bindCheckBox(this, s, QStringLiteral("AutoEdit"), DBCheckBoxAutoEdit);

    auto* menus = new QGroupBox(QStringLiteral("菜单配置"), page);
    menus->setObjectName(QStringLiteral("GroupBoxMenu"));
    DBEditNet = lineEdit("DBEditNet", menus);
    DBEditEmail = lineEdit("DBEditEmail", menus);
    DBCheckBoxCreateMenu = checkBox("DBCheckBoxCreateMenu", QStringLiteral("启动时生成业务菜单"), menus);
    DBComboBoxPPType = new QComboBox(menus);
    DBComboBoxPPType->setObjectName(QStringLiteral("DBComboBoxPPType"));
    for (const char* placement : kPlacements)
        DBComboBoxPPType->addItem(QString::fromUtf8(placement));
    auto* menuLayout = new QFormLayout(menus);
    menuLayout->addRow(QStringLiteral("网站网址："), DBEditNet);
    menuLayout->addRow(QStringLiteral("邮件地址："), DBEditEmail);
    menuLayout->addRow(DBCheckBoxCreateMenu);
    menuLayout->addRow(QStringLiteral("导航面板显示方式"), DBComboBoxPPType);
    bindLineEdit(this, s, QStringLiteral("Net"), DBEditNet);
    bindLineEdit(this, s, QStringLiteral("Email"), DBEditEmail);
    bindCheckBox(this, s, QStringLiteral("CreateMenu"), DBCheckBoxCreateMenu);
    // The placements have to be in the list before the binding shows a value, because the index is
    // checked against the number of entries.
    bindIndexCombo(this, s, QStringLiteral("PPType"), DBComboBoxPPType);

    auto* login = new QGroupBox(QStringLiteral("登录设置"), page);
    login->setObjectName(QStringLiteral("GroupBoxLogin"));
    DBCheckBoxShowUsersList = checkBox("DBCheckBoxShowUsersList", QStringLiteral("登录窗口显示用户列表"), login);
    DBEditLoginInfo = lineEdit("DBEditLoginInfo", login);
    auto* loginLayout = new QFormLayout(login);
    loginLayout->addRow(DBCheckBoxShowUsersList);
    loginLayout->addRow(QStringLiteral("登录提示："), DBEditLoginInfo);
    bindCheckBox(this, s, QStringLiteral("ShowUsersList"), DBCheckBoxShowUsersList);
    bindLineEdit(this, s, QStringLiteral("LoginInfo"), DBEditLoginInfo);

    auto* skin = new QGroupBox(QStringLiteral("系统显示风格设置"), page);
    skin->setObjectName(QStringLiteral("GroupBoxSkin"));
    DBComboBoxSkin = new QComboBox(skin);
    DBComboBoxSkin->setObjectName(QStringLiteral("DBComboBoxSkin"));
    auto* skinLayout = new QFormLayout(skin);
    skinLayout->addRow(QStringLiteral("选择希望显示的风格："), DBComboBoxSkin);
    // The list is still empty here and is filled in FormShow. Entry 0 stores an empty text, so a
    // null SkinStyle selects it; the other entries store the file name they show. A choice is also
    // applied at once as a preview.
    QComboBox* skins = DBComboBoxSkin;
    bindTextCombo(
        this, s, QStringLiteral("SkinStyle"), DBComboBoxSkin,
        [skins](int i) { return i <= 0 ? QString() : skins->itemText(i); }, [this] { DBComboBoxSkinClick(); });

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(head);
    layout->addLayout(flags);
    layout->addWidget(menus);
    layout->addWidget(login);
    layout->addWidget(skin);
    layout->addStretch(1);
    return page;
}

// The procedure text and the parameter window both belong to the SysOptions record, so what these
// controls change is kept by OK and dropped by Cancel. The test button is the exception: what it
// runs is not undone.
QWidget* TFormOptions::buildStartPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheetStart"));
    auto* label = new QLabel(QStringLiteral("请在下面编写需要在系统启动时执行的存储过程："), page);
    DBMemoRootProc = new TCodeEditor(page);
    DBMemoRootProc->setObjectName(QStringLiteral("DBMemoRootProc"));
    DBMemoRootProc->setLineNumbers(QStringLiteral("0000"));
    DBMemoRootProc->setAutoIndent(true);
    bindCodeEditor(this, DataSourceSysOptions, QStringLiteral("RootProc"), DBMemoRootProc);

    ButtonExeProc = button("ButtonExeProc", QStringLiteral("测试过程"), page);
    ButtonExeProc->setToolTip(QStringLiteral("真实执行编辑框中的存储过程，所做的数据修改不会撤销"));
    LabelExeProc = greyLabel(QStringLiteral("(测试即真实执行，数据修改不会撤销)"), page);
    LabelExeProc->setObjectName(QStringLiteral("LabelExeProc"));
    ButtonCreateParaForm = button("ButtonCreateParaForm", QStringLiteral("创建/编辑参数窗口"), page);
    ButtonClearParaForm = button("ButtonClearParaForm", QStringLiteral("清除参数窗口"), page);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonExeProc);
    buttons->addWidget(LabelExeProc);
    buttons->addStretch(1);
    buttons->addWidget(ButtonCreateParaForm);
    buttons->addWidget(ButtonClearParaForm);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(DBMemoRootProc, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* TFormOptions::buildLogPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheetLog"));
    auto* group = new QGroupBox(QStringLiteral("请确定需要跟踪的项目"), page);
    group->setObjectName(QStringLiteral("GroupBoxLog"));
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const LogSwitch& l : kLogSwitches) {
        QCheckBox* box = checkBox("", QString::fromUtf8(l.caption), group);
        box->setObjectName(QStringLiteral("DBCheckBox") + QString::fromLatin1(l.column));
        bindCheckBox(this, DataSourceSysOptions, QString::fromLatin1(l.column), box);
        grid->addWidget(box, row, 0);
        grid->addWidget(greyLabel(QString::fromUtf8(l.explanation), group), row, 1);
        // Appended in the order of kLogSwitches, which ButtonOkClick relies on when it pairs boxes
        // with flags by index.
        LogCheckBoxes << box;
        ++row;
    }
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

QWidget* TFormOptions::buildAutoPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheetAuto"));
    DBCheckBoxAutoOpen = checkBox("DBCheckBoxAutoOpen", QStringLiteral("系统启动时自动打开提示窗口"), page);
    // Belongs to the single SysOptions record, unlike the controls in the group below, which
    // follow the current record of the auto task query.
    bindCheckBox(this, DataSourceSysOptions, QStringLiteral("AutoOpen"), DBCheckBoxAutoOpen);

    auto* group = new QGroupBox(QStringLiteral("自动事务设置"), page);
    group->setObjectName(QStringLiteral("GroupBoxAuto"));
    TDataSource* s = DataSourceAuto;
    DBNavigatorAuto = new TDBNavigator(group);
    DBNavigatorAuto->setObjectName(QStringLiteral("DBNavigatorAuto"));
    DBNavigatorAuto->SetDataSource(s);
    DBEditAutoName = lineEdit("DBEditAutoName", group);
    DBEditExplain = lineEdit("DBEditExplain", group);
    DBComboBoxAutoType = new QComboBox(group);
    DBComboBoxAutoType->setObjectName(QStringLiteral("DBComboBoxAutoType"));
    DBEditHintText = lineEdit("DBEditHintText", group);
    DBEditInterval = lineEdit("DBEditInterval", group);
    // Allows whole numbers from 0 up to the largest 32-bit signed integer; a negative or larger
    // number is not written to the field.
    DBEditInterval->setValidator(new QIntValidator(0, 2147483647, DBEditInterval));
    DBEditExeText = lineEdit("DBEditExeText", group);
    DBMemoSQLList = new QPlainTextEdit(group);
    DBMemoSQLList->setObjectName(QStringLiteral("DBMemoSQLList"));
    DBMemoUserList = new QPlainTextEdit(group);
    DBMemoUserList->setObjectName(QStringLiteral("DBMemoUserList"));
    DBCheckBoxIsEnabled = checkBox("DBCheckBoxIsEnabled", QStringLiteral("当前自动事务有效"), group);
    ListBoxUserList = new QListWidget(group);
    ListBoxUserList->setObjectName(QStringLiteral("ListBoxUserList"));
    ButtonAddUser = button("ButtonAddUser", QStringLiteral("<-"), group);

    bindLineEdit(this, s, QStringLiteral("AutoName"), DBEditAutoName);
    bindLineEdit(this, s, QStringLiteral("Explain"), DBEditExplain);
    QComboBox* types = DBComboBoxAutoType;
    // The entries are added in FormShow. None of them stores an empty text, so a task without a
    // type shows no selection.
    bindTextCombo(this, s, QStringLiteral("AutoType"), DBComboBoxAutoType, [types](int i) { return types->itemText(i); });
    bindLineEdit(this, s, QStringLiteral("HintText"), DBEditHintText);
    bindLineEdit(this, s, QStringLiteral("Interval"), DBEditInterval);
    bindLineEdit(this, s, QStringLiteral("ExeText"), DBEditExeText);
    bindPlainText(this, s, QStringLiteral("SQLList"), DBMemoSQLList);
    bindPlainText(this, s, QStringLiteral("UserList"), DBMemoUserList);
    bindCheckBox(this, s, QStringLiteral("IsEnabled"), DBCheckBoxIsEnabled);

    auto* interval = new QHBoxLayout;
    interval->addWidget(DBEditInterval, 1);
    interval->addWidget(new QLabel(QStringLiteral("秒"), group));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("事务名称:"), DBEditAutoName);
    form->addRow(QStringLiteral("用途说明:"), DBEditExplain);
    form->addRow(QStringLiteral("事务类型:"), DBComboBoxAutoType);
    form->addRow(QStringLiteral("用户提示:"), DBEditHintText);
    form->addRow(QStringLiteral("执行周期:"), interval);
    form->addRow(QStringLiteral("启动功能代码:"), DBEditExeText);
    form->addRow(QStringLiteral("SQL语句(组):"), DBMemoSQLList);
    auto* users = new QGridLayout;
    users->addWidget(new QLabel(QStringLiteral("适用用户:"), group), 0, 0);
    users->addWidget(new QLabel(QStringLiteral("待选用户:"), group), 0, 2);
    users->addWidget(DBMemoUserList, 1, 0);
    users->addWidget(ButtonAddUser, 1, 1, Qt::AlignVCenter);
    users->addWidget(ListBoxUserList, 1, 2);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(DBNavigatorAuto);
    groupLayout->addLayout(form);
    groupLayout->addLayout(users);
    groupLayout->addWidget(DBCheckBoxIsEnabled);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(DBCheckBoxAutoOpen);
    layout->addWidget(group, 1);
    return page;
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------
void TFormOptions::FormCreate()
{
    // The start-up procedure editor: SQL outside script blocks, Pascal inside.
    Completion = new ScriptEditorCompletion(DBMemoRootProc);
    // Without a data module the editor still gets its completion object, but no word lists and no
    // switching between SQL and Pascal.
    if (DataMdl) {
        DataMdl->FillObjectCompletionList();
        DataMdl->FillTableCompletion();
        Completion->enableSqlScriptSwitch(DataMdl->SynSQL, DataMdl->SynPas,
                                          {DataMdl->SynCompletionProposalSQL, DataMdl->SynCompletionProposalTables},
                                          {DataMdl->SynCompletionProposalObject, DataMdl->SynCompletionProposalpas});
    }
}

// Runs after the constructor and before the user can work with the window. Without a data module
// it opens nothing and the lists stay empty.
void TFormOptions::FormShow()
{
    if (!DataMdl)
        return;
    ADOTableSysOptions->Open();
    // The query is shared and may be open already; it is then left as it is.
    if (!DataMdl->ADOQueryAuto->Active())
        DataMdl->ADOQueryAuto->Open();
    // The users the auto tasks may name.
    ListBoxUserList->clear();
    TADOConnection& library = *DataMdl->ADOConnection;
    // A library without a Users table offers the single name Admin instead of failing on the
    // query.
    if (library.TableNames().contains(QStringLiteral("Users"), Qt::CaseInsensitive)) {
        TADOQuery users;
        users.setConnection(&library);
        users.SQL.setText(QStringLiteral("SELECT [UserName] FROM [Users]"));
        users.Open();
        for (users.First(); !users.Eof(); users.Next())
            ListBoxUserList->addItem(users.Fields[0]->AsString());
    } else {
        ListBoxUserList->addItem(QStringLiteral("Admin"));
    }
    // The skins beside the executable.
    DBComboBoxSkin->clear();
    // This must stay entry 0, because index 0 means no skin both in the binding and in
    // DBComboBoxSkinClick. Adding an entry to an empty combo box also makes it the current one, so
    // until the data change is sent below the list shows this entry whatever the record holds.
    DBComboBoxSkin->addItem(kNoSkin);
    // The entries are file names with their extension, and that is the text stored in SkinStyle
    // and later looked up in the same folder.
    DBComboBoxSkin->addItems(QDir(ExecutableFolder()).entryList({QStringLiteral("*.skn")}, QDir::Files, QDir::Name));
    DBComboBoxAutoType->clear();
    DBComboBoxAutoType->addItems({QStringLiteral("自动执行"), QStringLiteral("执行提示")});
    // The lists are filled now: show the records' values in them.
    emit DataSourceSysOptions->DataChange(nullptr);
    // Opening the data sets showed the records while the lists were still empty, and filling the
    // lists selected their first entries. This second pass corrects both and writes nothing, since
    // the combos react only to a user's choice.
    emit DataSourceAuto->DataChange(nullptr);
    DBNavigatorAuto->UpdateButtons();
}

// Previews the chosen skin on the main window before anything is saved; discardAndRestoreSkin
// takes it back on Cancel. An index of 0 or -1 switches the skin off.
void TFormOptions::DBComboBoxSkinClick()
{
    const int index = DBComboBoxSkin->currentIndex();
    applySkin(index <= 0 ? QString() : DBComboBoxSkin->itemText(index));
}

void TFormOptions::ButtonAddUserClick()
{
    QListWidgetItem* user = ListBoxUserList->currentItem();
    // A list can have a current item that is not selected, so both are checked before a name is
    // taken.
    if (!user || !user->isSelected() || !DataMdl)
        return;
    TDataSet* autoExe = DataMdl->ADOQueryAuto;
    if (!autoExe->Active())
        return;
    // A record already being edited or newly inserted keeps its state and its other pending
    // changes. The added name is pending too, until OK or the navigator posts it.
    if (autoExe->State() != dsEdit && autoExe->State() != dsInsert)
        autoExe->Edit();
    TField* list = autoExe->FieldByName(QStringLiteral("UserList"));
    // The list holds one name per line. "Ann" plus Bob becomes "Ann", a line break and "Bob"; an
    // empty list or one that already ends in a line break gets no extra break. Testing for the
    // line feed alone covers both the breaks added here and those typed in the memo.
    QString text = textOf(list);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QStringLiteral("\r\n");
    list->setAsString(text + user->text());
}

// Runs the text now in the editor, saved or not, so a procedure can be tried before OK. Values
// from the parameter window go in first, then the constants, and only then is the statement run.
void TFormOptions::ButtonExeProcClick()
{
    MainFrame& main = *MainFormFrame();
    const QString text = DBMemoRootProc->text();
    BoundSql statement(text);
    // A closed table or a missing column gives null, which is treated like an empty field: the
    // procedure runs without a parameter window.
    TField* paraForm = ADOTableSysOptions->Active() ? ADOTableSysOptions->FindField(QStringLiteral("RootProcParaForm")) : nullptr;
    if (paraForm && !paraForm->IsNull()) {
        // Cleared first, so that a cancel left over from an earlier window is not taken for the
        // answer to this one.
        SystemInfo.ParaFormCancelled = false;
        main.ShowStartParaForm(this);
        if (SystemInfo.ParaFormCancelled)
            return;
        // Only what the start-up window accepted is put into the procedure.
        main.RepSQLPara(TParameterTable::MasterDataSet(), statement);
    }
    main.UpdateSQLConstValue(statement);
    RunLibraryStatements(statement);
    // Reached only when the steps above did not throw, so the message reports a run without an
    // exception.
    MessageBox(QStringLiteral("存储过程测试完毕，执行通过"), QStringLiteral("测试存储过程"), MB_OK);
}

void TFormOptions::ButtonCreateParaFormClick()
{
    MainFormFrame()->Panels->ShowStartParaDesign(*this);
}

// Sets the stored window to null, after which the test button no longer asks for parameters. The
// change stays pending in the record, so Cancel can still bring the window back.
void TFormOptions::ButtonClearParaFormClick()
{
    if (MessageBox(QStringLiteral("真的清除当前查询窗口吗?"), QStringLiteral("清除当前查询窗口"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (ADOTableSysOptions->State() != dsEdit && ADOTableSysOptions->State() != dsInsert)
        ADOTableSysOptions->Edit();
    ADOTableSysOptions->FieldByName(QStringLiteral("RootProcParaForm"))->Clear();
}

// Posts first and applies afterwards: an exception while posting leaves SystemInfo and the main
// window unchanged. The settings then take effect in the running program without a restart.
void TFormOptions::ButtonOkClick()
{
    MainFrame& main = *MainFormFrame();
    TADOTable* options = ADOTableSysOptions;
    // A failed post leaves the window open with the edit.
    if (options->Active())
        options->CheckBrowseMode();
    // An auto task being edited is kept as well.
    if (DataMdl && DataMdl->ADOQueryAuto->Active())
        DataMdl->ADOQueryAuto->CheckBrowseMode();
    // Gives null for a closed or empty table and for a missing column; textOf and flagOf turn that
    // into an empty text or false.
    auto field = [options](const char* column) -> const TField* {
        return options->Active() && !options->IsEmpty() ? options->FindField(QString::fromLatin1(column)) : nullptr;
    };
    // The input-window, report and chart entries of the tree.
    if (g_treeDisplayOptionChanged) {
        SystemInfo.HideIRD = flagOf(field("HideIRD"));
        if (SystemInfo.HideIRD) {
            // The items are collected first, because deleting them during the walk would pull the
            // current item from under the iterator. An image index of 7 stays and 8 goes.
            QList<QTreeWidgetItem*> objects;
            for (QTreeWidgetItemIterator it(main.TreeTemplate); *it; ++it)
                if (TreeItemImageIndex(*it) > 7)
                    objects << *it;
            // The iterator lists a parent before its children, and deleting an item also deletes
            // its children. Going backwards removes the children first: with parent 0 and child 1,
            // the child goes and then the parent. Forwards, entry 1 would already be freed when
            // its turn came.
            for (int i = int(objects.size()) - 1; i >= 0; --i)
                delete objects.at(i);
        } else {
            QTreeWidgetItem* selected = main.TreeTemplate->currentItem();
            if (selected) {
                QTreeWidgetItem* parent = selected->parent();
                // The position is counted among the item's siblings, or among the top-level items
                // when it has no parent. The template table's filter is lifted only when the
                // selected item is the first of them.
                const int position = parent ? parent->indexOfChild(selected) : main.TreeTemplate->indexOfTopLevelItem(selected);
                if (position == 0 && DataMdl)
                    DataMdl->TableTemplate->setFiltered(false);
            }
            main.Tree->ReadTemplate();
        }
    }
    // The title.
    main.setWindowTitle(OptionsMainCaption(main.windowTitle(), textOf(field("SysName"))));
    // Reads the title back from the window, so the application and its main window carry the same
    // text.
    SetApplicationTitle(main.windowTitle());
    // The tree panel.
    if (const TField* treeHide = field("TreeHide"); treeHide && !treeHide->IsNull()) {
        if (treeHide->AsBoolean()) {
            // isHidden tells whether the panel itself was hidden, whatever its parents show. A
            // panel that is already hidden gets no second click.
            if (!main.Panel1->isHidden())
                main.Tree->SpeedButtonLeftVisibleClick();
            main.MenuLeftVisible->setVisible(false);
        } else {
            // Brings back the button and the menu entry with which the user can show the tree;
            // Panel1 itself is not shown here.
            main.SpeedButtonLeftVisible->setVisible(true);
            main.MenuLeftVisible->setVisible(true);
        }
    }
    // Design functions.
    SystemInfo.NoDesign = DBCheckBoxNoDesign->isChecked();
    // Called after NoDesign is set, so that it works with the new value.
    main.PowerOption();
    // Log switches, editing and the command panel's placement.
    for (int i = 0; i < LogCheckBoxes.size(); ++i)
        SystemInfo.*(kLogSwitches[i].flag) = LogCheckBoxes.at(i)->isChecked();
    SystemInfo.AutoEdit = DBCheckBoxAutoEdit->isChecked() ? 1 : 0;
    // A combo with no selection gives -1, which becomes 0, the first placement. This has to be set
    // before the command panel is created again below.
    SystemInfo.PPType = qMax(0, DBComboBoxPPType->currentIndex());
    // The command panel again, in its new place.
    if (main.CommandPanelExists()) {
        // The panel is freed and opened again instead of being moved; when none exists, none is
        // created.
        main.Panels->FreeCommandPanel();
        main.ToolButtonShowPanelClick();
    }
    // Keeps the discardAndRestoreSkin call in FormClose from undoing the confirmed settings. It is
    // set last, so after an exception further up Cancel still restores the skin.
    applied_ = true;
    accept();
}

void TFormOptions::ButtonCancelClick()
{
    discardAndRestoreSkin();
    reject();
}

// Called by Cancel and again by FormClose, so a window closed without either button drops its
// edits too. The two flags let it work only once, and not at all after OK. Only pending edits are
// dropped: auto tasks already posted through the navigator stay.
void TFormOptions::discardAndRestoreSkin()
{
    if (discarded_ || applied_)
        return;
    discarded_ = true;
    if (ADOTableSysOptions->Active())
        ADOTableSysOptions->Cancel();
    if (DataMdl && DataMdl->ADOQueryAuto->Active() &&
        (DataMdl->ADOQueryAuto->State() == dsEdit || DataMdl->ADOQueryAuto->State() == dsInsert))
        DataMdl->ADOQueryAuto->Cancel();
    // Read after Cancel(), so the field holds the stored skin and not the previewed one. With
    // "a.skn" stored and "b.skn" chosen, cancelling the edit returns the field to "a.skn", which
    // is then loaded. A null value switches the skin off.
    const TField* stored = ADOTableSysOptions->Active() && !ADOTableSysOptions->IsEmpty()
                               ? ADOTableSysOptions->FindField(QStringLiteral("SkinStyle"))
                               : nullptr;
    applySkin(textOf(stored));
}

void TFormOptions::FormClose()
{
    // Must come before the table is closed, because the stored skin name is read from it.
    discardAndRestoreSkin();
    ADOTableSysOptions->Close();
    if (FormOptions == this)
        FormOptions = nullptr;
}
