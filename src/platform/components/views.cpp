#include "platform/components/views.h"

#include "platform/components/font_convert.h"
#include "platform/components/page_control_view.h"

#include "platform/components/persistent_types.h"
#include "platform/components/strict_date_edit.h"

#include <QCheckBox>
#include <algorithm>
#include <limits>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFocusEvent>
#include <QDialog>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMultiHash>
#include <QSet>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QCoreApplication>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Up to this many new views are made in a shown view with its repainting on.
constexpr long kViewsMadeOneByOne = 8;

// Every control's views (a control may be shown in several windows), so that
// finding a control's view in a window does not walk the whole window.
QMultiHash<const TControl*, QWidget*>& viewsOfControls()
{
    static QMultiHash<const TControl*, QWidget*> views;
    return views;
}

class Binder;

// The binder of each view, so that finding a view's control or binder neither
// walks the view's children nor searches its properties by name.
QHash<const QWidget*, Binder*>& bindersOfViews()
{
    static QHash<const QWidget*, Binder*> binders;
    return binders;
}

QHash<QString, TRunViewFactory>& runFactories()
{
    static QHash<QString, TRunViewFactory> f;
    return f;
}

bool is(const TControl* c, const char* cls)
{
    return c->InheritsFrom(QLatin1String(cls));
}

int intOf(const TPersistent* o, const char* name, int fallback = 0)
{
    const TPropInfo* p = o->FindProp(QLatin1String(name));
    return p ? o->slotValue(p->Index).toInt() : fallback;
}

QString textOf(const TPersistent* o, const char* name)
{
    const TPropInfo* p = o->FindProp(QLatin1String(name));
    return p ? o->slotValue(p->Index).toString() : QString();
}

// The controls whose bevel lies around their content like a window frame
// (edits, memos, combo boxes), and the panels that paint theirs inside.
bool hasWindowBevel(const TControl* c)
{
    return c && c->FindProp(QStringLiteral("BevelKind"));
}

bool hasPanelBevel(const TControl* c)
{
    return c && !hasWindowBevel(c) && is(c, "TPanel") && c->FindProp(QStringLiteral("BevelOuter"));
}

// The margins a scroll area keeps around its viewport are set by the area
// itself only; memos keep their text inside their bevel through them.
struct ViewportMargins : QAbstractScrollArea {
    using Setter = void (QAbstractScrollArea::*)(const QMargins&);
    static Setter setter() { return &ViewportMargins::setViewportMargins; }
};

// Draws the chosen bevel of a windowed control over the edges of its view;
// it takes no input, the view below keeps it all.
class BevelOverlay : public QWidget {
public:
    BevelOverlay(TControl* c, QWidget* host) : QWidget(host), control_(c)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(host->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!control_ || !parentWidget())
            return;
        QPainter p(this);
        PaintControlBevel(p, rect(), control_, parentWidget()->palette().color(QPalette::Base));
    }

private:
    QPointer<TControl> control_;
};

}  // namespace

