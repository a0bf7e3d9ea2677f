/*
 * Loads the first selected node into a dialog and writes the edited values to the whole selection.
 * Caption, placement, colours, styles and options live in the widgets; the font, the background
 * choice and the margins are collected in private fields by the button handlers and reach the
 * nodes in Apply. The font is written after a font change, the picture after a new choice, and the
 * shape when a button is checked. After each Apply the background choice falls back to Keep.
 */
#include "docs/node_properties.h"
#include "docs/graph_dialog_parts.h"
#include "docs/margin_dialog.h"

#include "platform/dialogs/dialog_service.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Options and NodeOptions are separate masks shown in one list: entry i here is row i of
// AllOptions, entry i of kNodeBits is row i + 3. The loops over 3 depend on both lists having
// three entries.
const QList<unsigned> kObjectBits{goLinkable, goSelectable, goShowCaption};
const QList<unsigned> kNodeBits{gnoMovable, gnoResizable, gnoShowBackground};
// Indexed by the item of HorzAlign, so the order must match "Left", "Center", "Right".
const QList<TAlignment> kAlignments{taLeftJustify, taCenter, taRightJustify};

}  // namespace

// The dialog keeps the node pointers without owning them; they must stay valid while it is open.
TNodeProperties::TNodeProperties(const QList<TGraphNode*>& nodes, QWidget* owner) : QDialog(owner), nodes_(nodes)
{
    setObjectName(QStringLiteral("NodeProperties"));
    setWindowTitle(QStringLiteral("Node Properties"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Caption:"), this));
    Caption = new QPlainTextEdit(this);
    Caption->setMaximumHeight(70);
    layout->addWidget(Caption);

    auto* row = new QHBoxLayout;
    auto* shape = new QGroupBox(QStringLiteral(" Shape "), this);
    auto* sl = new QVBoxLayout(shape);
    Shape = new QButtonGroup(shape);
    const QStringList classes = RegisteredNodeClasses();
    // The button id is the position in RegisteredNodeClasses(). Apply calls that function again
    // and looks the class up by id, so the order must not change while the dialog is open.
    for (int i = 0; i < classes.size(); ++i) {
        auto* r = new QRadioButton(NodeClassDisplayName(classes[i]), shape);
        Shape->addButton(r, i);
        sl->addWidget(r);
    }
    row->addWidget(shape);
    auto* right = new QVBoxLayout;
    auto* placement = new QGroupBox(QStringLiteral(" Caption Placement "), this);
    auto* pf = new QFormLayout(placement);
    HorzAlign = new QComboBox(placement);
    HorzAlign->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    VertAlign = new QComboBox(placement);
    // The index is cast to TTextLayout, so these items must follow the order of the enum.
    VertAlign->addItems({QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")});
    Margin = new QSpinBox(placement);
    Margin->setRange(0, 100);
    pf->addRow(QStringLiteral("Horiz.:"), HorzAlign);
    pf->addRow(QStringLiteral("Vert.:"), VertAlign);
    pf->addRow(QStringLiteral("Margin:"), Margin);
    right->addWidget(placement);
    auto* colors = new QGroupBox(QStringLiteral(" Colors "), this);
    auto* cf = new QFormLayout(colors);
    BodyColor = new TColorBox(colors);
    BorderColor = new TColorBox(colors);
    cf->addRow(QStringLiteral("Body:"), BodyColor);
    cf->addRow(QStringLiteral("Border:"), BorderColor);
    right->addWidget(colors);
    auto* styles = new QGroupBox(QStringLiteral(" Style "), this);
    auto* stf = new QFormLayout(styles);
    FillStyle = new QComboBox(styles);
    // The index is cast to TBrushStyle; inserting or moving an item would change which style gets
    // written.
    FillStyle->addItems({QStringLiteral("Solid"), QStringLiteral("Clear"), QStringLiteral("Horizontal"),
                         QStringLiteral("Vertical"), QStringLiteral("Diagonal Forwad"),
                         QStringLiteral("Diagonal Backward"), QStringLiteral("Cross"), QStringLiteral("Cross Diagonal")});
    BorderStyle = new QComboBox(styles);
    // These items follow TPenStyle in the same way.
    BorderStyle->addItems({QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                           QStringLiteral("Dash Dot"), QStringLiteral("Dash Dot Dot"), QStringLiteral("Clear"),
                           QStringLiteral("Inside Frame")});
    stf->addRow(QStringLiteral("Fill:"), FillStyle);
    stf->addRow(QStringLiteral("Border:"), BorderStyle);
    right->addWidget(styles);
    row->addLayout(right);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* caption, const char* name, void (TNodeProperties::*handler)()) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
    };
    button("Change Font...", "ButtonChangeFont", &TNodeProperties::ChangeFontClick);
    auto* background = new QGroupBox(QStringLiteral(" Background "), this);
    auto* bl = new QHBoxLayout(background);
    // The three tuples must have one common type for the braced list to work in a range-for; the
    // captions and names decay to const char* and the handlers share one signature.
    for (auto [caption, name, handler] :
         {std::tuple{"Change...", "ButtonBackgroundChange", &TNodeProperties::BackgroundChangeClick},
          std::tuple{"Clear", "ButtonBackgroundClear", &TNodeProperties::BackgroundClearClick},
          std::tuple{"Margins...", "ButtonBackgroundMargins", &TNodeProperties::BackgroundMarginsClick}}) {
        auto* b = new QPushButton(QString::fromLatin1(caption), background);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, handler);
        bl->addWidget(b);
    }
    buttons->addWidget(background);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("Options:"), this));
    AllOptions = OptionsList({QStringLiteral("Linkable"), QStringLiteral("Selectable"), QStringLiteral("Show Caption"),
                              QStringLiteral("Movable"), QStringLiteral("Resizable"), QStringLiteral("Show Background")},
                             this);
    layout->addWidget(AllOptions);
    layout->addLayout(DialogButtons(*this, [this] { Apply(); }));

    if (!nodes_.isEmpty()) {
        const TGraphNode* n = nodes_.first();
        Caption->setPlainText(n->Text);
        // The shape is shown only for one node.
        Shape->setExclusive(false);
        for (QAbstractButton* b : Shape->buttons())
            b->setChecked(false);
        Shape->setExclusive(true);
        // With several nodes no shape is checked, so Apply leaves their classes alone until the
        // user picks one. A class missing from the registered list gives index -1, for which
        // button() returns null.
        if (nodes_.size() == 1)
            if (QAbstractButton* b = Shape->button(int(classes.indexOf(n->NodeClass))))
                b->setChecked(true);
        // An alignment outside the list gives -1, which leaves the box without a selection; Apply
        // then falls back to taCenter.
        HorzAlign->setCurrentIndex(int(kAlignments.indexOf(n->Alignment)));
        VertAlign->setCurrentIndex(int(n->Layout));
        Margin->setValue(n->Margin);
        BodyColor->SetColor(n->Brush.Color);
        BorderColor->SetColor(n->Pen.Color);
        FillStyle->setCurrentIndex(int(n->Brush.Style));
        BorderStyle->setCurrentIndex(int(n->Pen.Style));
        // Packs both masks into one with a bit per row. A node that is selectable and resizable
        // sets row 1 (2) and row 4 (16), so options becomes 18, matching the list 1, 2, 4, 8, 16,
        // 32 passed to SetOptionChecks.
        unsigned options = 0;
        for (int i = 0; i < 3; ++i)
            if (n->Options & kObjectBits[i])
                options |= 1u << i;
        for (int i = 0; i < 3; ++i)
            if (n->NodeOptions & kNodeBits[i])
                options |= 1u << (i + 3);
        SetOptionChecks(AllOptions, {1, 2, 4, 8, 16, 32}, options);
        // Starting values for the font and margin dialogs, which edit these copies and not the
        // node.
        font_ = n->Font;
        margins_ = n->BackgroundMargins;
    }
    PlaceAtRightEdge(*this);
}

