/*
 * Fills a dialog from one link and writes its contents back to the whole selection. The
 * constructor builds the widgets and lets ReadFrom load them from the first link; after that the
 * widgets hold the state being edited. Apply runs ApplyTo on the links, followed by UpdateEnds and
 * Changed, so a link reports its change after its values are in place. The font lives outside the
 * widgets, in font_, and is written back once ChangeFontClick has set fontChanged_. Several
 * controls are tied to enums or flag bits by index alone, so captions and constants must keep the
 * same order.
 */
#include "docs/link_properties.h"
#include "docs/graph_dialog_parts.h"

#include "platform/dialogs/dialog_service.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Row i of AllOptions stands for entry i here, so the order must match the captions given to
// OptionsList. Entries 0 to 2 are bits of Options, entries 3 to 7 bits of LinkOptions; the split
// at 3 is written out in ReadFrom and ApplyTo.
const QList<unsigned> kOptionBits{goLinkable,          goSelectable,        goShowCaption,
                                  gloFixedStartPoint,  gloFixedEndPoint,    gloFixedBreakPoints,
                                  gloFixedAnchorStartPoint, gloFixedAnchorEndPoint};
// The index is the id of the radio button in LineStyle: 0 "Solid", 1 "Dash", 2 "Dot".
const QList<TPenStyle> kLineStyles{psSolid, psDash, psDot};

// The range also limits what ReadFrom can show: QSpinBox clamps, so a pen width of 12 appears as
// 10 in LineSize and is written back as 10.
QSpinBox* spin(int low, int high, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setRange(low, high);
    return s;
}

// The item index is cast to and from TLinkBeginEndStyle, so the items must stand in the order of
// that enum.
QComboBox* markStyles(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->addItems({QStringLiteral("None"), QStringLiteral("Arrow"), QStringLiteral("Simple Arrow"),
                 QStringLiteral("Circle"), QStringLiteral("Diamond")});
    return c;
}

}  // namespace