ShapeStyle ShapeStyleOf(int brushStyle, int penStyle, int penMode)
{
    ShapeStyle s;
    // Brush: solid, clear, horizontal, vertical, forward and backward
    // diagonal, cross, diagonal cross.
    static const Qt::BrushStyle brushes[] = {Qt::SolidPattern,  Qt::NoBrush,       Qt::HorPattern,   Qt::VerPattern,
                                             Qt::FDiagPattern,  Qt::BDiagPattern,  Qt::CrossPattern, Qt::DiagCrossPattern};
    s.brush = brushStyle >= 0 && brushStyle < 8 ? brushes[brushStyle] : Qt::SolidPattern;
    // Pen: solid, dash, dot, dash-dot, dash-dot-dot, clear, inside frame
    // (the outline is drawn inside the shape's rectangle anyway).
    static const Qt::PenStyle pens[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                        Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    s.pen = penStyle >= 0 && penStyle < 7 ? pens[penStyle] : Qt::SolidLine;
    // Pen modes: how the drawn colour S combines with what is there, D.
    using C = QPainter::CompositionMode;
    switch (penMode) {
    case 0: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_ClearDestination; break;  // black
    case 1: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_SetDestination; break;    // white
    case 2: s.mode = ShapeStyle::Nothing; break;                                              // leaves all as it is
    case 3: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_NotDestination; break;
    case 5: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_NotSource; break;
    case 6: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_SourceOrNotDestination; break;
    case 7: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_SourceAndNotDestination; break;
    case 8: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_NotSourceOrDestination; break;
    case 9: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_NotSourceAndDestination; break;
    case 10: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_SourceOrDestination; break;
    case 11: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_NotSourceAndNotDestination; break;
    case 12: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_SourceAndDestination; break;
    case 13: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_NotSourceOrNotDestination; break;
    case 14: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_SourceXorDestination; break;
    case 15: s.mode = ShapeStyle::Raster; s.composition = C::RasterOp_NotSourceXorDestination; break;
    default: break;                                      // copy
    }
    return s;
}

namespace {

// Panels, bevels and shapes draw themselves from their properties.
class PaintedView : public QFrame {
public:
    PaintedView(TControl* c, QWidget* parent) : QFrame(parent), control_(c) {}

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        if (!control_)
            return;
        QPainter p(this);
        const QRect r = rect();
        if (is(control_, "TShape") || is(control_, "TQRShape")) {
            auto* brush = SubObject<TPersistent>(control_, QStringLiteral("Brush"));
            auto* pen = SubObject<TPersistent>(control_, QStringLiteral("Pen"));
            const int penWidth = pen ? std::max(1, intOf(pen, "Width", 1)) : 1;
            const ShapeStyle style = ShapeStyleOf(brush ? intOf(brush, "Style") : 0, pen ? intOf(pen, "Style") : 0,
                                                  pen ? intOf(pen, "Mode", 4) : 4);
            if (pen && style.pen != Qt::NoPen)
                p.setPen(QPen(ColorToQColor(intOf(pen, "Color")), penWidth, style.pen));
            else
                p.setPen(Qt::NoPen);
            if (brush && style.brush != Qt::NoBrush)
                p.setBrush(QBrush(ColorToQColor(intOf(brush, "Color")), style.brush));
            if (style.mode == ShapeStyle::Nothing)
                return;
            if (style.mode == ShapeStyle::Raster)
                p.setCompositionMode(style.composition);
            const QRect in = r.adjusted(penWidth / 2, penWidth / 2, -(penWidth + 1) / 2, -(penWidth + 1) / 2);
            const int shape = intOf(control_, "Shape");
            const int side = std::min(in.width(), in.height());
            const QRect square(in.left() + (in.width() - side) / 2, in.top() + (in.height() - side) / 2, side, side);
            if (is(control_, "TQRShape")) {
                if (shape == 1)
                    p.drawEllipse(in);
                else
                    p.drawRect(in);
            } else {
                switch (shape) {
                case 1: p.drawRect(square); break;
                case 2: p.drawRoundedRect(in, side / 4.0, side / 4.0); break;
                case 3: p.drawRoundedRect(square, side / 4.0, side / 4.0); break;
                case 4: p.drawEllipse(in); break;
                case 5: p.drawEllipse(square); break;
                default: p.drawRect(in);
                }
            }
            return;
        }
        if (is(control_, "TQRBand") || (control_->InheritsFrom(QStringLiteral("TQRPrintable")) &&
                                        !control_->InheritsFrom(QStringLiteral("TQRCustomLabel")))) {
            // Bands and printables that show no text of their own: a dotted
            // outline (a band's bottom edge) and the name, so a design shows them.
            p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
            if (is(control_, "TQRBand"))
                p.drawLine(r.bottomLeft(), r.bottomRight());
            else
                p.drawRect(r.adjusted(0, 0, -1, -1));
            p.drawText(r.adjusted(2, 1, -2, -1), int(Qt::AlignLeft | Qt::AlignBottom), control_->Name());
            return;
        }
        if (is(control_, "TBevel")) {
            const int shape = intOf(control_, "Shape");
            if (shape == 6)
                return; // bsSpacer
            const bool lowered = intOf(control_, "Style") == 0;
            const QColor dark = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
            p.setPen(lowered ? dark : light);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            return;
        }
        if (hasPanelBevel(control_))
            PaintControlBevel(p, r, control_, QColor());
        const QString caption = control_->FindProp(QStringLiteral("Caption")) ? textOf(control_, "Caption") : QString();
        if (!caption.isEmpty() && (is(control_, "TPanel") && !is(control_, "TDBEditImage"))) {
            const int a = intOf(control_, "Alignment", 2);
            const Qt::Alignment align = (a == 0 ? Qt::AlignLeft : a == 1 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter;
            p.drawText(r.adjusted(2, 2, -2, -2), int(align), caption);
        }
    }

private:
    QPointer<TControl> control_;
};

// What a picture control shows: the decoded picture, or a placeholder for a
// graphic that cannot be drawn (its bytes stay as they are).
QPixmap picturePixmap(const TPicture* pic, QSize size)
{
    if (!pic || pic->IsEmpty())
        return {};
    if (pic->CanDraw())
        return QPixmap::fromImage(pic->Image());
    QPixmap pm(size.expandedTo(QSize(24, 24)));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    pic->Draw(p, QRectF(pm.rect()));
    return pm;
}

// "&&" shows one "&"; a single "&" marks the accelerator and is not shown.
QString withoutAccelerator(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                out += QLatin1Char('&');
            ++i;
            if (i < text.size() && text[i] != QLatin1Char('&'))
                out += text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

Binder* binderOf(const QWidget* w);

class Binder : public QObject {
public:
    Binder(QWidget* view, TControl* control, TViewMode mode, bool factoryMade)
        : QObject(view), view_(view), rawView_(view), rawControl_(control), control_(control),
          controlObject_(control), mode_(mode), factoryMade_(factoryMade)
    {
        bindersOfViews().insert(view, this);
        viewsOfControls().insert(control, view);
        connect(control, &TPersistent::PropertyChanged, this, [this](const QString& path) { apply(path); });
        connect(control, &TControl::ControlsChanged, this, [this] { syncChildren(); });
        // The view outlives its control until the event loop deletes it: it
        // no longer names the freed control meanwhile (the binder's pointers
        // to it are cleared).
        connect(control, &QObject::destroyed, view, [view] { view->deleteLater(); });
        if (auto* tree = dynamic_cast<TTreeView*>(control))
            connect(tree->Items(), &TTreeNodes::NodesReset, this, [this] { fillTree(); });
        if (auto* grid = dynamic_cast<TDBCtrlGrid*>(control))
            connect(grid->Panel(), &TControl::ControlsChanged, this, [this] { syncChildren(); });
        view->installEventFilter(this);
        if (mode == TViewMode::Design) {
            view->setFocusPolicy(Qt::NoFocus);
            for (QWidget* w : view->findChildren<QWidget*>())
                if (!ControlOfView(w)) {
                    w->setFocusPolicy(Qt::NoFocus);
                    w->installEventFilter(this);
                }
        }
    }

    ~Binder() override
    {
        viewsOfControls().remove(rawControl_, rawView_);
        bindersOfViews().remove(rawView_);
    }

    TControl* control() const { return control_; }
    // The control as an object, also while it is being freed (then no
    // longer of its class).
    QObject* controlObject() const { return controlObject_; }
    TViewMode mode() const { return mode_; }
    TDesignEventHandler handler;

    void applyAll()
    {
        apply(QString());
        syncChildren();
    }

    void apply(const QString& path)
    {
        if (!control_)
            return;
        QWidget* v = view_;
        const bool all = path.isEmpty();
        auto touches = [&](const char* name) {
            return all || path == QLatin1String(name) || path.startsWith(QLatin1String(name) + QLatin1Char('.'));
        };
        if (touches("Left") || touches("Top") || touches("Width") || touches("Height") || touches("Align")) {
            if (!isPage())
                v->setGeometry(control_->Left(), control_->Top(), std::max(0, control_->Width()),
                               std::max(0, control_->Height()));
            // The parent's binder, also across a control grid's panel host,
            // places its aligned children again when this one is aligned or
            // stops being aligned; a control placed where it was stored moves
            // nothing else.
            if (intOf(control_, "Align") != 0 || touches("Align"))
                relayoutParent();
        }
        // A page's tab shows while the page is visible and its TabVisible is on.
        if (touches("Visible") || (touches("TabVisible") && isPage())) {
            const bool visible = mode_ == TViewMode::Design || control_->Visible();
            if (isPage()) {
                if (auto* tabs = pageControlView())
                    tabs->SetTabVisible(tabs->IndexOf(v), visible && intOf(control_, "TabVisible", 1) != 0);
            } else {
                v->setVisible(visible);
                if (!all && intOf(control_, "Align") != 0)
                    relayoutParent();
            }
        }
        if (touches("Enabled") && mode_ == TViewMode::Run)
            v->setEnabled(control_->Enabled());
        if (touches("Font") || touches("ParentFont")) {
            applyFont();
            // The controls that follow this one's font follow it again.
            if (!all)
                for (QWidget* w : v->findChildren<QWidget*>())
                    if (Binder* b = binderOf(w); b && b != this)
                        b->applyFont();
        }
        if (touches("Color") || touches("ParentColor") || touches("Transparent")) {
            const bool transparent = intOf(control_, "Transparent", 0) != 0;
            const TPropInfo* cp = control_->FindProp(QStringLiteral("Color"));
            const QColor c = cp ? ColorToQColor(control_->slotValue(cp->Index).toInt()) : QColor();
            if (cp && c.isValid() && intOf(control_, "ParentColor", 0) == 0 && !transparent) {
                QPalette pal = v->palette();
                pal.setColor(QPalette::Window, c);
                pal.setColor(QPalette::Base, c);
                pal.setColor(QPalette::Button, c);
                v->setPalette(pal);
                v->setAutoFillBackground(true);
            } else {
                v->setAutoFillBackground(false);
            }
        }
        if (touches("Hint") || touches("ShowHint"))
            v->setToolTip(intOf(control_, "ShowHint", 0) ? control_->Hint() : QString());
        if (touches("ScrollBars") && control_->FindProp(QStringLiteral("ScrollBars")))
            applyScrollBars();
        if (touches("FocusControl") && mode_ == TViewMode::Run && control_->FindProp(QStringLiteral("FocusControl")))
            applyFocusControl();
        if (all || path.startsWith(QLatin1String("Bevel")) || touches("BorderStyle") || touches("BorderWidth"))
            applyFrame();
        applyContent(path, all);
        if (bevel_)
            bevel_->update();
        v->update();
    }

    // A memo's scroll bars: none, horizontal, vertical or both, always shown
    // when asked for.
    void applyScrollBars()
    {
        QAbstractScrollArea* area = qobject_cast<QPlainTextEdit*>(view_);
        if (!area)
            area = qobject_cast<QTextEdit*>(view_);
        if (!area)
            return;
        const int bars = intOf(control_, "ScrollBars");
        area->setHorizontalScrollBarPolicy(bars == 1 || bars == 3 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(bars == 2 || bars == 3 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }

    // A label's accelerator key moves the focus to its focus control. The
    // control's view may be built after the label's, so it is looked up once
    // the views are in place.
    void applyFocusControl()
    {
        auto* label = qobject_cast<QLabel*>(view_);
        if (!label)
            return;
        // Nothing to look up for a label without a focus control and without
        // a buddy to let go of.
        if (!label->buddy() && !GetPropValue(control_, QStringLiteral("FocusControl")).value<QObject*>())
            return;
        QPointer<QLabel> guard(label);
        QPointer<TControl> control(control_);
        QTimer::singleShot(0, label, [guard, control] {
            if (!guard || !control)
                return;
            auto* target = dynamic_cast<TControl*>(GetPropValue(control, QStringLiteral("FocusControl")).value<QObject*>());
            QWidget* root = guard;
            for (QWidget* w = guard->parentWidget(); w && ControlOfView(w); w = w->parentWidget())
                root = w;
            QWidget* buddy = target ? FindControlView(root, target) : nullptr;
            guard->setBuddy(buddy);
            // With a buddy the label reads its "&" as the accelerator mark.
            if (buddy && intOf(control, "ShowAccelChar", 1) && !control->FindProp(QStringLiteral("Picture")))
                guard->setText(textOf(control, "Caption"));
        });
    }

    // A control with ParentFont shows the font of the nearest control up its
    // parent chain that has a font of its own; it is set on the view itself,
    // as the widget's font does not reach children below a style sheet.
    // Without such a control the view takes its host's font.
    void applyFont()
    {
        if (!control_)
            return;
        const TPersistent* font = nullptr;
        for (const TControl* cur = control_; cur && !font; cur = cur->Parent())
            if (!cur->FindProp(QStringLiteral("ParentFont")) || intOf(cur, "ParentFont", 1) == 0)
                font = SubObject<TPersistent>(cur, QStringLiteral("Font"));
        QWidget* v = view_;
        if (!font) {
            v->setFont(QFont());
            return;
        }
        v->setFont(FontToQFont(font));
        QPalette pal = v->palette();
        const QColor fc = FontColor(font);
        if (fc.isValid()) {
            pal.setColor(QPalette::WindowText, fc);
            pal.setColor(QPalette::Text, fc);
            pal.setColor(QPalette::ButtonText, fc);
        }
        v->setPalette(pal);
    }

    // The bevel and border: windowed controls draw them over an overlay and
    // keep their content inside; panels paint them and align their children
    // inside them.
    void applyFrame()
    {
        QWidget* v = view_;
        if (hasWindowBevel(control_)) {
            if (auto* line = qobject_cast<QLineEdit*>(v))
                line->setFrame(false);
            else if (auto* frame = qobject_cast<QFrame*>(v))
                frame->setFrameStyle(QFrame::NoFrame);
            // A scroll area lays its viewport out by its own margins.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(v))
                (area->*ViewportMargins::setter())(ControlBevelMargins(control_));
            else
                v->setContentsMargins(ControlBevelMargins(control_));
            if (auto* rv = dynamic_cast<TRunView*>(v); rv && rv->DrawsBevel())
                return;
            if (!bevel_) {
                bevel_ = new BevelOverlay(control_, v);
                // Made in a view already shown, it would stay hidden.
                bevel_->show();
            }
            bevel_->setGeometry(v->rect());
            // Raising a shown widget walks its parent's siblings; a bevel that
            // is already the view's last child is on top without it.
            if (v->children().isEmpty() || v->children().constLast() != bevel_)
                bevel_->raise();
        } else if (hasPanelBevel(control_) && !factoryMade_) {
            v->setContentsMargins(ControlBevelMargins(control_));
            layoutAligned();
        }
    }

    void applyContent(const QString& path, bool all)
    {
        auto touches = [&](const char* name) {
            return all || path == QLatin1String(name) || path.startsWith(QLatin1String(name) + QLatin1Char('.'));
        };
        QWidget* v = view_;
        if (factoryMade_)
            return;
        const QString shownName = mode_ == TViewMode::Design ? control_->Name() : QString();
        if (auto* label = qobject_cast<QLabel*>(v)) {
            if (control_->FindProp(QStringLiteral("Picture"))) {
                if (touches("Picture") || touches("Stretch")) {
                    auto* pic = SubObject<TPicture>(control_, QStringLiteral("Picture"));
                    label->setPixmap(picturePixmap(pic, label->size()));
                    label->setScaledContents(intOf(control_, "Stretch") != 0);
                    if (intOf(control_, "Center"))
                        label->setAlignment(Qt::AlignCenter);
                }
            } else if (touches("Caption") || touches("Text") || touches("Alignment") || touches("WordWrap") ||
                       touches("Name")) {
                QString text = control_->FindProp(QStringLiteral("Caption")) ? textOf(control_, "Caption")
                               : control_->FindProp(QStringLiteral("Text")) ? textOf(control_, "Text")
                                                                            : shownName;
                if (intOf(control_, "ShowAccelChar", 0))
                    text = withoutAccelerator(text);
                label->setText(text);
                const int a = intOf(control_, "Alignment");
                label->setAlignment((a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
                label->setWordWrap(intOf(control_, "WordWrap") != 0);
            }
        } else if (auto* button = qobject_cast<QPushButton*>(v)) {
            if (touches("Caption"))
                button->setText(textOf(control_, "Caption")); // "&" marks the accelerator in both
        } else if (auto* check = qobject_cast<QCheckBox*>(v)) {
            if (touches("Caption"))
                check->setText(textOf(control_, "Caption"));
            if (touches("Checked") && control_->FindProp(QStringLiteral("Checked")))
                check->setChecked(intOf(control_, "Checked") != 0);
        } else if (auto* edit = qobject_cast<QLineEdit*>(v)) {
            // The length limit goes first: a text set under a smaller limit is cut.
            if (touches("MaxLength"))
                edit->setMaxLength(EditLengthLimit(intOf(control_, "MaxLength")));
            if (touches("Text") || touches("Name"))
                edit->setText(control_->FindProp(QStringLiteral("Text")) ? textOf(control_, "Text") : shownName);
            if (touches("PasswordChar"))
                edit->setEchoMode(textOf(control_, "PasswordChar").isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
            if (touches("ReadOnly"))
                edit->setReadOnly(intOf(control_, "ReadOnly") != 0);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(v)) {
            if (touches("Lines") || touches("Name")) {
                auto* lines = SubObject<TStrings>(control_, QStringLiteral("Lines"));
                memo->setPlainText(lines ? lines->Lines().join(QLatin1Char('\n')) : shownName);
            }
            if (touches("WordWrap"))
                memo->setLineWrapMode(intOf(control_, "WordWrap", 1) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            if (touches("ReadOnly"))
                memo->setReadOnly(intOf(control_, "ReadOnly") != 0);
        } else if (auto* combo = qobject_cast<QComboBox*>(v)) {
            if (touches("Items") || touches("Style") || touches("Text") || touches("Name")) {
                combo->setEditable(intOf(control_, "Style") != 2);
                if (combo->lineEdit())
                    combo->lineEdit()->setMaxLength(EditLengthLimit(intOf(control_, "MaxLength")));
                combo->clear();
                if (auto* items = SubObject<TStrings>(control_, QStringLiteral("Items")))
                    combo->addItems(items->Lines());
                if (combo->isEditable())
                    combo->setEditText(control_->FindProp(QStringLiteral("Text")) ? textOf(control_, "Text") : shownName);
            }
        } else if (qobject_cast<QTreeWidget*>(v)) {
            if (all)
                fillTree();
        } else if (auto* table = qobject_cast<QTableWidget*>(v)) {
            if (touches("Columns")) {
                auto* cols = SubObject<TCollection>(control_, QStringLiteral("Columns"));
                const int n = cols ? cols->Count() : 0;
                table->setColumnCount(n);
                for (int i = 0; i < n; ++i) {
                    TCollectionItem* col = cols->Items(i);
                    QString title = GetPropValue(col, QStringLiteral("Title.Caption")).toString();
                    if (title.isEmpty())
                        title = textOf(col, "FieldName");
                    table->setHorizontalHeaderItem(i, new QTableWidgetItem(title));
                    table->setColumnWidth(i, intOf(col, "Width", 64));
                    table->setColumnHidden(i, intOf(col, "Visible", 1) == 0);
                }
            }
        }
        if (v->isWindow() && touches("Caption"))
            v->setWindowTitle(textOf(control_, "Caption"));
        if (isPage() && (touches("Caption") || touches("TabVisible"))) {
            if (auto* pc = pageControlView())
                pc->SetTabText(pc->IndexOf(v), textOf(control_, "Caption"));
        }
    }

    void fillTree()
    {
        auto* tw = qobject_cast<QTreeWidget*>(view_);
        auto* tv = dynamic_cast<TTreeView*>(control_.data());
        if (!tw || !tv)
            return;
        tw->clear();
        std::function<void(QTreeWidgetItem*, const TTreeNode*)> add = [&](QTreeWidgetItem* parent, const TTreeNode* n) {
            auto* item = parent ? new QTreeWidgetItem(parent, QStringList{n->Text}) : new QTreeWidgetItem(tw, QStringList{n->Text});
            if (n->HasChildren && n->Count() == 0)
                item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            for (int i = 0; i < n->Count(); ++i)
                add(item, n->Item(i));
        };
        for (int i = 0; i < tv->Items()->TopCount(); ++i)
            add(nullptr, tv->Items()->TopItem(i));
    }

    // The widget holding the views of the row panel's controls (a control
    // grid's run view supplies its own), else the view itself.
    QWidget* panelHost() const
    {
        if (auto* rv = dynamic_cast<TRunView*>(view_.data()))
            if (QWidget* host = rv->PanelHost())
                return host;
        return view_;
    }

    // Children: one view per child control, in z-order (later = in front).
    void syncChildren()
    {
        if (!control_)
            return;
        TControl* holder = control_;
        if (auto* grid = dynamic_cast<TDBCtrlGrid*>(control_.data()))
            holder = grid->Panel();
        QWidget* host = holder != control_ ? panelHost() : view_.data();
        if (host != view_ && !hostWatched_) {
            host->installEventFilter(this);
            hostWatched_ = true;
        }
        std::vector<std::pair<TControl*, QWidget*>> wanted;
        for (int i = 0; i < control_->ControlCount(); ++i)
            if (control_->Controls(i) != holder)
                wanted.emplace_back(control_->Controls(i), view_);
        if (holder != control_)
            for (int i = 0; i < holder->ControlCount(); ++i)
                wanted.emplace_back(holder->Controls(i), host);
        QHash<TControl*, QWidget*> existing;
        for (QWidget* parent : {view_.data(), host})
            for (QObject* o : parent->children())
                if (auto* w = qobject_cast<QWidget*>(o))
                    if (TControl* c = ControlOfView(w))
                        existing.insert(c, w);
        QSet<const TControl*> wantedControls;
        wantedControls.reserve(qsizetype(wanted.size()));
        for (const auto& w : wanted)
            wantedControls.insert(w.first);
        for (auto it = existing.begin(); it != existing.end(); ++it)
            if (!wantedControls.contains(it.key()))
                delete it.value();
        // A view shown in a shown window goes on the window's list of widgets
        // to repaint, and each widget made in that window first searches the
        // list for itself: many views made one after another would take time
        // growing with the square of their number. Repainting the view is held
        // while they are made; they are then repainted together.
        QPointer<QWidget> held;
        if (view_->isVisible() && view_->updatesEnabled() &&
            std::count_if(wanted.cbegin(), wanted.cend(), [&](const auto& w) { return !existing.contains(w.first); }) >
                kViewsMadeOneByOne) {
            held = view_;
            held->setUpdatesEnabled(false);
        }
        const bool wasSyncing = syncing_;
        syncing_ = true;
        // The pages of a page control go to its tabs, in the pages' order.
        auto* pages = qobject_cast<TPageControlView*>(view_);
        int tabIndex = 0;
        for (const auto& [c, parent] : wanted) {
            QWidget* w = existing.value(c);
            const bool made = !w;
            if (!w) {
                if (pages && is(c, "TTabSheet")) {
                    w = CreateControlView(c, mode_, pages);
                    pages->AddPage(w, textOf(c, "Caption"));
                    binderOf(w)->apply(QStringLiteral("Visible"));
                } else {
                    w = CreateControlView(c, mode_, parent);
                }
                if (Binder* b = binderOf(w))
                    b->handler = handler;
            }
            if (!pages) {
                // A view made now is already above the ones before it.
                if (!made)
                    w->raise();
            } else if (is(c, "TTabSheet")) {
                // Tabs follow the pages' order among the page control's children.
                if (const int at = pages->IndexOf(w); at >= 0) {
                    if (at != tabIndex)
                        pages->MovePage(at, tabIndex);
                    ++tabIndex;
                }
            }
        }
        syncing_ = wasSyncing;
        if (held)
            held->setUpdatesEnabled(true);
        layoutAligned();
    }

    void relayoutParent()
    {
        QWidget* p = view_ ? view_->parentWidget() : nullptr;
        Binder* pb = binderOf(p);
        if (!pb && p)
            pb = binderOf(p->parentWidget());
        if (pb && !pb->syncing_)
            pb->layoutAligned();
    }

    // Places the aligned children (top, bottom, left, right, client) of the
    // view and of its panel host, each within its own area.
    void layoutAligned()
    {
        if (!control_ || qobject_cast<TPageControlView*>(view_))
            return;
        layoutAlignedIn(view_);
        if (QWidget* host = panelHost(); host != view_)
            layoutAlignedIn(host);
    }

    void layoutAlignedIn(QWidget* parent)
    {
        // The aligned children, found in one pass over the children.
        struct Aligned {
            int kind;
            QWidget* view;
            TControl* control;
        };
        std::vector<Aligned> aligned;
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            TControl* c = w ? ControlOfView(w) : nullptr;
            if (!c || !(mode_ == TViewMode::Design || c->Visible()))
                continue;
            if (const int kind = intOf(c, "Align"); kind >= 1 && kind <= 5)
                aligned.push_back({kind, w, c});
        }
        if (aligned.empty())
            return;
        QRect area = parent->contentsRect();
        const int order[] = {1, 2, 3, 4, 5};
        for (int kind : order) {
            for (const auto& [k, w, c] : aligned) {
                if (k != kind)
                    continue;
                QRect r = area;
                switch (kind) {
                case 1: r.setHeight(c->Height()); area.setTop(r.bottom() + 1); break;
                case 2: r.setTop(area.bottom() - c->Height() + 1); area.setBottom(r.top() - 1); break;
                case 3: r.setWidth(c->Width()); area.setLeft(r.right() + 1); break;
                case 4: r.setLeft(area.right() - c->Width() + 1); area.setRight(r.left() - 1); break;
                default: break;
                }
                w->setGeometry(r);
            }
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && (watched == view_ || (hostWatched_ && watched == panelHost())))
            layoutAligned();
        // The bevel stays over the whole view, in front of the view's own parts.
        if (bevel_ && watched == view_ && (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded)) {
            bevel_->setGeometry(view_->rect());
            bevel_->raise();
        }
        if (watched != view_ && hostWatched_ && watched == panelHost())
            return false;
        if (mode_ != TViewMode::Design)
            return runEvent(e);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return handler ? handler(control_, e) : true;
        default:
            return false;
        }
    }

private:
    // Run time: the control's handlers for the view's input events.
    bool runEvent(QEvent* e)
    {
        if (!control_)
            return false;
        TControlEvents& ev = control_->Events();
        QPointer<TControl> guard(control_);
        switch (e->type()) {
        case QEvent::FocusIn: {
            // The focus coming back with its window or from a popup is no entering.
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (ev.OnEnter && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                ev.OnEnter(control_);
            return false;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
            if (auto* rv = dynamic_cast<TRunView*>(view_.data()); rv && !rv->CommitEdit()) {
                QPointer<QWidget> v(view_);
                QMetaObject::invokeMethod(view_, [v] { if (v) v->setFocus(); }, Qt::QueuedConnection);
                return false;
            }
            if (guard && ev.OnExit)
                ev.OnExit(control_);
            return false;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            auto& handler = e->type() == QEvent::KeyPress ? ev.OnKeyDown : ev.OnKeyUp;
            if (!handler)
                return false;
            int key = k->key();
            handler(control_, key, k->modifiers());
            return key == 0;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            auto& handler = e->type() == QEvent::MouseButtonPress ? ev.OnMouseDown : ev.OnMouseMove;
            if (handler)
                handler(control_, m->button(), m->modifiers(), int(m->position().x()), int(m->position().y()));
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (ev.OnClick && m->button() == Qt::LeftButton && !qobject_cast<QAbstractButton*>(view_) &&
                view_->rect().contains(m->position().toPoint()))
                ev.OnClick(control_);
            return false;
        }
        case QEvent::MouseButtonDblClick:
            if (ev.OnDblClick && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                ev.OnDblClick(control_);
            return false;
        default:
            return false;
        }
    }

    bool isPage() const { return control_ && is(control_, "TTabSheet") && pageControlView(); }
    // The page control a page is shown in.
    TPageControlView* pageControlView() const { return qobject_cast<TPageControlView*>(view_->parentWidget()); }

    QPointer<QWidget> view_;
    QWidget* rawView_;
    const TControl* rawControl_;
    // Set while this view makes or reorders its children's views: they are
    // laid out once at the end, not once per child.
    bool syncing_ = false;
    QPointer<TControl> control_;
    QPointer<QObject> controlObject_;
    TViewMode mode_;
    // The view comes from a run-time factory, which shows the content itself.
    bool factoryMade_;
    bool hostWatched_ = false;
    QPointer<BevelOverlay> bevel_;
};

Binder* binderOf(const QWidget* w)
{
    return w ? bindersOfViews().value(w, nullptr) : nullptr;
}

// The widget showing `c`; `fromFactory` tells whether a run-time factory made it.
QWidget* makeWidget(TControl* c, QWidget* parent, TViewMode mode, bool& fromFactory)
{
    fromFactory = false;
    if (mode == TViewMode::Run)
        for (const TClassInfo* cls = c->ClassInfo(); cls; cls = cls->Parent)
            if (auto it = runFactories().constFind(cls->Name.toLower()); it != runFactories().cend())
                if (QWidget* w = (*it)(c, parent)) {
                    fromFactory = true;
                    return w;
                }
    if (is(c, "TTreeView")) {
        auto* t = new QTreeWidget(parent);
        t->setHeaderHidden(true);
        return t;
    }
    if (is(c, "TPageControl"))
        return new TPageControlView(parent);
    if (is(c, "TDBGrid") || is(c, "TDBGridEh")) {
        auto* t = new QTableWidget(parent);
        t->verticalHeader()->setDefaultSectionSize(18);
        return t;
    }
    if (is(c, "TButton"))
        return new QPushButton(parent);
    if (is(c, "TDBCheckBox") || is(c, "TCheckBox"))
        return new QCheckBox(parent);
    // A window made at run time is a dialog of its own, so it can be shown
    // modally; placed inside another view it is a plain panel.
    if (is(c, "TForm") && !parent)
        return new QDialog;
    if (is(c, "TEdit") || is(c, "TDBEdit")) {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(EditLengthLimit(0));
        return edit;
    }
    if (is(c, "TMemo") || is(c, "TDBMemo"))
        return new QPlainTextEdit(parent);
    if (is(c, "TComboBox") || is(c, "TDBComboBox") || is(c, "TDBLookupComboBox"))
        return new QComboBox(parent);
    if (is(c, "TDateTimePicker")) {
        auto* d = new TStrictDateTimeEdit(QDateTime::currentDateTime(), parent);
        d->setCalendarPopup(true);
        return d;
    }
    if (is(c, "TLabel") || is(c, "TStaticText") || is(c, "TDBText") || is(c, "TQRCustomLabel") || is(c, "TImage") ||
        is(c, "TQRImage") || is(c, "TDBImage") || is(c, "TDBImageEx")) {
        auto* l = new QLabel(parent);
        if (is(c, "TStaticText") && intOf(c, "BorderStyle"))
            l->setFrameStyle(QFrame::Panel | (intOf(c, "BorderStyle") == 2 ? QFrame::Sunken : QFrame::Plain));
        if (is(c, "TDBImage") || is(c, "TDBImageEx"))
            l->setFrameStyle(intOf(c, "BorderStyle") ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
        return l;
    }
    if (is(c, "TDBNavigator")) {
        auto* f = new QFrame(parent);
        auto* lay = new QHBoxLayout(f);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        static const char* const glyphs[] = {"|<", "<", ">", ">|", "+", "-", "^", "\u2713", "x", "\u21BB"};
        const quint32 visible = quint32(intOf(c, "VisibleButtons"));
        for (int i = 0; i < 10; ++i)
            if (visible & (1u << i)) {
                auto* b = new QToolButton(f);
                b->setText(QString::fromUtf8(glyphs[i]));
                b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
                lay->addWidget(b);
            }
        return f;
    }
    auto* frame = new PaintedView(c, parent);
    // Panels paint their bevels and border themselves (PaintControlBevel).
    if (!hasPanelBevel(c) && (is(c, "TDBCtrlGrid") || is(c, "TWebBrowser") || is(c, "TOleContainer")))
        if (is(c, "TWebBrowser") || is(c, "TOleContainer") || intOf(c, "BorderStyle"))
            frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return frame;
}

} // namespace

QWidget* CreateControlView(TControl* control, TViewMode mode, QWidget* parent)
{
    bool fromFactory = false;
    QWidget* w = makeWidget(control, parent, mode, fromFactory);
    w->setObjectName(control->Name());
    auto* b = new Binder(w, control, mode, fromFactory);
    if (Binder* pb = binderOf(parent))
        b->handler = pb->handler;
    b->applyAll();
    if (mode == TViewMode::Run) {
        // Clicks of buttons (also by keyboard) and mouse input of scrolled areas.
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            QObject::connect(button, &QAbstractButton::clicked, b, [c = QPointer<TControl>(control)] {
                if (c && c->Events().OnClick)
                    c->Events().OnClick(c);
            });
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            area->viewport()->installEventFilter(b);
    }
    return w;
}

void RegisterRunViewFactory(const QString& className, TRunViewFactory factory)
{
    runFactories().insert(className.toLower(), std::move(factory));
}

int EditLengthLimit(int storedMaxLength)
{
    return storedMaxLength > 0 ? storedMaxLength : std::numeric_limits<int>::max();
}

bool ControlCanFocus(QWidget* rootView, const TControl* control)
{
    QWidget* v = FindControlView(rootView, control);
    if (!v || !v->isEnabled() || v->focusPolicy() == Qt::NoFocus)
        return false;
    // Shown in the window: every ancestor up to the root visible.
    for (QWidget* w = v; w && w != rootView; w = w->parentWidget())
        if (w->isHidden())
            return false;
    return true;
}

TControl* ControlOfView(const QWidget* view)
{
    const Binder* b = binderOf(view);
    // Once a control's own destructor has run, its view no longer names it.
    return b ? dynamic_cast<TControl*>(b->controlObject()) : nullptr;
}

QWidget* FindControlView(QWidget* rootView, const TControl* control)
{
    if (!rootView)
        return nullptr;
    if (ControlOfView(rootView) == control)
        return rootView;
    // The control's views, the first one inside the root.
    const auto& views = viewsOfControls();
    for (auto it = views.constFind(control); it != views.cend() && it.key() == control; ++it) {
        QWidget* w = it.value();
        if (ControlOfView(w) != control)
            continue;
        for (QWidget* a = w->parentWidget(); a; a = a->parentWidget())
            if (a == rootView)
                return w;
    }
    return nullptr;
}

void SetDesignEventHandler(QWidget* rootView, TDesignEventHandler handler)
{
    if (Binder* b = binderOf(rootView))
        b->handler = handler;
    for (QWidget* w : rootView->findChildren<QWidget*>())
        if (Binder* b = binderOf(w))
            b->handler = handler;
}

QColor ColorToQColor(qint32 color)
{
    if (color == 0x1FFFFFFF || color == 0x20000000)
        return QColor();
    const quint32 bgr = ColorToRGB(color);
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

namespace {

QColor systemColor(int index)
{
    return ColorToQColor(qint32(0x80000000u | quint32(index)));
}

enum : int { kBtnFace = 15, kBtnShadow = 16, kBtnHighlight = 20, k3DDkShadow = 21, k3DLight = 22 };
enum : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kAllEdges = 15 };

struct BevelLine {
    QColor topLeft, bottomRight;
};

// One line of the frame along the chosen edges of `r`: above and left in the
// first colour, below and right in the second.
void drawLine(QPainter& p, const QRect& r, unsigned edges, const BevelLine& line)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    if (edges & kLeft)
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), line.topLeft);
    if (edges & kTop)
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), line.topLeft);
    if (edges & kRight)
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), line.bottomRight);
    if (edges & kBottom)
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line.bottomRight);
}

QRect inset(const QRect& r, unsigned edges, int by)
{
    return r.adjusted(edges & kLeft ? by : 0, edges & kTop ? by : 0, edges & kRight ? -by : 0,
                      edges & kBottom ? -by : 0);
}

// The sunken edge of a single border.
void drawClientEdge(QPainter& p, QRect& r)
{
    drawLine(p, r, kAllEdges, {systemColor(kBtnShadow), systemColor(kBtnHighlight)});
    r = inset(r, kAllEdges, 1);
    drawLine(p, r, kAllEdges, {systemColor(k3DDkShadow), systemColor(k3DLight)});
    r = inset(r, kAllEdges, 1);
}

// The colours of a lowered (1) or raised (2) cut of a windowed control's
// bevel, for its place (outer or inner) and kind (1 tile, 2 soft, 3 flat).
BevelLine windowBevelLine(int kind, bool outer, int cut)
{
    if (kind == 3)
        return outer ? BevelLine{systemColor(kBtnShadow), systemColor(kBtnShadow)}
                     : BevelLine{systemColor(kBtnFace), systemColor(kBtnFace)};
    const bool soft = kind == 2, raised = cut == 2;
    if (outer)
        return raised ? BevelLine{systemColor(soft ? kBtnHighlight : k3DLight), systemColor(k3DDkShadow)}
                      : BevelLine{systemColor(soft ? k3DDkShadow : kBtnShadow), systemColor(kBtnHighlight)};
    return raised ? BevelLine{systemColor(soft ? k3DLight : kBtnHighlight), systemColor(kBtnShadow)}
                  : BevelLine{systemColor(soft ? kBtnShadow : k3DDkShadow), systemColor(k3DLight)};
}

bool hasSingleBorder(const TControl* c)
{
    return c->FindProp(QStringLiteral("BorderStyle")) && intOf(c, "BorderStyle") == 1;
}

int bevelWidth(const TControl* c)
{
    return std::max(0, intOf(c, "BevelWidth", 1));
}

// The width of a windowed control's bevel band on each of its edges.
int windowBevelBand(const TControl* c)
{
    if (intOf(c, "BevelKind") == 0)
        return 0;
    const int w = bevelWidth(c);
    return (intOf(c, "BevelOuter") != 0 ? w : 0) + (intOf(c, "BevelInner") != 0 ? w : 0);
}

} // namespace

QMargins ControlBevelMargins(const TControl* c)
{
    if (hasWindowBevel(c)) {
        const int border = hasSingleBorder(c) ? 2 : 0;
        const int band = windowBevelBand(c);
        const unsigned edges = unsigned(intOf(c, "BevelEdges")) & kAllEdges;
        return QMargins(border + (edges & kLeft ? band : 0), border + (edges & kTop ? band : 0),
                        border + (edges & kRight ? band : 0), border + (edges & kBottom ? band : 0));
    }
    if (hasPanelBevel(c)) {
        const int w = bevelWidth(c);
        const int all = (hasSingleBorder(c) ? 2 : 0) + (intOf(c, "BevelOuter") != 0 ? w : 0) +
                        std::max(0, intOf(c, "BorderWidth")) + (intOf(c, "BevelInner") != 0 ? w : 0);
        return QMargins(all, all, all, all);
    }
    return {};
}

void PaintControlBevel(QPainter& p, const QRect& rect, const TControl* c, const QColor& fill)
{
    if (!c)
        return;
    QRect r = rect;
    if (hasWindowBevel(c)) {
        p.save();
        if (hasSingleBorder(c))
            drawClientEdge(p, r);
        const unsigned edges = unsigned(intOf(c, "BevelEdges")) & kAllEdges;
        const int band = windowBevelBand(c);
        if (band > 0 && edges) {
            const QRect inner = inset(r, edges, band);
            p.setClipRegion(QRegion(r).subtracted(QRegion(inner)));
            if (fill.isValid())
                p.fillRect(r, fill);
            const int kind = intOf(c, "BevelKind");
            // The lowered and raised cuts are drawn one after the other from
            // the outside; a space keeps its room empty.
            QRect line = r;
            for (const bool outer : {true, false}) {
                const int cut = intOf(c, outer ? "BevelOuter" : "BevelInner");
                if (cut != 1 && cut != 2)
                    continue;
                drawLine(p, line, edges, windowBevelLine(kind, outer, cut));
                line = inset(line, edges, 1);
            }
        }
        p.restore();
        return;
    }
    if (!hasPanelBevel(c))
        return;
    if (hasSingleBorder(c))
        drawClientEdge(p, r);
    const int w = bevelWidth(c);
    auto bevel = [&](int cut) {
        if (cut == 0)
            return;
        if (cut == 1 || cut == 2) {
            const BevelLine line = cut == 1 ? BevelLine{systemColor(kBtnShadow), systemColor(kBtnHighlight)}
                                            : BevelLine{systemColor(kBtnHighlight), systemColor(kBtnShadow)};
            for (int i = 0; i < w; ++i)
                drawLine(p, inset(r, kAllEdges, i), kAllEdges, line);
        }
        r = inset(r, kAllEdges, w);
    };
    bevel(intOf(c, "BevelOuter"));
    r = inset(r, kAllEdges, std::max(0, intOf(c, "BorderWidth")));
    bevel(intOf(c, "BevelInner"));
}
