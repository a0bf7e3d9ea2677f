/*
 * Builds the modal dialog that edits the look of a designer's panel, in an ordinary and a start-up
 * variant. The designer's StartUp() decides which variant is used, and each variant registers
 * itself in its own global pointer while it exists. ShowFormParaSetup finds or creates the dialog,
 * fills it, centres it, runs it and deletes it. The editing itself is left to a
 * DesignPanelSettings object, which the constructor points at the designer's panel and background.
 */
#include "params/form_para_setup.h"

#include "core/frame_access.h"
#include "inputdesign/design_panel_settings.h"
#include "params/form_para_input_design.h"
#include "platform/dialogs/dialog_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormParaSetup* FormParaSetup = nullptr;
TFormStartParaSetup* FormStartParaSetup = nullptr;

TFormParaSetup::TFormParaSetup(TFormParaInputDesign* designer) : QDialog(designer), designer_(designer)
{
    // Runs for the start-up variant too, since that derives from this class; its own constructor
    // then takes the registration back.
    FormParaSetup = this;
    setObjectName(QStringLiteral("FormParaSetup"));
    setWindowTitle(QStringLiteral("面板属性"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* top = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("面板属性"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    top->addWidget(GroupBox1);
    Settings = new DesignPanelSettings(GroupBox1);
    Settings->Panel = designer->PanelInputDesign;
    Settings->Background = designer->InputBackGround;
    // Capturing the bare pointer works because the designer is this dialog's parent and so
    // outlives it.
    Settings->PanelResized = [designer] { designer->fitScrollContent(); };
    Settings->Caption = windowTitle();
    // These members are aliases of the widgets held by Settings, not second copies.
    CheckBoxPanelAutoSize = Settings->CheckBoxPanelAutoSize;
    MaskEditPanelWidth = Settings->MaskEditPanelWidth;
    MaskEditPanelHeight = Settings->MaskEditPanelHeight;
    ComboBoxBevelInner = Settings->ComboBoxBevelInner;
    ComboBoxBevelOuter = Settings->ComboBoxBevelOuter;
    MaskEditBevelWidth = Settings->MaskEditBevelWidth;
    ComboBoxBorderType = Settings->ComboBoxBorderType;
    MaskEditBorderWidth = Settings->MaskEditBorderWidth;
    ButtonFont = Settings->ButtonFont;
    ButtonPaneColor = Settings->ButtonPaneColor;
    ButtonInsBackPic = Settings->ButtonInsBackPic;

    auto* g = new QGridLayout(GroupBox1);
    auto caption = [this](const char* text) { return new QLabel(QString::fromUtf8(text), GroupBox1); };
    // r advances only with the last widget of a row: the check box takes row 0, width and height
    // share row 1, and the buttons end up in row 5 across all four columns.
    int r = 0;
    g->addWidget(CheckBoxPanelAutoSize, r++, 0, 1, 2);
    g->addWidget(caption("宽度："), r, 0), g->addWidget(MaskEditPanelWidth, r, 1);
    g->addWidget(caption("高度："), r, 2), g->addWidget(MaskEditPanelHeight, r++, 3);
    g->addWidget(caption("内斜面"), r, 0), g->addWidget(ComboBoxBevelInner, r, 1);
    g->addWidget(caption("外斜面"), r, 2), g->addWidget(ComboBoxBevelOuter, r++, 3);
    g->addWidget(caption("斜面宽度"), r, 0), g->addWidget(MaskEditBevelWidth, r++, 1);
    g->addWidget(caption("边  框"), r, 0), g->addWidget(ComboBoxBorderType, r, 1);
    g->addWidget(caption("边框宽度"), r, 2), g->addWidget(MaskEditBorderWidth, r++, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ButtonFont, ButtonPaneColor, ButtonInsBackPic})
        buttons->addWidget(b);
    g->addLayout(buttons, r, 0, 1, 4);

    OKBtn = new QPushButton(QStringLiteral("确定"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(OKBtn);
    top->addLayout(bottom);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

TFormParaSetup::~TFormParaSetup()
{
    // The comparison matters when a start-up dialog is destroyed: this destructor runs as well and
    // must leave another dialog's registration alone.
    if (FormParaSetup == this)
        FormParaSetup = nullptr;
}

void TFormParaSetup::FormShow()
{
    Settings->Fill();
}

TFormStartParaSetup::TFormStartParaSetup(TFormParaInputDesign* designer) : TFormParaSetup(designer)
{
    // Undoes the base constructor's registration, so that an ordinary designer never picks up the
    // start-up dialog.
    FormParaSetup = nullptr;
    FormStartParaSetup = this;
    setObjectName(QStringLiteral("FormStartParaSetup"));
}

TFormStartParaSetup::~TFormStartParaSetup()
{
    if (FormStartParaSetup == this)
        FormStartParaSetup = nullptr;
}

void ShowFormParaSetup(TFormParaInputDesign* designer)
{
    // Created once while it is open, released when it closes.
    TFormParaSetup* dialog = designer->StartUp() ? static_cast<TFormParaSetup*>(FormStartParaSetup) : FormParaSetup;
    if (!dialog)
        dialog = designer->StartUp() ? new TFormStartParaSetup(designer) : new TFormParaSetup(designer);
    // Filling comes before sizing, and sizing before centring, because the position depends on the
    // final size. For a 400 by 300 dialog and a main window centred at (800, 450), the top left
    // corner lands at (601, 301).
    dialog->FormShow();
    dialog->adjustSize();
    if (MainFormWidget())
        dialog->move(MainFormWidget()->geometry().center() - dialog->rect().center());
    Dialogs().showModal(*dialog);
    // The destructor resets the global, so the next call builds a new dialog.
    delete dialog;
}
