/*
 * Moves text between the designer's selected object and one of two editors. FormShow decides by
 * the object's class which editor counts and keeps the answer in expression_; FormPaint shows that
 * editor and OKBtnClick writes back from it alone. The lists insert text at the cursor in between.
 * The selected object is not remembered but asked for again on OK, so the selection must not
 * change while the dialog is open.
 */
#include "reports/dlg_expression.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/modal_form.h"
#include "dataview/drop_down_combo.h"
#include "inputdesign/design_binding.h"
#include "inputdesign/design_surface.h"
#include "platform/components/persistent_types.h"
#include "reports/report_designer.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

// Set by the constructor and cleared by the destructor.
TDlgExpression* DlgExpression = nullptr;

const QStringList& ExpressionFunctionTemplates()
{
    // The sum and the number format in the forms the report evaluator reads
    // (it also accepts the older "SUM(x);" and "FORMATUNMERIC(f<n)").
    static const QStringList templates = {
        QStringLiteral("IF(<Exp>,<x>,<y>)"), QStringLiteral("STR(<x>)"),     QStringLiteral("UPPER(<x>)"),
        QStringLiteral("LOWER(<x>)"),        QStringLiteral("PRETTY(<x>)"),  QStringLiteral("TIME"),
        QStringLiteral("DATE"),              QStringLiteral("COPY(<x>,<St>,<Len>)"), QStringLiteral("SUM(<x>)"),
        QStringLiteral("COUNT"),             QStringLiteral("MAX(<x>)"),     QStringLiteral("MIN(<x>)"),
        QStringLiteral("AVERAGE(<x>)"),      QStringLiteral("TRUE"),         QStringLiteral("FALSE"),
        QStringLiteral("INT(<x>)"),          QStringLiteral("FRA(<x>)"),     QStringLiteral("SQRT(<x>)"),
        QStringLiteral("DIV(<x>,<y>)"),      QStringLiteral("TYPEOF(<Exp>)"), QStringLiteral("FORMATNUMERIC(<f>,<n>)"),
    };
    return templates;
}

const QStringList& ExpressionVariables()
{
    static const QStringList variables = {QStringLiteral("PAGENUMBER"),   QStringLiteral("COLUMNNUMBER"),
                                          QStringLiteral("REPORTTITLE"),  QStringLiteral("APPSTARTTIME"),
                                          QStringLiteral("APPSTARTDATE"), QStringLiteral("APPNAME")};
    return variables;
}

