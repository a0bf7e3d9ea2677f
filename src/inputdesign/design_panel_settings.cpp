/*
 * Creates the editors for a design panel's size, bevels, border, colour, font and background, and
 * carries values both ways between them and the panel's properties, which are reached by name.
 * Fill goes from panel to editors and reads Panel straight away, so Panel has to be set first.
 * User edits go the other way: a signal passes a guard that checks filling_ and Panel, then a
 * handler writes the property at once. Size changes made by the handlers end in the PanelResized
 * callback, when one is set. The picture functions at the end work on a control with a Picture
 * sub-object and need no instance of the class.
 */
#include "inputdesign/design_panel_settings.h"

#include "platform/exception_path.h"
#include "inputdesign/design_surface.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/dialogs/dialog_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

// The order of the items matters: the handlers store the chosen index as the property's value and
// Fill selects by it, so inserting or reordering an entry changes what is written to the panel.
QComboBox* list(QWidget* parent, const char* name, std::initializer_list<const char*> items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (const char* i : items)
        c->addItem(QString::fromUtf8(i));
    return c;
}

QLineEdit* numberEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog a push button is auto-default unless told otherwise, and Enter pressed in a
    // number edit would then click it instead of just applying the number.
    b->setAutoDefault(false);
    return b;
}

// Enumerations are read as their ordinal. A value that QVariant cannot turn into a number reads as
// 0.
int intProp(const TPersistent* o, const char* name)
{
    return GetPropValue(o, QLatin1String(name)).toInt();
}

void setProp(TPersistent* o, const char* name, const QVariant& v)
{
    SetPropValue(o, QLatin1String(name), v);
}

}  // namespace

DesignPanelSettings::DesignPanelSettings(QWidget* parent) : QObject(parent)
{
    CheckBoxPanelAutoSize = new QCheckBox(QStringLiteral("自动大小"), parent);
    CheckBoxPanelAutoSize->setObjectName(QStringLiteral("CheckBoxPanelAutoSize"));
    MaskEditPanelWidth = numberEdit(parent, "MaskEditPanelWidth");
    MaskEditPanelHeight = numberEdit(parent, "MaskEditPanelHeight");
    ComboBoxBevelInner = list(parent, "ComboBoxBevelInner", {"无", "下陷", "凸起", "空白"});
    ComboBoxBevelOuter = list(parent, "ComboBoxBevelOuter", {"无", "下陷", "凸起", "空白"});
    MaskEditBevelWidth = numberEdit(parent, "MaskEditBevelWidth");
    ComboBoxBorderType = list(parent, "ComboBoxBorderType", {"无", "单框"});
    MaskEditBorderWidth = numberEdit(parent, "MaskEditBorderWidth");
    ButtonFont = button(parent, "ButtonFont", "字体");
    ButtonPaneColor = button(parent, "ButtonPaneColor", "面板颜色");
    ButtonInsBackPic = button(parent, "ButtonInsBackPic", "背景");

    // Each handler runs guarded, so a conversion error is shown and the panel keeps its value.
    auto on = [this](void (DesignPanelSettings::*handler)()) {
        // The guard looks at filling_ and Panel when the signal arrives, not when it is connected,
        // so the constructor can run before Panel is set and Panel may be exchanged later.
        return [this, handler] {
            if (!filling_ && Panel)
                GuardedCall([&] { (this->*handler)(); });
        };
    };
    connect(CheckBoxPanelAutoSize, &QCheckBox::clicked, this, on(&DesignPanelSettings::CheckBoxPanelAutoSizeClick));
    connect(ButtonFont, &QPushButton::clicked, this, on(&DesignPanelSettings::ButtonFontClick));
    connect(ButtonPaneColor, &QPushButton::clicked, this, on(&DesignPanelSettings::ButtonPaneColorClick));
    connect(ButtonInsBackPic, &QPushButton::clicked, this, on(&DesignPanelSettings::ButtonInsBackPicClick));
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so showing a
    // value in Fill does not write it back.
    connect(ComboBoxBevelInner, &QComboBox::activated, this, on(&DesignPanelSettings::ComboBoxBevelInnerChange));
    connect(ComboBoxBevelOuter, &QComboBox::activated, this, on(&DesignPanelSettings::ComboBoxBevelOuterChange));
    connect(ComboBoxBorderType, &QComboBox::activated, this, on(&DesignPanelSettings::ComboBoxBorderTypeChange));
    // Leaving a number edit applies it; Enter does the same.
    for (QLineEdit* e : {MaskEditPanelWidth, MaskEditPanelHeight, MaskEditBevelWidth, MaskEditBorderWidth})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!filling_ && Panel)
                GuardedCall([&] { NumberEditExit(e); });
        });
}