void TNodeProperties::Apply()
{
    // Looked up once for the whole selection; an empty name means that no class change is wanted.
    const QString shape = Shape->checkedId() >= 0 ? RegisteredNodeClasses().value(Shape->checkedId()) : QString();
    WriteToEach<TGraphNode>(nodes_, [&](TGraphNode& node) {
        TGraphNode* n = &node;
        n->Text = Caption->toPlainText();
        n->Alignment = kAlignments.value(HorzAlign->currentIndex(), taCenter);
        // currentIndex() is -1 when nothing is selected; max turns that into the first enum value
        // instead of casting -1. The two style boxes below do the same.
        n->Layout = TTextLayout(std::max(VertAlign->currentIndex(), 0));
        n->Margin = Margin->value();
        n->Brush.Color = BodyColor->Color();
        n->Pen.Color = BorderColor->Color();
        n->Brush.Style = TBrushStyle(std::max(FillStyle->currentIndex(), 0));
        n->Pen.Style = TPenStyle(std::max(BorderStyle->currentIndex(), 0));
        // Nodes keep their own fonts unless a font was chosen in this dialog.
        if (fontChanged_)
            n->Font = font_;
        // In the Keep state neither branch runs and each node retains its own picture.
        if (background_ == Background::Load)
            n->Background = picture_;
        else if (background_ == Background::Clear)
            n->Background.clear();
        // The margins have no changed flag: margins_ starts as the first node's margins and goes
        // to every node written.
        n->BackgroundMargins = margins_;
        // One pass handles row i for Options and row i + 3 for NodeOptions. Bits without a row are
        // carried over unchanged.
        for (int i = 0; i < 3; ++i) {
            const bool on = AllOptions->item(i)->checkState() == Qt::Checked;
            n->Options = on ? n->Options | kObjectBits[i] : n->Options & ~kObjectBits[i];
            const bool nodeOn = AllOptions->item(i + 3)->checkState() == Qt::Checked;
            n->NodeOptions = nodeOn ? n->NodeOptions | kNodeBits[i] : n->NodeOptions & ~kNodeBits[i];
        }
        n->Changed();
        // The class changes last, when the node already holds the new caption, colours and
        // options. A node without an owner keeps its class.
        if (!shape.isEmpty() && n->Owner())
            n->Owner()->ChangeNodeClass(n, shape);
    });
    // The background choice is used once.
    background_ = Background::Keep;
    // The bytes belong to the choice just used; a second Apply finds Keep and does not assign a
    // picture again.
    picture_.clear();
}