// An owner of another class leaves designer_ null; selected() then gives nullptr, and nothing is
// read or written.
TDlgExpression::TDlgExpression(QWidget* owner) : QDialog(owner), designer_(qobject_cast<TFormQRDesign*>(owner))
{
    DlgExpression = this;
    setObjectName(QStringLiteral("DlgExpression"));
    setWindowTitle(QStringLiteral("构建表达式"));
    resize(460, 300);
    auto* grid = new QGridLayout(this);
    EditExpression = new QPlainTextEdit(this);
    EditExpression->setObjectName(QStringLiteral("EditExpression"));
    EditExpression->setFixedHeight(60);
    MemoExpression = new QPlainTextEdit(this);
    MemoExpression->setObjectName(QStringLiteral("MemoExpression"));
    grid->addWidget(EditExpression, 0, 0, 1, 3);
    grid->addWidget(MemoExpression, 1, 0, 1, 3);
    // Takes the members by reference and fills them in. Label and list share a column, the label
    // in row 2 and the list in row 3.
    auto pick = [this, grid](QLabel*& label, DropDownComboBox*& list, const char* labelName, const char* listName,
                             const char* text, int column) {
        label = new QLabel(QString::fromUtf8(text), this);
        label->setObjectName(QLatin1String(labelName));
        list = new DropDownComboBox(this);
        list->setObjectName(QLatin1String(listName));
        grid->addWidget(label, 2, column);
        grid->addWidget(list, 3, column);
    };
    pick(Label1, ComboBoxDataField, "Label1", "ComboBoxDataField", "插入字段", 0);
    pick(Label2, ComboBoxFunction, "Label2", "ComboBoxFunction", "插入函数", 1);
    pick(Label3, ComboBoxValue, "Label3", "ComboBoxValue", "插入变量", 2);
    // Functions and variables are fixed and filled once; the fields are read again at each
    // drop-down.
    ComboBoxFunction->addItems(ExpressionFunctionTemplates());
    ComboBoxValue->addItems(ExpressionVariables());
    OKBtn = new QPushButton(QStringLiteral("确定"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    grid->addWidget(OKBtn, 4, 1);
    grid->addWidget(CancelBtn, 4, 2);
    // Entering any of the lists refills the fields.
    for (DropDownComboBox* list : {ComboBoxDataField, ComboBoxFunction, ComboBoxValue})
        list->OnDropDown = [this] { ComboBoxDataFieldEnter(); };
    // activated comes only from a user's choice, so the clearing and refilling in
    // ComboBoxDataFieldEnter inserts nothing into the editors.
    connect(ComboBoxDataField, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxDataFieldChange(); }); });
    connect(ComboBoxFunction, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxFunctionChange(); }); });
    connect(ComboBoxValue, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxValueChange(); }); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { GuardedCall([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TDlgExpression::~TDlgExpression()
{
    // The test keeps an older dialog from clearing the pointer of a newer one.
    if (DlgExpression == this)
        DlgExpression = nullptr;
}

TControl* TDlgExpression::selected() const
{
    return designer_ ? designer_->SelectedControl() : nullptr;
}

void TDlgExpression::FormShow()
{
    TControl* c = selected();
    // Without a selected object this is false, and the large editor shows up empty.
    expression_ = c && IsDesignClass(c, "TQRExpr");
    if (c && expression_)
        EditExpression->setPlainText(GetPropValue(c, QStringLiteral("Expression")).toString());
    else if (c)
        MemoExpression->setPlainText(GetPropValue(c, QStringLiteral("Lines.Strings")).toStringList().join(QLatin1Char('\n')));
    ComboBoxDataFieldEnter();
    FormPaint();
}

void TDlgExpression::FormPaint()
{
    EditExpression->setVisible(expression_);
    MemoExpression->setVisible(!expression_);
}

void TDlgExpression::ComboBoxDataFieldEnter()
{
    ComboBoxDataField->clear();
    ComboBoxDataField->addItems(DesignFieldNames(DataMdl ? DataMdl->Tabledoc : nullptr));
    // Filling an empty combo box makes its first item current. -1 leaves no field looking chosen
    // and gives the empty text that ComboBoxDataFieldChange ignores.
    ComboBoxDataField->setCurrentIndex(-1);
}

void TDlgExpression::insertAtCursor(QPlainTextEdit* memo, const QString& text)
{
    // textCursor() returns a copy, but inserting through it still edits the document. Selected
    // text is replaced.
    memo->textCursor().insertText(text);
}

void TDlgExpression::ComboBoxDataFieldChange()
{
    const QString name = ComboBoxDataField->currentText();
    if (name.isEmpty())
        return;
    // Both editors get the field, so there is no need to ask which one is visible; the hidden one
    // is not written back. The notations differ: a field Price becomes "{[Price]}" among the lines
    // and "[Price]" in an expression.
    insertAtCursor(MemoExpression, QStringLiteral("{[") + name + QStringLiteral("]}"));
    insertAtCursor(EditExpression, QLatin1Char('[') + name + QLatin1Char(']'));
}

void TDlgExpression::ComboBoxFunctionChange()
{
    const QString text = ComboBoxFunction->currentText();
    insertAtCursor(MemoExpression, text);
    insertAtCursor(EditExpression, text);
}

void TDlgExpression::ComboBoxValueChange()
{
    insertAtCursor(MemoExpression, ComboBoxValue->currentText());
}

void TDlgExpression::OKBtnClick()
{
    // With nothing selected the dialog still closes as accepted, but writes nothing. Splitting at
    // line feeds undoes the join in FormShow: two lines come back as two entries, and an empty
    // editor gives one empty line.
    if (TControl* c = selected()) {
        if (expression_)
            SetPropValue(c, QStringLiteral("Expression"), EditExpression->toPlainText());
        else
            SetPropValue(c, QStringLiteral("Lines.Strings"), MemoExpression->toPlainText().split(QLatin1Char('\n')));
    }
    accept();
}

void ShowDlgExpression(TFormQRDesign* designer)
{
    ShowReleasedModal(DlgExpression, designer);
}

bool TDlgExpression::event(QEvent* e)
{
    // Qt sends this each time the window becomes active, so the keyboard layout is set again after
    // switching back from another window.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TDlgExpression::FormActivate()
{
    if (MainFormWidget())
        SetKeyboardLayout();
}