void DesignPanelSettings::Fill()
{
    // Blocks the handlers while the editors are loaded. Disabling a size edit that has the focus
    // can make it emit editingFinished, which would otherwise apply a half-loaded value.
    filling_ = true;
    CheckBoxPanelAutoSize->setChecked(GetPropValue(Panel, QStringLiteral("AutoSize")).toBool());
    // Width and height can be typed only while auto size is off; CheckBoxPanelAutoSizeClick keeps
    // the same rule when the box is clicked.
    MaskEditPanelWidth->setEnabled(!CheckBoxPanelAutoSize->isChecked());
    MaskEditPanelHeight->setEnabled(!CheckBoxPanelAutoSize->isChecked());
    MaskEditPanelWidth->setText(QString::number(Panel->Width()));
    MaskEditPanelHeight->setText(QString::number(Panel->Height()));
    ComboBoxBevelInner->setCurrentIndex(intProp(Panel, "BevelInner"));
    ComboBoxBevelOuter->setCurrentIndex(intProp(Panel, "BevelOuter"));
    ComboBoxBorderType->setCurrentIndex(intProp(Panel, "BorderStyle"));
    MaskEditBevelWidth->setText(QString::number(intProp(Panel, "BevelWidth")));
    MaskEditBorderWidth->setText(QString::number(intProp(Panel, "BorderWidth")));
    for (QLineEdit* e : {MaskEditPanelWidth, MaskEditPanelHeight, MaskEditBevelWidth, MaskEditBorderWidth})
        e->setModified(false);
    filling_ = false;
}

void DesignPanelSettings::NumberEditExit(QLineEdit* edit)
{
    // Passing through an edit without typing writes nothing. It also absorbs the second
    // editingFinished that follows when Enter has applied the value and the edit then loses the
    // focus.
    if (!edit->isModified())
        return;
    const int v = DesignStrictInt(edit->text());  // a text that is no integer leaves the panel as it was
    // Cleared after the conversion on purpose: if DesignStrictInt throws, the edit still counts as
    // modified and the text is tried again the next time the edit is left.
    edit->setModified(false);
    if (edit == MaskEditPanelWidth || edit == MaskEditPanelHeight) {
        const bool width = edit == MaskEditPanelWidth;
        // The dimension that was not edited comes from the panel, not from the other edit's text.
        // Typing 300 as the width of a 200 by 100 panel gives 300 by 100.
        Panel->SetBounds(Panel->Left(), Panel->Top(), width ? v : Panel->Width(), width ? Panel->Height() : v);
        if (PanelResized)
            PanelResized();
    } else if (edit == MaskEditBevelWidth) {
        setProp(Panel, "BevelWidth", v);
    } else if (edit == MaskEditBorderWidth) {
        setProp(Panel, "BorderWidth", v);
    }
}

// Turning auto size on measures the controls on the panel and shrinks or grows it to them; turning
// it off keeps the present size and opens the size edits again.
void DesignPanelSettings::CheckBoxPanelAutoSizeClick()
{
    const bool on = CheckBoxPanelAutoSize->isChecked();
    setProp(Panel, "AutoSize", on);
    MaskEditPanelWidth->setEnabled(!on);
    MaskEditPanelHeight->setEnabled(!on);
    if (on) {
        // A background picture aligned to the whole panel would hold it at
        // its size: it leaves the layout while the panel fits the controls
        // placed on it, and fills the panel again after.
        const QVariant align = Background ? GetPropValue(Background, QStringLiteral("Align")) : QVariant();
        // Without a background, align is an empty QVariant, which converts to 0, so the Background
        // calls below are skipped.
        const bool aligned = align.toInt() != 0;
        if (aligned) {
            setProp(Background, "Align", QStringLiteral("alNone"));
            Background->SetBounds(Background->Left(), Background->Top(), 2, 2);
        }
        // The far edges start at 0, so a panel with no control that counts shrinks to the frame
        // alone.
        int right = 0, bottom = 0;
        for (int i = 0; i < Panel->ControlCount(); ++i) {
            TControl* c = Panel->Controls(i);
            // Aligned controls take their size from the panel, so measuring them would keep the
            // panel at its old size. Invisible controls and the background do not count either.
            if (c == Background || !c->Visible() || GetPropValue(c, QStringLiteral("Align")).toInt() != 0)
                continue;
            right = std::max(right, c->Left() + c->Width());
            bottom = std::max(bottom, c->Top() + c->Height());
        }
        // The bevel width counts once for each bevel that is not 0. With a border width of 2, a
        // bevel width of 1 and both bevels set, the frame is 2 + 1 * 2 = 4, and controls reaching
        // to 120 give a panel width of 124.
        const int frame = intProp(Panel, "BorderWidth") +
                          intProp(Panel, "BevelWidth") * ((intProp(Panel, "BevelInner") ? 1 : 0) + (intProp(Panel, "BevelOuter") ? 1 : 0));
        Panel->SetBounds(Panel->Left(), Panel->Top(), right + frame, bottom + frame);
        // The alignment goes back after the panel has its new size and before PanelResized runs,
        // so the callback meets the background in its final alignment.
        if (aligned)
            SetPropValue(Background, QStringLiteral("Align"), align);
        if (PanelResized)
            PanelResized();
    }
    // Read back from the panel last, so the edits show the size it really has after alignment and
    // the callback, also when auto size was just turned off.
    MaskEditPanelWidth->setText(QString::number(Panel->Width()));
    MaskEditPanelHeight->setText(QString::number(Panel->Height()));
}