// The links are kept as plain pointers and must outlive the dialog. The widgets get Qt parents,
// which delete them; the public members just point at them.
TLinkProperties::TLinkProperties(const QList<TGraphLink*>& links, QWidget* owner) : QDialog(owner), links_(links)
{
    setObjectName(QStringLiteral("LinkProperties"));
    setWindowTitle(QStringLiteral("Link Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QFormLayout;
    Caption = new QLineEdit(this);
    caption->addRow(QStringLiteral("Caption:"), Caption);
    layout->addLayout(caption);

    auto* row = new QHBoxLayout;
    auto* placement = new QGroupBox(QStringLiteral(" Caption Placement "), this);
    auto* pf = new QFormLayout(placement);
    TextPosition = spin(-1, 100, placement);
    TextSpacing = spin(-100, 100, placement);
    pf->addRow(QStringLiteral("Position:"), TextPosition);
    pf->addRow(QStringLiteral("Spacing:"), TextSpacing);
    row->addWidget(placement);
    auto* style = new QGroupBox(QStringLiteral(" Line Style "), this);
    auto* sl = new QVBoxLayout(style);
    LineStyle = new QButtonGroup(style);
    int id = 0;
    // The ids are given explicitly because QButtonGroup otherwise hands out negative ones, and
    // ApplyTo takes a negative checkedId() as "no style chosen".
    for (const char* s : {"Solid", "Dash", "Dot"}) {
        auto* r = new QRadioButton(QString::fromLatin1(s), style);
        LineStyle->addButton(r, id++);
        sl->addWidget(r);
    }
    row->addWidget(style);
    auto* size = new QGroupBox(QStringLiteral(" Line Size "), this);
    auto* zl = new QVBoxLayout(size);
    LineSize = spin(1, 10, size);
    zl->addWidget(LineSize);
    row->addWidget(size);
    layout->addLayout(row);

    auto* colors = new QGroupBox(QStringLiteral(" Colors "), this);
    auto* cf = new QFormLayout(colors);
    LineColor = new TColorBox(colors);
    StyleColor = new TColorBox(colors);
    cf->addRow(QStringLiteral("Line:"), LineColor);
    cf->addRow(QStringLiteral("Begin/End:"), StyleColor);
    layout->addWidget(colors);

    auto* marks = new QHBoxLayout;
    // One pass builds the begin group, the next the end group; the conditional on the left picks
    // the member that receives the new widget.
    for (bool begin : {true, false}) {
        auto* box = new QGroupBox(begin ? QStringLiteral(" Begin ") : QStringLiteral(" End "), this);
        auto* f = new QFormLayout(box);
        QComboBox* styleBox = markStyles(box);
        QSpinBox* sizeBox = spin(1, 10, box);
        f->addRow(QStringLiteral("Style:"), styleBox);
        f->addRow(QStringLiteral("Size:"), sizeBox);
        (begin ? BeginStyle : EndStyle) = styleBox;
        (begin ? BeginSize : EndSize) = sizeBox;
        marks->addWidget(box);
    }
    layout->addLayout(marks);

    auto* font = new QPushButton(QStringLiteral("Change Font..."), this);
    font->setObjectName(QStringLiteral("ButtonChangeFont"));
    connect(font, &QPushButton::clicked, this, &TLinkProperties::ChangeFontClick);
    layout->addWidget(font);
    layout->addWidget(new QLabel(QStringLiteral("Options:"), this));
    AllOptions = OptionsList({QStringLiteral("Linkable"), QStringLiteral("Selectable"), QStringLiteral("Show Caption"),
                              QStringLiteral("Fixed - Start Point"), QStringLiteral("Fixed - End Point"),
                              QStringLiteral("Fixed - Break Points"), QStringLiteral("Fixed Anchor - Start Point"),
                              QStringLiteral("Fixed Anchor - End Point")},
                             this);
    layout->addWidget(AllOptions);
    layout->addLayout(DialogButtons(*this, [this] { Apply(); }));
    // first() must not be called on an empty list; without links the widgets keep their initial
    // values.
    if (!links_.isEmpty())
        ReadFrom(*links_.first());
    PlaceAtRightEdge(*this);
}

void TLinkProperties::ReadFrom(const TGraphLink& link)
{
    Caption->setText(link.Text);
    TextPosition->setValue(link.TextPosition);
    TextSpacing->setValue(link.TextSpacing);
    // A style other than the three leaves no button checked.
    LineStyle->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is off during this
    // loop. Otherwise a second ReadFrom could leave the previous link's style checked.
    for (QAbstractButton* b : LineStyle->buttons())
        b->setChecked(false);
    LineStyle->setExclusive(true);
    // indexOf gives -1 for a style outside the list. A psDashDot pen therefore checks no button,
    // checkedId() stays -1, and ApplyTo leaves the pen style as it was.
    const int style = int(kLineStyles.indexOf(link.Pen.Style));
    if (style >= 0)
        LineStyle->button(style)->setChecked(true);
    LineSize->setValue(link.Pen.Width);
    LineColor->SetColor(link.Pen.Color);
    StyleColor->SetColor(link.Brush.Color);
    BeginStyle->setCurrentIndex(int(link.BeginStyle));
    BeginSize->setValue(link.BeginSize);
    EndStyle->setCurrentIndex(int(link.EndStyle));
    EndSize->setValue(link.EndSize);
    // The first three rows come from Options; the loop below reads the others from LinkOptions, a
    // separate mask.
    SetOptionChecks(AllOptions, kOptionBits.mid(0, 3), link.Options);
    for (int i = 3; i < kOptionBits.size(); ++i)
        AllOptions->item(i)->setCheckState((link.LinkOptions & kOptionBits[i]) ? Qt::Checked : Qt::Unchecked);
    font_ = link.Font;
}

// Writes the widget values to one link without notifying it; Apply does that afterwards.
void TLinkProperties::ApplyTo(TGraphLink& link) const
{
    link.Text = Caption->text();
    link.TextPosition = TextPosition->value();
    link.TextSpacing = TextSpacing->value();
    // With no button checked, each link keeps its own pen style, even when the styles in the
    // selection differ.
    if (LineStyle->checkedId() >= 0)
        link.Pen.Style = kLineStyles[LineStyle->checkedId()];
    link.Pen.Width = LineSize->value();
    link.Pen.Color = LineColor->Color();
    link.Brush.Color = StyleColor->Color();
    link.BeginStyle = TLinkBeginEndStyle(BeginStyle->currentIndex());
    link.BeginSize = BeginSize->value();
    link.EndStyle = TLinkBeginEndStyle(EndStyle->currentIndex());
    link.EndSize = EndSize->value();
    // Starting from the link's present mask keeps the bits that have no row in the list. A checked
    // row sets its bit, an unchecked row clears it.
    unsigned options = link.Options;
    for (int i = 0; i < 3; ++i)
        options = AllOptions->item(i)->checkState() == Qt::Checked ? options | kOptionBits[i] : options & ~kOptionBits[i];
    link.Options = options;
    unsigned linkOptions = link.LinkOptions;
    for (int i = 3; i < kOptionBits.size(); ++i)
        linkOptions = AllOptions->item(i)->checkState() == Qt::Checked ? linkOptions | kOptionBits[i]
                                                                      : linkOptions & ~kOptionBits[i];
    link.LinkOptions = linkOptions;
    // Without the flag, changing just a colour would also give the whole selection the first
    // link's font.
    if (fontChanged_)
        link.Font = font_;
}

void TLinkProperties::Apply()
{
    // UpdateEnds and Changed come after ApplyTo so that both work on the new values.
    WriteToEach<TGraphLink>(links_, [this](TGraphLink& l) {
        ApplyTo(l);
        l.UpdateEnds();
        l.Changed();
    });
}

void TLinkProperties::ChangeFontClick()
{
    // The flag is not reset by Apply, so later applies write the chosen font again.
    if (ChangeFont(font_))
        fontChanged_ = true;
}

// False does not mean that the links are unchanged: the "Apply" button writes them while the
// dialog is still open.
bool TLinkProperties::Execute(const QList<TGraphLink*>& links)
{
    TLinkProperties dialog(links);
    return Dialogs().showModal(dialog) == mrOk;
}
