/*
 * Edits the properties that links and nodes have in common, working on their TGraphObject part.
 * The constructor shows the first object's values, and Apply writes the widget contents to the
 * whole selection. The font is kept aside in font_ and written once the user has changed it.
 */
#include "docs/object_properties.h"
#include "docs/graph_dialog_parts.h"

#include "platform/dialogs/dialog_service.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// Same order as the captions in AllOptions: row i shows bit i of this list.
const QList<unsigned> kOptionBits{goLinkable, goSelectable, goShowCaption};
}

TObjectProperties::TObjectProperties(const QList<TGraphObject*>& objects, QWidget* owner)
    : QDialog(owner), objects_(objects)
{
    setObjectName(QStringLiteral("ObjectProperties"));
    setWindowTitle(QStringLiteral("Object Properties"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Caption:"), this));
    Caption = new QPlainTextEdit(this);
    Caption->setMaximumHeight(70);
    layout->addWidget(Caption);
    auto* colors = new QGroupBox(QStringLiteral(" Colors "), this);
    auto* cf = new QFormLayout(colors);
    FillColor = new TColorBox(colors);
    LineColor = new TColorBox(colors);
    cf->addRow(QStringLiteral("Fill:"), FillColor);
    cf->addRow(QStringLiteral("Line:"), LineColor);
    layout->addWidget(colors);
    auto* font = new QPushButton(QStringLiteral("Change Font..."), this);
    font->setObjectName(QStringLiteral("ButtonChangeFont"));
    connect(font, &QPushButton::clicked, this, &TObjectProperties::ChangeFontClick);
    layout->addWidget(font);
    layout->addWidget(new QLabel(QStringLiteral("Options:"), this));
    AllOptions =
        OptionsList({QStringLiteral("Linkable"), QStringLiteral("Selectable"), QStringLiteral("Show Caption")}, this);
    layout->addWidget(AllOptions);
    layout->addLayout(DialogButtons(*this, [this] { Apply(); }));
    // An empty selection leaves the widgets at their initial values, as first() needs an element.
    if (!objects_.isEmpty()) {
        const TGraphObject* first = objects_.first();
        Caption->setPlainText(first->Text);
        FillColor->SetColor(first->Brush.Color);
        LineColor->SetColor(first->Pen.Color);
        SetOptionChecks(AllOptions, kOptionBits, first->Options);
        font_ = first->Font;
    }
    PlaceAtRightEdge(*this);
}

void TObjectProperties::Apply()
{
    WriteToEach<TGraphObject>(objects_, [this](TGraphObject& o) {
        o.Text = Caption->toPlainText();
        o.Brush.Color = FillColor->Color();
        o.Pen.Color = LineColor->Color();
        // The object's present Options go in as the third argument, so the result is worked out
        // per object and not from the first one's mask.
        o.Options = OptionChecks(AllOptions, kOptionBits, o.Options);
        // Guards the differing fonts of a mixed selection: font_ starts as the first object's
        // font.
        if (fontChanged_)
            o.Font = font_;
        // Called last, when the object holds its new values.
        o.Changed();
    });
}

void TObjectProperties::ChangeFontClick()
{
    // Stays set after Apply, so the chosen font is written again by later applies.
    if (ChangeFont(font_))
        fontChanged_ = true;
}

// The result tells how the dialog closed, not whether objects were changed; "Apply" may have
// written them before a cancel.
bool TObjectProperties::Execute(const QList<TGraphObject*>& objects)
{
    TObjectProperties dialog(objects);
    return Dialogs().showModal(dialog) == mrOk;
}