void DesignPanelSettings::ComboBoxBevelInnerChange()
{
    setProp(Panel, "BevelInner", ComboBoxBevelInner->currentIndex());
}

void DesignPanelSettings::ComboBoxBevelOuterChange()
{
    setProp(Panel, "BevelOuter", ComboBoxBevelOuter->currentIndex());
}

void DesignPanelSettings::ComboBoxBorderTypeChange()
{
    setProp(Panel, "BorderStyle", ComboBoxBorderType->currentIndex());
}

void DesignPanelSettings::ButtonPaneColorClick()
{
    // The dialog's value is applied: cancelling applies the unchanged colour.
    QColor color = ColorToQColor(intProp(Panel, "Color"));
    Dialogs().chooseColor(color);
    setProp(Panel, "Color", DesignColorOf(color));
}

void DesignPanelSettings::ButtonFontClick()
{
    // The sub-object belongs to the panel and is edited in place, so nothing has to be assigned
    // back to the panel.
    auto* font = SubObject<TPersistent>(Panel, QStringLiteral("Font"));
    if (!font)
        return;
    QFont f = DesignFontToQFont(font);
    Dialogs().chooseFont(f);
    SetDesignFontFromQFont(font, f);
}

void DesignPanelSettings::ButtonInsBackPicClick()
{
    if (!Background)
        return;
    // This may load a new picture, clear the old one or leave it after a failed load. The test
    // below therefore looks at the picture that is there now, and a cleared one leaves the bounds
    // alone.
    LoadDesignPicture(Background, Caption);
    // A background that is not aligned to the panel and sizes itself keeps
    // the picture's own size in its corner.
    auto* picture = SubObject<TPicture>(Background, QStringLiteral("Picture"));
    if (picture && !picture->IsEmpty() && intProp(Background, "Align") == 0 &&
        GetPropValue(Background, QStringLiteral("AutoSize")).toBool() && picture->Width() > 0 && picture->Height() > 0)
        Background->SetBounds(Background->Left(), Background->Top(), picture->Width(), picture->Height());
}

QString AskDesignPictureFile()
{
    FileDialogRequest r;
    r.title = QStringLiteral("打开图像");
    r.filter = QStringLiteral("图像文件|*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.tiff;*.ico;*.wmf;*.emf|所有文件|*.*");
    if (!Dialogs().openFile(r))
        return {};
    // An accepted dialog gives the chosen name. LoadDesignPicture takes an empty name as the
    // request to remove the picture.
    return r.fileName;
}

bool LoadDesignPictureFile(const QString& file, TPicture* picture)
{
    QFile f(file);
    if (!picture || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // The bytes are decoded into a separate picture first and assigned only on success; loading
    // straight into the target could lose its picture when the data is bad. An empty file counts
    // as a failure.
    TPicture probe(picture->ClassInfo());
    if (bytes.isEmpty() || !probe.LoadFromBytes(bytes))
        return false;
    picture->Assign(&probe);
    return true;
}

void LoadDesignPicture(TControl* image, const QString& caption)
{
    auto* picture = SubObject<TPicture>(image, QStringLiteral("Picture"));
    if (!picture)
        return;
    const QString file = AskDesignPictureFile();
    if (file.isEmpty()) {
        picture->Clear();
        // The picture was altered through its own object, so the control is told by name that the
        // property changed. The load path below does the same, and a failed load sends no notice
        // because nothing changed.
        image->changed(QStringLiteral("Picture"));
        return;
    }
    // A file that is no picture keeps the picture there was.
    if (!LoadDesignPictureFile(file, picture)) {
        MessageBox(QStringLiteral("不能读取图形文件 %1").arg(QDir::toNativeSeparators(file)), caption,
                   MB_OK | MB_ICONERROR);
        return;
    }
    image->changed(QStringLiteral("Picture"));
}