void TNodeProperties::ChangeFontClick()
{
    // Cancelling leaves the flag as it was, so an earlier font choice still counts.
    if (ChangeFont(font_))
        fontChanged_ = true;
}

// Only records the choice; the nodes get the picture in Apply. Cancelling, or picking a file that
// cannot be used, leaves the previous choice in force.
void TNodeProperties::BackgroundChangeClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Select Background");
    request.filter = QStringLiteral("图片文件 (*.bmp;*.png;*.jpg;*.jpeg;*.gif)|*.bmp;*.png;*.jpg;*.jpeg;*.gif|"
                                    "All Files (*.*)|*.*");
    if (!Dialogs().openFile(request))
        return;
    QFile f(request.fileName);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    // A file that could not be opened leaves bytes empty, so this test covers both read and decode
    // failures. The image is decoded just as a check; what is stored is the file's own bytes.
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        ShowError(QStringLiteral("文件 %1 不是可以读取的图片。").arg(request.fileName), QStringLiteral("Node Properties"));
        return;
    }
    picture_ = bytes;
    background_ = Background::Load;
}

void TNodeProperties::BackgroundClearClick()
{
    // Replaces a picture chosen earlier but not yet applied: Load followed by Clear ends as Clear.
    picture_.clear();
    background_ = Background::Clear;
}

// Edits margins_ in place. Cancel leaves it alone, and the nodes change at the next Apply.
void TNodeProperties::BackgroundMarginsClick() { TMarginDialog::Execute(margins_); }

bool TNodeProperties::Execute(const QList<TGraphNode*>& nodes)
{
    // Nodes may have been written through "Apply" even when this returns false.
    TNodeProperties dialog(nodes);
    return Dialogs().showModal(dialog) == mrOk;
}
