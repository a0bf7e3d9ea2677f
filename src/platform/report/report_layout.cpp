// The report layout: bands flow down the page in the report band order (page
// header, title on the first page, column header, one detail band per record
// in one or more columns, summary, page footer at the bottom), each band
// stretched to the printables that grow with their text, and every band
// instance turned into page items.
#include "platform/report/quick_rep.h"
#include "platform/report/report_bands.h"
#include "platform/report/report_expr.h"
#include "platform/report/report_printables.h"

#include "platform/components/components.h"
#include "platform/components/font_convert.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QTextDocument>
#include <cmath>
#include <optional>

namespace {

// ---------------------------------------------------------------- properties

int intOf(const TPersistent* o, const char* name, int fallback = 0)
{
    // A missing property gives the fallback, so one reader serves controls of different classes. A
    // property that exists but does not convert to a number gives QVariant's 0, not the fallback.
    const TPropInfo* p = o->FindProp(QString::fromLatin1(name));
    return p ? o->slotValue(p->Index).toInt() : fallback;
}

double floatOf(const TPersistent* o, const char* name, double fallback = 0)
{
    const TPropInfo* p = o->FindProp(QString::fromLatin1(name));
    return p ? o->slotValue(p->Index).toDouble() : fallback;
}

QString textOf(const TPersistent* o, const char* name)
{
    const TPropInfo* p = o->FindProp(QString::fromLatin1(name));
    return p ? o->slotValue(p->Index).toString() : QString();
}

// Read through an integer, so any non-zero value counts as true.
bool boolOf(const TPersistent* o, const char* name, bool fallback = false)
{
    const TPropInfo* p = o->FindProp(QString::fromLatin1(name));
    return p ? o->slotValue(p->Index).toInt() != 0 : fallback;
}

QObject* refOf(const TPersistent* o, const char* name)
{
    const TPropInfo* p = o->FindProp(QString::fromLatin1(name));
    return p ? o->slotReference(p->Index) : nullptr;
}

TPersistent* subOf(const TPersistent* o, const char* name) { return SubObject<TPersistent>(o, QString::fromLatin1(name)); }

// The font a control prints with: its own, or (ParentFont) its parent's.
QFont effectiveFont(const TControl* c, QColor* color)
{
    // Climbs until a control has ParentFont off or has no parent. The topmost control therefore
    // supplies its own Font even when its ParentFont is set.
    for (const TControl* cur = c; cur; cur = cur->Parent()) {
        if (!cur->Parent() || !boolOf(cur, "ParentFont")) {
            const TPersistent* f = subOf(cur, "Font");
            // The colour is taken from the same control as the font, so an inherited font brings
            // its colour along. An invalid colour becomes black.
            if (color) {
                *color = FontColor(f);
                if (!color->isValid())
                    *color = Qt::black;
            }
            return FontToQFont(f);
        }
    }
    // Reached only for a null control; the caller's colour is then left untouched.
    return QFont();
}

// Serves both a shape's Pen and a Frame object, which are read through the same Style, Color and
// Width properties. A null pen gives a plain black one.
QPen penOf(const TPersistent* pen)
{
    if (!pen)
        return QPen(Qt::black);
    static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    const int style = intOf(pen, "Style");
    QColor c = ColorToQColor(intOf(pen, "Color"));
    if (!c.isValid())
        c = Qt::black;
    QPen p(c);
    // A width of 0 would make Qt draw a cosmetic pen that ignores scaling, so anything below 1 is
    // raised to 1.
    p.setWidthF(qMax(1, intOf(pen, "Width", 1)));
    // The table has seven entries and the clamp keeps the index inside it: -1 reads entry 0 and 9
    // reads entry 6, both solid.
    p.setStyle(styles[qBound(0, style, 6)]);
    // Flat caps end a line exactly at its end points; Qt's default square cap would lengthen it by
    // half the pen's width at both ends.
    p.setCapStyle(Qt::FlatCap);
    return p;
}

struct FrameLook {
    bool top = false, bottom = false, left = false, right = false;
    QPen pen;
    bool any() const { return top || bottom || left || right; }
};

FrameLook frameOf(const TPersistent* owner)
{
    // An owner without a Frame keeps all four sides off, so addFrame draws nothing for it.
    FrameLook f;
    const TPersistent* fr = subOf(owner, "Frame");
    if (!fr)
        return f;
    f.top = boolOf(fr, "DrawTop");
    f.bottom = boolOf(fr, "DrawBottom");
    f.left = boolOf(fr, "DrawLeft");
    f.right = boolOf(fr, "DrawRight");
    f.pen = penOf(fr);
    return f;
}

void addLine(std::vector<TPageItem>& out, const QPointF& a, const QPointF& b, const QPen& pen)
{
    out.push_back(LineItem(a, b, pen));
}

// The lines run on the edges of the rectangle itself, so half of a wide pen lies outside it; inkOf
// widens its box to cover that.
void addFrame(std::vector<TPageItem>& out, const FrameLook& f, const QRectF& r)
{
    if (!f.any())
        return;
    if (f.top)
        addLine(out, r.topLeft(), r.topRight(), f.pen);
    if (f.bottom)
        addLine(out, r.bottomLeft(), r.bottomRight(), f.pen);
    if (f.left)
        addLine(out, r.topLeft(), r.bottomLeft(), f.pen);
    if (f.right)
        addLine(out, r.topRight(), r.bottomRight(), f.pen);
}

// Gives the horizontal part only, with unknown numbers falling to left. Measuring code adds the
// vertical flag itself.
int qtAlignment(int alignment)
{
    switch (alignment) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

QString normalizedBreaks(QString s)
{
    // The pair must go first: replacing lone carriage returns before it would turn one Windows
    // line end into two breaks.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// The metrics of a font, and the glyph boxes of the characters met so far
// (from the pen's position on the baseline), read once per character.
struct FontMetrics {
    explicit FontMetrics(const QFont& f) : fm(f) {}
    QFontMetricsF fm;
    struct Glyph {
        QRectF box;
        double advance;
    };
    QHash<char16_t, Glyph> glyphs;
    // The reference points into the hash, and adding another character may move the entries. Hold
    // it across a second call only when that character is known to be cached.
    const Glyph& glyph(QChar c)
    {
        auto it = glyphs.find(c.unicode());
        if (it == glyphs.end())
            it = glyphs.insert(c.unicode(), Glyph{fm.boundingRect(c), fm.horizontalAdvance(c)});
        return *it;
    }
};

// Font metrics, kept per font (a report uses a handful of fonts).
class MetricsCache {
public:
    // A std::map keeps its elements in place when others are added, which is what lets a Plan hold
    // on to the address of its font's metrics for the whole run.
    FontMetrics& of(const QFont& f)
    {
        const QString key = f.key();
        auto it = cache_.find(key);
        if (it == cache_.end())
            it = cache_.emplace(key, FontMetrics(f)).first;
        return it->second;
    }

private:
    std::map<QString, FontMetrics> cache_;
};

MetricsCache& metrics()
{
    // Lives until the program ends, so later layouts reuse the metrics measured by earlier ones.
    static MetricsCache cache;
    return cache;
}

// The band number that marks a printable's background box until the band is
// placed (bands are numbered from 0).
constexpr int kBackgroundBox = -2;

// Where an item may leave ink: its box, and a line's ends with the pen's width
// around them.
QRectF inkOf(const TPageItem& it)
{
    // Without a visible pen there is no margin; otherwise it is the full pen width, at least 1. A
    // box from 10 to 110 with a pen of 3 counts as inked from 7 to 113. Normalizing matters for
    // lines whose second end lies left of or above the first.
    const double w = it.pen.style() == Qt::NoPen ? 0 : qMax(1.0, it.pen.widthF());
    return it.rect.normalized().adjusted(-w, -w, w, w);
}

// True when a text of one line, `advance` wide, drawn at the top of `r` with
// `alignment` stays inside the box, so it needs no clip: the font's line (its
// ascent and descent) and every glyph's box fit in height, and the first
// glyph's left edge and the last one's right edge fit in width. Texts of
// several lines, texts with characters drawn over others (marks, characters
// beyond the basic plane) and right or centred texts ending in a blank are
// clipped.
bool inkFits(FontMetrics& m, const QString& text, double advance, const QRectF& r, int alignment)
{
    // Nothing is drawn, so nothing can stick out. The calls to front() and back() below also rely
    // on at least one character being there.
    if (text.isEmpty())
        return true;
    // A text placed right or centred is placed by its width without trailing
    // blanks.
    if ((alignment & (Qt::AlignRight | Qt::AlignHCenter)) && text.back().isSpace())
        return false;
    // Measured from the baseline with y growing downwards, so the ascent is negative. Glyphs that
    // reach beyond the font's line widen the range in the loop.
    double top = -m.fm.ascent(), bottom = m.fm.descent();
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c.isSurrogate() || c.isMark())
            return false;
        const FontMetrics::Glyph& g = m.glyph(c);
        top = qMin(top, g.box.top());
        bottom = qMax(bottom, g.box.bottom());
    }
    // The loop has already cached every character of the text, so the lookup of the first one
    // below inserts nothing and this reference stays valid.
    const FontMetrics::Glyph& last = m.glyph(text.back());
    const double left = qMin(0.0, m.glyph(text.front()).box.left());
    // Only an overhang past the advance counts. With a text 50 wide whose last glyph advances 8
    // but inks up to 9, the right edge is 50 - 8 + 9 = 51.
    const double right = qMax(advance, advance - last.advance + last.box.right());
    double x = r.left();
    if (alignment & Qt::AlignRight)
        x = r.right() - advance;
    else if (alignment & Qt::AlignHCenter)
        x = r.left() + (r.width() - advance) / 2;
    const double baseline = r.top() + m.fm.ascent();
    const QRectF drawn(x + left, baseline + top, right - left, bottom - top);
    // The slack of 0.01 absorbs rounding, so a text that fills its box exactly is not clipped for
    // it.
    return r.adjusted(-0.01, -0.01, 0.01, 0.01).contains(drawn);
}

// ---------------------------------------------------------------- plans

enum class PKind { Label, DBText, Expr, SysData, ExprMemo, RichText, DBRichText, Shape, Image, DBImage, Other };

// Class names are compared exactly, and the inheritance test at the end catches the rest. A new
// printable class whose name is not listed here is therefore handled as a picture; bands and
// everything else become Other, which planning skips.
PKind kindOf(const TControl* c)
{
    const QString n = c->ClassName();
    if (n == QLatin1String("TQRLabel"))
        return PKind::Label;
    if (n == QLatin1String("TQRDBText"))
        return PKind::DBText;
    if (n == QLatin1String("TQRExpr"))
        return PKind::Expr;
    if (n == QLatin1String("TQRSysData"))
        return PKind::SysData;
    if (n == QLatin1String("TQRExprMemo"))
        return PKind::ExprMemo;
    if (n == QLatin1String("TQRDBRichText"))
        return PKind::DBRichText;
    if (n == QLatin1String("TQRRichText") || n == QLatin1String("TQRRichEdit"))
        return PKind::RichText;
    if (n == QLatin1String("TQRShape"))
        return PKind::Shape;
    if (n == QLatin1String("TQRImage"))
        return PKind::Image;
    if (c->InheritsFrom(QStringLiteral("TQRPrintable")) && !IsBand(c))
        return PKind::DBImage;  // data-bound pictures: TQRDBImage, TQRDBImageEx, TQRDBPathImage
    return PKind::Other;
}

// What one printable needs for rendering, read from its properties once before the first page.
// Changing a label's caption, font or position on the control during the run does not alter the
// plan; shapes are the exception, as their pen, brush and form are read again at each rendering.
struct Plan {
    TControl* control = nullptr;
    PKind kind = PKind::Other;
    QRectF rect;
    QFont font;
    FontMetrics* metrics = nullptr;  // of `font`, once a text is measured
    QColor fontColor;
    QColor back;           // invalid: transparent
    int alignment = Qt::AlignLeft;
    bool autoSize = false, autoStretch = false, wordWrap = false;
    FrameLook frame;
    // Data.
    TReportDataSource* source = nullptr;
    // Stays -1 when there is no data set, the data set is not active, or it has no such field; a
    // text bound to it then prints empty.
    int field = -1;
    QString mask;
    std::optional<TQRExpression> expr;
    std::vector<TQRExpression> memoExprs;  // TQRExprMemo: one per "{...}" in order
    QStringList memoLines;
    bool resetAfterPrint = false;
    bool removeBlankLines = false;
    QString caption;
    int sysData = 0;
    // Built once and shared by all page items made from this printable.
    std::shared_ptr<QTextDocument> staticDocument;  // TQRRichText
    TQuickRep::TPrintEvent onPrint;
    const TQRPrintableRenderer* renderer = nullptr;  // pictures
    TLoadCustomImageEvent loadCustomImage;
};

// One band as designed. Its height is the least the band takes; rendering may return a larger one
// for a single instance without changing this value.
struct BandPlan {
    TControl* band = nullptr;
    TQRBandType type = TQRBandType::rbTitle;
    double height = 0;
    QColor color;
    FrameLook frame;
    bool forceNewPage = false, forceNewColumn = false;
    bool pageDependent = false;  // holds page numbers or totals: laid out again after a page break
    std::vector<Plan> items;
};

// ---------------------------------------------------------------- layout

class Layout final : public TQRExprContext {
public:
    Layout(TQuickRep& rep, TReportDocument& doc, const std::function<void(int)>& pageDone,
           const std::function<void(int)>& progress)
        : rep_(rep), report_(rep.Report()), pageDone_(pageDone), progress_(progress), doc_(doc)
    {
    }

    void run();

    bool FieldValue(const QString& qualifier, const QString& field, QVariant& value) override;
    bool Variable(const QString& name, QVariant& value) override
    {
        // Names must match in upper case as written here. Numbers are handed over as double, and
        // the column counts from 1 while column_ counts from 0. Returning false tells the
        // expression that the name is not one of these.
        if (name == QLatin1String("PAGENUMBER"))
            value = double(rep_.PageNumber());
        else if (name == QLatin1String("COLUMNNUMBER"))
            value = double(column_ + 1);
        else if (name == QLatin1String("REPORTTITLE"))
            value = textOf(report_, "ReportTitle");
        else
            return false;
        return true;
    }

private:
    // Set-up.
    void geometry();
    void planBands();
    Plan planOf(TControl* c);
    TReportDataSource* sourceOf(QObject* dataSet);
    TReportDataSource* sourceNamed(const QString& name);

    // Band instances.
    double renderBand(BandPlan& b, double width, std::vector<TPageItem>& out);
    // `inBand`: the items are a band's, placed on the page later; the
    // background boxes are marked so that placing can leave out those that
    // show nothing.
    double renderPrintable(Plan& p, std::vector<TPageItem>& out, bool inBand = false);
    QString printableText(Plan& p);
    void place(BandPlan& b, double x, double y, double width, std::vector<TPageItem>& items, double height);
    void afterPrint(BandPlan& b);

    // Flow.
    void newPage();
    void endPage(bool last);
    void printFullWidth(BandPlan* b);
    void printColumnBand(BandPlan* b, bool detail);
    // The slack of 0.01 covers rounding in the summed heights: with the limit at 1000 and y_ at
    // 980, a band 20.005 high still fits.
    bool fits(double height) const { return y_ + height <= bottomLimit_ + 0.01; }
    void nextColumnOrPage();
    void updateAggregates();

    TQuickRep& rep_;
    TControl* report_;
    std::function<void(int)> pageDone_;
    std::function<void(int)> progress_;
    TReportDocument& doc_;

    QSizeF page_;
    double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    int columns_ = 1;
    double colSpace_ = 0, colWidth_ = 0, fullWidth_ = 0;
    bool firstPageHeader_ = true, lastPageFooter_ = true, printIfEmpty_ = true;
    FrameLook reportFrame_;

    std::vector<Plan> body_;
    std::optional<BandPlan> title_, colHeader_, detail_, summary_, pageHeader_, pageFooter_;
    // Addresses of elements inside the item vectors of the six band slots. They stay valid only
    // while those vectors are neither resized nor moved, so they are collected after all slots are
    // filled.
    std::vector<Plan*> aggregates_;  // expressions with totals, anywhere in the report
    TReportDataSource* master_ = nullptr;
    // Sources whose run has begun, in that order, each listed once; run() ends them in reverse.
    std::vector<TReportDataSource*> running_;

    // Flow state.
    TReportPage* page_ptr_ = nullptr;
    int pageNo_ = 0;
    // y_ is where the next band goes and bottomLimit_ is where the footer's area begins.
    // columnTop_ is where each column of the page starts, and columnMaxY_ is the lowest end of any
    // column so far, below which the summary goes.
    double y_ = 0, bottomLimit_ = 0, columnTop_ = 0, columnMaxY_ = 0;
    // The lowest point anything placed on the page so far reaches.
    double pageInkBottom_ = 0;
    std::vector<char> shownScratch_;
    // Counted from 0 and set back to 0 by each new page.
    int column_ = 0;
    bool bodyPrinted_ = false;  // a detail or summary is on the page
    int bandCounter_ = 0;
    int detailNo_ = 0;
    int recordCount_ = 0;
    bool columnUsed_ = false;   // a detail is in the current column
    // Shared by headers, footers, the title and the summary. Whatever is rendered here is lost as
    // soon as a page or column break renders another of these bands.
    std::vector<TPageItem> scratch_;
    // Kept apart from scratch_ because a break may happen between rendering a detail and placing
    // it, and the headers and footers printed then would overwrite it.
    std::vector<TPageItem> instance_;  // the detail band being placed
};

bool Layout::FieldValue(const QString& qualifier, const QString& field, QVariant& value)
{
    // A name without a qualifier belongs to the report's own data set.
    TReportDataSource* src = qualifier.isEmpty() ? master_ : sourceNamed(qualifier);
    if (!src || !src->Active())
        return false;
    const int i = src->FieldIndex(field);
    if (i < 0)
        return false;
    // With no current record the field still counts as known: the value is invalid but the result
    // is true, which differs from an unknown name.
    value = src->HasRecord() ? src->Value(i) : QVariant();
    return true;
}

// Every data source enters the layout here. The first request begins its run and later requests
// find it in the list, so BeginRun is called once however many controls share the data set.
TReportDataSource* Layout::sourceOf(QObject* dataSet)
{
    TReportDataSource* s = dataSet ? rep_.DataSourceOf(dataSet) : nullptr;
    if (s && std::find(running_.begin(), running_.end(), s) == running_.end()) {
        running_.push_back(s);
        s->BeginRun();
    }
    return s;
}

TReportDataSource* Layout::sourceNamed(const QString& name)
{
    // Sources already running are tried first, ignoring case; only then is the report's lookup
    // asked. A data set first met in an expression thus begins its run in the middle of the layout
    // and is ended with the others.
    for (TReportDataSource* s : running_)
        if (s->Name().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    if (rep_.FindDataSetByName)
        if (QObject* ds = rep_.FindDataSetByName(name))
            return sourceOf(ds);
    return nullptr;
}

void Layout::geometry()
{
    page_ = ReportPageSize(report_);
    const TPersistent* pg = subOf(report_, "Page");
    auto px = [this](double v) { return ReportUnitsToPx(report_, v); };
    left_ = pg ? px(floatOf(pg, "LeftMargin")) : 0;
    right_ = pg ? px(floatOf(pg, "RightMargin")) : 0;
    top_ = pg ? px(floatOf(pg, "TopMargin")) : 0;
    bottom_ = pg ? px(floatOf(pg, "BottomMargin")) : 0;
    columns_ = pg ? qMax(1, intOf(pg, "Columns", 1)) : 1;
    colSpace_ = pg ? px(floatOf(pg, "ColumnSpace")) : 0;
    fullWidth_ = qMax(1.0, page_.width() - left_ - right_);
    // The gaps are taken off before dividing: a full width of 718 with three columns 19 apart
    // gives (718 - 38) / 3, about 226.7 each. The floor of 1 keeps the width positive when the
    // margins or gaps use up the page.
    colWidth_ = qMax(1.0, (fullWidth_ - (columns_ - 1) * colSpace_) / columns_);
    // Bit 1 allows the page header on the first page and bit 2 the footer on the last. The
    // fallback 3 sets both; a value of 2 leaves the header off page one.
    const quint32 options = quint32(intOf(report_, "Options", 3));
    firstPageHeader_ = options & 1;
    lastPageFooter_ = options & 2;
    printIfEmpty_ = boolOf(report_, "PrintIfEmpty", true);
    reportFrame_ = frameOf(report_);
}

// Turns a control's properties into a Plan. It also begins the run of the data set the control
// names, so it must run after the guard in run() that ends the runs is in place.
Plan Layout::planOf(TControl* c)
{
    Plan p;
    p.control = c;
    p.kind = kindOf(c);
    p.rect = QRectF(c->Left(), c->Top(), c->Width(), c->Height());
    p.font = effectiveFont(c, &p.fontColor);
    const bool transparent = boolOf(c, "Transparent");
    // An invalid colour leaves the background unset just as Transparent does, and then no box is
    // drawn.
    const QColor back = ColorToQColor(intOf(c, "Color", 0xFFFFFF));
    if (!transparent && back.isValid())
        p.back = back;
    p.alignment = qtAlignment(intOf(c, "Alignment"));
    p.autoSize = boolOf(c, "AutoSize");
    p.autoStretch = boolOf(c, "AutoStretch");
    p.wordWrap = boolOf(c, "WordWrap");
    p.frame = frameOf(c);
    p.onPrint = rep_.OnPrintOf(c);
    p.caption = textOf(c, "Caption");
    if (c->FindProp(QStringLiteral("DataSet"))) {
        p.source = sourceOf(refOf(c, "DataSet"));
        // The field is looked up once, so the data set has to be active while the bands are
        // planned.
        if (p.source && p.source->Active())
            p.field = p.source->FieldIndex(textOf(c, "DataField"));
    }
    p.mask = textOf(c, "Mask");
    switch (p.kind) {
    case PKind::Expr: {
        p.expr.emplace(textOf(c, "Expression"));
        // The bindings are attached here, before the expression is evaluated for the first time.
        for (auto [name, value] : rep_.ExpressionBindings(c).asKeyValueRange())
            p.expr->Bind(name, value);
        p.resetAfterPrint = boolOf(c, "ResetAfterPrint");
        break;
    }
    case PKind::SysData:
        p.sysData = intOf(c, "Data");
        // For this kind the caption holds the Text property, which is printed in front of the
        // value.
        p.caption = textOf(c, "Text");
        break;
    case PKind::ExprMemo: {
        const auto* lines = SubObject<TStrings>(c, QStringLiteral("Lines"));
        p.memoLines = lines ? lines->Lines() : QStringList();
        // Collects the expressions between braces, line by line from left to right. printableText
        // scans the same way and takes them by position, so the two loops must stay in step.
        // "Total {SUM(A)} of {B}" gives "SUM(A)" and then "B"; an opening brace without a closing
        // one ends the line's scan and stays plain text.
        for (const QString& line : p.memoLines) {
            int from = 0;
            for (;;) {
                const int open = line.indexOf(QLatin1Char('{'), from);
                const int close = open < 0 ? -1 : line.indexOf(QLatin1Char('}'), open + 1);
                if (close < 0)
                    break;
                // Takes what lies between the braces: with them at 6 and 13, the six characters
                // starting at 7.
                p.memoExprs.emplace_back(line.mid(open + 1, close - open - 1));
                from = close + 1;
            }
        }
        p.removeBlankLines = boolOf(c, "RemoveBlankLines");
        break;
    }
    case PKind::RichText: {
        const auto* lines = SubObject<TStrings>(c, QStringLiteral("Lines"));
        p.staticDocument = RichTextDocument(lines ? lines->Text().toUtf8() : QByteArray(), p.font);
        break;
    }
    case PKind::DBImage:
    case PKind::Image:
        // Without a renderer the picture draws nothing, though its frame still appears.
        p.renderer = FindPrintableRenderer(c->ClassName());
        p.loadCustomImage = rep_.OnLoadCustomImageOf(c);
        break;
    default:
        break;
    }
    return p;
}

void Layout::planBands()
{
    // Report body: printables placed outside the bands, drawn on every page.
    for (int i = 0; i < report_->ControlCount(); ++i) {
        TControl* c = report_->Controls(i);
        if (!IsBand(c) && c->Enabled() && kindOf(c) != PKind::Other)
            body_.push_back(planOf(c));
    }
    // Fills a slot from the report's band of that type. A missing band leaves the slot empty, and
    // the flow code tests each slot before using it.
    auto make = [this](TQRBandType type, std::optional<BandPlan>& slot) {
        TControl* band = ReportBand(report_, type);
        if (!band)
            return;
        BandPlan b;
        b.band = band;
        b.type = type;
        b.height = qMax(0, band->Height());
        const QColor color = ColorToQColor(intOf(band, "Color", 0xFFFFFF));
        // White equals the page, so such a band gets no fill of its own.
        if (color.isValid() && color != QColor(Qt::white))
            b.color = color;
        b.frame = frameOf(band);
        b.forceNewPage = boolOf(band, "ForceNewPage");
        b.forceNewColumn = boolOf(band, "ForceNewColumn");
        for (int i = 0; i < band->ControlCount(); ++i) {
            TControl* c = band->Controls(i);
            if (!c->Enabled() || kindOf(c) == PKind::Other)
                continue;
            b.items.push_back(planOf(c));
            const Plan& p = b.items.back();
            // Data 3 prints the page number and 6 the detail number. Like totals, both can change
            // between measuring a detail band and placing it, so the band has to be rendered a
            // second time.
            if ((p.kind == PKind::Expr && p.expr->HasAggregates()) ||
                (p.kind == PKind::SysData && (p.sysData == 3 || p.sysData == 6)))
                b.pageDependent = true;
        }
        slot = std::move(b);
    };
    make(TQRBandType::rbTitle, title_);
    make(TQRBandType::rbColumnHeader, colHeader_);
    make(TQRBandType::rbDetail, detail_);
    make(TQRBandType::rbSummary, summary_);
    make(TQRBandType::rbPageHeader, pageHeader_);
    make(TQRBandType::rbPageFooter, pageFooter_);
    // Runs after all six slots are in their final place, since it keeps pointers to the items
    // within them.
    for (auto* slot : {&title_, &colHeader_, &detail_, &summary_, &pageHeader_, &pageFooter_})
        if (*slot)
            for (Plan& p : (*slot)->items)
                if ((p.kind == PKind::Expr && p.expr->HasAggregates()) ||
                    (p.kind == PKind::ExprMemo &&
                     std::any_of(p.memoExprs.begin(), p.memoExprs.end(), [](const TQRExpression& e) { return e.HasAggregates(); })))
                    aggregates_.push_back(&p);
}

// Makes the text for the current record and page, evaluating anew on each call. The print handler
// is called each time too, so it runs again for a band that is rendered twice.
QString Layout::printableText(Plan& p)
{
    QString value;
    switch (p.kind) {
    case PKind::Label:
        value = p.caption;
        break;
    case PKind::DBText:
        if (p.source && p.field >= 0 && p.source->HasRecord()) {
            if (!p.mask.isEmpty()) {
                const TReportFieldKind k = p.source->FieldKind(p.field);
                const QVariant v = p.source->Value(p.field);
                // The mask applies to valid numbers and dates only; other kinds and invalid values
                // print the source's own text.
                if (v.isValid() && (k == TReportFieldKind::Integer || k == TReportFieldKind::Float ||
                                    k == TReportFieldKind::DateTime))
                    value = QRExprValueText(k == TReportFieldKind::DateTime ? QVariant(v.toDateTime()) : QVariant(v.toDouble()),
                                            p.mask);
                else
                    value = p.source->Text(p.field);
            } else {
                value = p.source->Text(p.field);
            }
        }
        break;
    case PKind::Expr:
        // The layout passes itself as context, so field names and variables in the expression come
        // back to FieldValue and Variable.
        value = QRExprValueText(p.expr->Evaluate(*this), p.mask);
        break;
    case PKind::SysData: {
        QString data;
        // The clock is read at each rendering, so bands of one report can show different times.
        const QDateTime now = QDateTime::currentDateTime();
        switch (p.sysData) {
        case 0: data = now.toString(QStringLiteral("HH:mm:ss")); break;
        case 1: data = now.toString(QStringLiteral("yyyy-MM-dd")); break;
        case 2: data = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); break;
        case 3: data = QString::number(pageNo_); break;
        case 4: data = textOf(report_, "ReportTitle"); break;
        // Remains 0 when there is no active data set to walk through.
        case 5: data = QString::number(recordCount_); break;
        case 6: data = QString::number(detailNo_); break;
        default: break;
        }
        value = p.caption + data;
        break;
    }
    case PKind::ExprMemo: {
        QStringList out;
        // Runs on across the lines, because the expressions of the whole memo sit in one list.
        size_t e = 0;
        for (const QString& line : p.memoLines) {
            QString text;
            int from = 0;
            for (;;) {
                const int open = line.indexOf(QLatin1Char('{'), from);
                const int close = open < 0 ? -1 : line.indexOf(QLatin1Char('}'), open + 1);
                if (close < 0) {
                    text += line.mid(from);
                    break;
                }
                text += line.mid(from, open - from);
                if (e < p.memoExprs.size())
                    text += QRExprValueText(p.memoExprs[e++].Evaluate(*this));
                from = close + 1;
            }
            // Tested after the expressions are filled in, so a line holding only "{B}" disappears
            // when B is empty. Without the option it stays as a blank line.
            if (!(p.removeBlankLines && text.trimmed().isEmpty()))
                out << text;
        }
        value = out.join(QLatin1Char('\n'));
        break;
    }
    default:
        break;
    }
    if (p.onPrint)
        p.onPrint(p.control, value);
    return value;
}

// Appends the items of one printable and returns the bottom of its box after any growth.
// Coordinates are those of the control's parent: the band for a band's items, the page itself for
// body printables.
double Layout::renderPrintable(Plan& p, std::vector<TPageItem>& out, bool inBand)
{
    auto addBox = [&](const QRectF& r) {
        out.push_back(FillItem(r, p.back));
        if (inBand)
            out.back().band = kBackgroundBox;
    };
    QRectF r = p.rect;
    switch (p.kind) {
    case PKind::Label:
    case PKind::DBText:
    case PKind::Expr:
    case PKind::SysData:
    case PKind::ExprMemo: {
        const QString text = normalizedBreaks(printableText(p));
        if (!p.metrics)
            p.metrics = &metrics().of(p.font);
        const QFontMetricsF& fm = p.metrics->fm;
        // Auto-size takes precedence: the box follows the text, so there is nothing to wrap to.
        const bool wrap = p.wordWrap && !p.autoSize;
        // The width of a text of one line, once measured.
        double advance = -1;
        if (p.autoSize) {
            double w = 0;
            qsizetype lineCount = 1;
            if (text.contains(QLatin1Char('\n'))) {
                const QStringList lines = text.split(QLatin1Char('\n'));
                for (const QString& line : lines)
                    w = qMax(w, fm.horizontalAdvance(line));
                lineCount = lines.size();
            } else {
                w = advance = fm.horizontalAdvance(text);
            }
            // Rounded up so that the box is not a fraction narrower than its text.
            w = std::ceil(w);
            // An auto-sized text is as high as its lines, so a large font is not cut off.
            r.setHeight(qMax(r.height(), std::ceil(fm.height() + double(lineCount - 1) * fm.lineSpacing())));
            // The aligned edge stays in place. For a box from 100 to 200 and a text 30 wide, right
            // alignment gives 170 to 200, centred 135 to 165 and left 100 to 130.
            if (p.alignment == Qt::AlignRight)
                r.setLeft(r.right() - w);
            else if (p.alignment == Qt::AlignHCenter)
                r = QRectF(r.center().x() - w / 2, r.top(), w, r.height());
            else
                r.setWidth(w);
        }
        if (p.autoStretch && !text.isEmpty()) {
            // With both wrap flags, a single word wider than the box is broken too, and the height
            // counts that extra line.
            const int flags = p.alignment | Qt::AlignTop | (wrap ? Qt::TextWrapAnywhere | Qt::TextWordWrap : 0);
            // Measured in a very tall rectangle so that the height is not limited. The result can
            // only raise the designed height, not lower it.
            const QRectF need = fm.boundingRect(QRectF(0, 0, qMax(1.0, r.width()), 1e6), flags, text);
            r.setHeight(qMax(r.height(), std::ceil(need.height())));
        }
        // Added once the box has its final size and ahead of the text, which must lie over it.
        if (p.back.isValid())
            addBox(r);
        // An empty text makes no text item, but its background and frame are still drawn.
        if (!text.isEmpty()) {
            TPageItem it;
            it.kind = TPageItem::Text;
            it.rect = r;
            it.text = text;
            it.font = p.font;
            it.color = p.fontColor;
            it.alignment = p.alignment;
            it.wordWrap = wrap;
            // A wrapping text as wide as its box or narrower stays on one line.
            if (!p.font.italic() && !text.contains(QLatin1Char('\n'))) {
                if (advance < 0)
                    advance = fm.horizontalAdvance(text);
                // Only a text sure to stay on one line can drop its clip. Italic texts, texts with
                // breaks and texts that really wrap keep the item's default.
                if (!wrap || advance <= r.width())
                    it.clip = !inkFits(*p.metrics, text, advance, r, p.alignment);
            }
            out.push_back(std::move(it));
        }
        break;
    }
    case PKind::RichText:
    case PKind::DBRichText: {
        std::shared_ptr<QTextDocument> doc = p.staticDocument;
        if (p.kind == PKind::DBRichText) {
            QByteArray bytes;
            // Blob fields hand over their raw bytes; other fields pass their text as UTF-8.
            if (p.source && p.field >= 0 && p.source->HasRecord())
                bytes = p.source->FieldKind(p.field) == TReportFieldKind::Blob ? p.source->Bytes(p.field)
                                                                               : p.source->Text(p.field).toUtf8();
            // A new document for each rendering, since items already placed still hold the one
            // made for an earlier record.
            doc = RichTextDocument(bytes, p.font);
        }
        if (doc) {
            // The width must be set before the size is asked, because the height depends on where
            // the lines wrap. For the shared static document it is the same width each time, as
            // p.rect does not change.
            doc->setTextWidth(qMax(1.0, r.width()));
            if (p.autoStretch)
                r.setHeight(qMax(r.height(), std::ceil(doc->size().height())));
            if (p.back.isValid())
                addBox(r);
            TPageItem it;
            it.kind = TPageItem::RichText;
            it.rect = r;
            it.document = doc;
            it.text = doc->toPlainText();
            out.push_back(std::move(it));
        }
        break;
    }
    case PKind::Shape: {
        const QPen pen = penOf(subOf(p.control, "Pen"));
        const TPersistent* brush = subOf(p.control, "Brush");
        QColor fill;
        // A missing or clear brush leaves the fill colour invalid.
        if (brush && intOf(brush, "Style") != 1)  // bsClear: not filled
            fill = ColorToQColor(intOf(brush, "Color", 0xFFFFFF));
        const int shape = intOf(p.control, "Shape");
        // The pen is drawn inside the object's box.
        const double half = pen.style() == Qt::NoPen ? 0 : pen.widthF() / 2;
        // Half the pen is taken off each side: with a pen of 4, a box from 0 to 100 is outlined
        // from 2 to 98, and the stroke reaches exactly to the box's edges.
        const QRectF inner = r.adjusted(half, half, -half, -half);
        switch (shape) {
        case 1:  // circle
            out.push_back(ShapeItem(TPageItem::Ellipse, inner, pen, fill));
            break;
        // Shapes 2 and 3 are single lines through the middle of the box, vertical and horizontal.
        // Shapes 4 and 5 are pairs of lines along top and bottom, and along left and right.
        case 2: addLine(out, QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()), pen); break;
        case 3: addLine(out, QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()), pen); break;
        case 4:
            addLine(out, QPointF(r.left(), inner.top()), QPointF(r.right(), inner.top()), pen);
            addLine(out, QPointF(r.left(), inner.bottom()), QPointF(r.right(), inner.bottom()), pen);
            break;
        case 5:
            addLine(out, QPointF(inner.left(), r.top()), QPointF(inner.left(), r.bottom()), pen);
            addLine(out, QPointF(inner.right(), r.top()), QPointF(inner.right(), r.bottom()), pen);
            break;
        // Shape 0 and any unknown number are drawn as a rectangle.
        default:
            out.push_back(ShapeItem(TPageItem::Rect, inner, pen, fill));
            break;
        }
        break;
    }
    case PKind::Image:
    case PKind::DBImage:
        if (p.renderer) {
            const TQRPrintContext ctx{p.control, r, p.source, p.field, p.loadCustomImage};
            // The renderer returns the box it settled on, so the frame and the reported bottom
            // follow the picture rather than the design.
            r = p.renderer->Print(ctx, out);
        }
        break;
    case PKind::Other:
        break;
    }
    // Drawn last, so the frame lies over the content and surrounds the box as it ended up.
    addFrame(out, p.frame, r);
    return r.bottom();
}

// Renders a band with its own top left corner as origin and returns the height this instance
// needs; place() moves the items to the page afterwards. It changes no flow position, so a band
// can be measured first and rendered again after a break.
double Layout::renderBand(BandPlan& b, double width, std::vector<TPageItem>& out)
{
    out.clear();
    if (b.color.isValid())
        out.push_back(FillItem(QRectF(), b.color));  // its box is set once the height is known
    double height = b.height;
    for (Plan& p : b.items) {
        const double bottom = renderPrintable(p, out, true);
        // Only stretching printables make the band grow. In a band 20 high, a text starting at 5
        // and stretched to 60 ends at 65, and so does the band.
        if (p.autoStretch)
            height = qMax(height, bottom);
    }
    // A band that grew asks its pictures how high they need to be.
    if (height > b.height)
        for (const Plan& p : b.items)
            if (p.renderer) {
                // Passes the designed box, not a stretched one; the height the renderer asks for
                // counts from the printable's top.
                const TQRPrintContext ctx{p.control, p.rect, p.source, p.field, p.loadCustomImage};
                height = qMax(height, p.rect.top() + p.renderer->ExpandedHeight(ctx));
            }
    if (b.color.isValid())
        out.front().rect = QRectF(0, 0, width, height);
    addFrame(out, b.frame, QRectF(0, 0, width, height));
    return height;
}

// Moves a rendered band onto the current page and leaves the item vector empty for reuse. It does
// not advance y_; the callers do that with the height they got from renderBand.
void Layout::place(BandPlan& b, double x, double y, double width, std::vector<TPageItem>& items, double height)
{
    (void)width;
    (void)height;
    // One number per placed instance, running on through the whole report rather than starting
    // again on each page.
    const int id = bandCounter_++;
    const QPointF offset(x, y);
    // A printable's background box in the colour behind it (the band's, or
    // the white page) shows nothing when nothing drawn before it lies under
    // it: no printable of the page itself, nothing of an earlier band
    // reaching down into it, nothing earlier in this band.
    const QColor behind = b.color.isValid() ? b.color : QColor(Qt::white);
    // A band's own fill is item 0 and is not counted as something lying under a box: it is the
    // very colour the box is compared with.
    const size_t bandFill = b.color.isValid() ? 1 : 0;
    auto& shown = shownScratch_;
    shown.assign(items.size(), 1);
    // What was drawn before in this band, by cells of the band's area, so a
    // box asks only its neighbours (a band of thousands of printables would
    // otherwise compare every pair). Rects over many cells are kept aside.
    constexpr double kCell = 64;
    constexpr int kMostCells = 64;
    QHash<quint64, std::vector<size_t>> cells;
    std::vector<size_t> wide;
    const auto cellRange = [](const QRectF& r, int& x0, int& x1, int& y0, int& y1) {
        // Rounded down rather than cut towards zero, so -5 falls in cell -1 and not in cell 0. A
        // range from 10 to 200 covers cells 0 to 3.
        x0 = int(std::floor(r.left() / kCell));
        x1 = int(std::floor(r.right() / kCell));
        y0 = int(std::floor(r.top() / kCell));
        y1 = int(std::floor(r.bottom() / kCell));
    };
    // Packs both cell numbers into one key. The cast to 32 bits unsigned keeps the sign bits of a
    // negative cy out of the upper half.
    const auto key = [](int cx, int cy) { return (quint64(quint32(cx)) << 32) | quint32(cy); };
    const auto drawn = [&](size_t j) {
        const QRectF r = inkOf(items[j]);
        int x0, x1, y0, y1;
        cellRange(r, x0, x1, y0, y1);
        // An item of 700 by 400 from the origin covers 11 by 7 = 77 cells and goes to the separate
        // list, which every box checks in full.
        if (qint64(x1 - x0 + 1) * (y1 - y0 + 1) > kMostCells) {
            wide.push_back(j);
            return;
        }
        for (int cx = x0; cx <= x1; ++cx)
            for (int cy = y0; cy <= y1; ++cy)
                cells[key(cx, cy)].push_back(j);
    };
    for (size_t k = 0; k < items.size(); ++k) {
        const TPageItem& it = items[k];
        // The last test needs y added, because the item is still in band coordinates while
        // pageInkBottom_ is in page coordinates.
        const bool candidate = it.kind == TPageItem::Fill && it.band == kBackgroundBox && body_.empty() &&
                               it.fill == behind && pageInkBottom_ <= y + it.rect.top();
        if (candidate) {
            bool under = false;
            for (size_t j : wide)
                under = under || inkOf(items[j]).intersects(it.rect);
            int x0, x1, y0, y1;
            cellRange(it.rect, x0, x1, y0, y1);
            // A box over too many cells is compared directly with the earlier items that are
            // shown, which costs less than visiting all its cells.
            if (!under && qint64(x1 - x0 + 1) * (y1 - y0 + 1) > kMostCells) {
                for (size_t j = bandFill; j < k && !under; ++j)
                    under = shown[j] && inkOf(items[j]).intersects(it.rect);
            } else {
                for (int cx = x0; cx <= x1 && !under; ++cx)
                    for (int cy = y0; cy <= y1 && !under; ++cy)
                        if (auto c = cells.constFind(key(cx, cy)); c != cells.cend())
                            for (size_t j : *c)
                                if (inkOf(items[j]).intersects(it.rect)) {
                                    under = true;
                                    break;
                                }
            }
            // The box stays only if it has something to cover: a white box on the white page is
            // kept when a line drawn earlier in the band runs beneath it.
            shown[k] = under;
        }
        // A dropped box leaves no ink, so it must not count as lying under later ones.
        if (k >= bandFill && shown[k])
            drawn(k);
    }
    // A separate pass, because the test above needs all the items in place and in band
    // coordinates, while this one shifts them and moves them away.
    for (size_t k = 0; k < items.size(); ++k) {
        TPageItem& it = items[k];
        if (!shown[k])
            continue;
        it.rect.translate(offset);
        // Pictures carry a second rectangle that has to move along with the box.
        if (it.kind == TPageItem::Picture)
            it.target.translate(offset);
        // Replaces the background mark as well, so no placed item keeps kBackgroundBox.
        it.band = id;
        pageInkBottom_ = qMax(pageInkBottom_, inkOf(it).bottom());
        page_ptr_->items.push_back(std::move(it));
    }
    items.clear();
    // Totals are reset on placing, not on rendering, so a band rendered twice shows the same
    // totals both times.
    afterPrint(b);
}

void Layout::afterPrint(BandPlan& b)
{
    for (Plan& p : b.items)
        if (p.kind == PKind::Expr && p.resetAfterPrint)
            p.expr->ResetAggregates();
}

// Adds the current record to every running total. Call it once per detail record, while the data
// set still stands on that record.
void Layout::updateAggregates()
{
    for (Plan* p : aggregates_) {
        if (p->kind == PKind::Expr)
            p->expr->UpdateAggregates(*this);
        else
            for (TQRExpression& e : p->memoExprs)
                e.UpdateAggregates(*this);
    }
}

void Layout::printFullWidth(BandPlan* b)
{
    if (!b)
        return;
    const double h = renderBand(*b, fullWidth_, scratch_);
    place(*b, left_, y_, fullWidth_, scratch_, h);
    y_ += h;
    // Kept up to date so that columnMaxY_ is not left above a full-width band.
    columnMaxY_ = qMax(columnMaxY_, y_);
}

// Starts a page in a fixed order: page header, title on page one, then the first column's header.
// All flow state of the page is set before the first band, because printing a band already reads
// y_ and the page pointer.
void Layout::newPage()
{
    ++pageNo_;
    // Set before the event and the bands, since the PAGENUMBER variable reads it from the report.
    rep_.setPageNumber(pageNo_);
    // The start-page event may end the run before the page exists (the
    // first page's ran before the data set was moved).
    if (rep_.OnStartPage && pageNo_ > 1)
        rep_.OnStartPage(rep_);
    doc_.pages.emplace_back();
    page_ptr_ = &doc_.pages.back();
    pageInkBottom_ = 0;
    page_ptr_->size = page_;
    bodyPrinted_ = false;
    columnUsed_ = false;
    column_ = 0;
    y_ = top_;
    const double footer = pageFooter_ ? pageFooter_->height : 0;
    // The footer's designed height is kept free: a page 1123 high with a bottom margin of 38 and a
    // footer of 40 can be filled down to 1045.
    bottomLimit_ = page_.height() - bottom_ - footer;
    // The body's printables lie behind the bands.
    for (Plan& p : body_)
        renderPrintable(p, page_ptr_->items);
    if (pageHeader_ && (pageNo_ > 1 || firstPageHeader_))
        printFullWidth(&*pageHeader_);
    if (pageNo_ == 1 && title_)
        printFullWidth(&*title_);
    // Taken below the header and title, so that further columns start under them and not at the
    // page's top.
    columnTop_ = y_;
    columnMaxY_ = y_;
    if (colHeader_)
        printColumnBand(&*colHeader_, false);
}

// Finishes the current page. The footer is rendered here, after the last band of the page, so its
// expressions see the totals of the records placed so far.
void Layout::endPage(bool last)
{
    if (pageFooter_ && (!last || lastPageFooter_)) {
        const double h = renderBand(*pageFooter_, fullWidth_, scratch_);
        place(*pageFooter_, left_, page_.height() - bottom_ - pageFooter_->height, fullWidth_, scratch_, h);
    }
    if (reportFrame_.any()) {
        std::vector<TPageItem> frame;
        // Encloses the area inside the margins. These lines are already in page coordinates and go
        // straight to the page without place().
        addFrame(frame, reportFrame_, QRectF(left_, top_, fullWidth_, page_.height() - top_ - bottom_));
        for (TPageItem& it : frame)
            page_ptr_->items.push_back(std::move(it));
    }
    // Called when nothing more will be added to this page.
    if (pageDone_)
        pageDone_(pageNo_);
}

void Layout::nextColumnOrPage()
{
    if (column_ + 1 < columns_) {
        ++column_;
        // The next column starts level with the first one and repeats the column header; after a
        // page break newPage prints it instead.
        y_ = columnTop_;
        if (colHeader_)
            printColumnBand(&*colHeader_, false);
    } else {
        endPage(false);
        newPage();
    }
    // Marks the column as empty again, which lets the waiting band be placed whatever its height.
    columnUsed_ = false;
}

void Layout::printColumnBand(BandPlan* b, bool detail)
{
    if (!detail) {
        const double h = renderBand(*b, colWidth_, scratch_);
        place(*b, left_ + column_ * (colWidth_ + colSpace_), y_, colWidth_, scratch_, h);
        y_ += h;
        columnMaxY_ = qMax(columnMaxY_, y_);
        return;
    }
    // Rendered before the break is decided, because the height depends on the record's texts.
    double h = renderBand(*b, colWidth_, instance_);
    // The bodyPrinted_ test keeps a forced break from leaving a page with headers only, such as
    // the first one.
    if (b->forceNewPage && bodyPrinted_) {
        endPage(false);
        newPage();
    } else if ((b->forceNewColumn && columnUsed_) || (!fits(h) && columnUsed_)) {
        // A band taller than an empty column is printed there anyway.
        nextColumnOrPage();
    }
    // Done after any break, so the footer of the finished page and the headers of the new one do
    // not yet include this record, while the band itself does.
    updateAggregates();
    ++detailNo_;
    // Totals and page numbers change with the record and the page.
    if (b->pageDependent)
        h = renderBand(*b, colWidth_, instance_);
    place(*b, left_ + column_ * (colWidth_ + colSpace_), y_, colWidth_, instance_, h);
    bodyPrinted_ = true;
    columnUsed_ = true;
    y_ += h;
    columnMaxY_ = qMax(columnMaxY_, y_);
}

void Layout::run()
{
    doc_.pages.clear();
    doc_.title = textOf(report_, "ReportTitle");
    geometry();
    // Its destructor ends the runs on every way out, including the early return for an empty
    // report and an exception passing through. It must exist before the first sourceOf call below,
    // as that call begins a run.
    struct EndRuns {
        Layout* l;
        ~EndRuns()
        {
            for (auto it = l->running_.rbegin(); it != l->running_.rend(); ++it)
                (*it)->EndRun();
            l->rep_.setPageNumber(0);
        }
    } endRuns{this};
    // The report's own data set is requested ahead of the controls' and therefore begins first and
    // ends last.
    master_ = sourceOf(refOf(report_, "DataSet"));
    planBands();
    // The first page starts before the data set is moved to its first
    // record, so that the event sees the data set as the user left it.
    rep_.setPageNumber(1);
    if (rep_.OnStartPage)
        rep_.OnStartPage(rep_);
    // Back to 0 until newPage counts the first page; newPage skips the event for page 1 because it
    // has just run here.
    rep_.setPageNumber(0);
    const bool walk = detail_ && master_ && master_->Active();
    if (walk) {
        master_->First();
        recordCount_ = master_->RecordCount();
    }
    // Tested after the move to the first record. A report without a data set is not empty: its
    // detail band prints once.
    const bool empty = detail_ && master_ && (!master_->Active() || master_->Eof());
    // Leaves the document without pages, and the final progress call is not made.
    if (empty && !printIfEmpty_)
        return;
    newPage();
    if (detail_) {
        if (walk) {
            int done = 0, lastPercent = -1;
            while (!master_->Eof()) {
                printColumnBand(&*detail_, true);
                ++done;
                if (progress_ && recordCount_ > 0) {
                    // Widened to 64 bits because the product with 100 outgrows an int from about
                    // 21 million records. Record 7 of 300 gives 2, and the callback is called only
                    // when the whole percentage changes.
                    const int percent = int(qint64(done) * 100 / recordCount_);
                    if (percent != lastPercent) {
                        lastPercent = percent;
                        progress_(percent);
                    }
                }
                // Moves on only after the band is placed, since rendering and totals both read the
                // current record.
                master_->Next();
            }
        } else if (!master_) {
            printColumnBand(&*detail_, true);  // no data set: the detail band once
        }
    }
    if (summary_) {
        // The summary goes below the longest column: with columns ending at 500 and 320, it starts
        // at 500.
        y_ = qMax(y_, columnMaxY_);
        column_ = 0;
        double h = renderBand(*summary_, fullWidth_, scratch_);
        // A summary that does not fit moves to a new page only if this one already holds a detail.
        // Otherwise a new page would offer no more room, and it is printed here.
        if ((summary_->forceNewPage && bodyPrinted_) || (!fits(h) && bodyPrinted_)) {
            endPage(false);
            newPage();
            // The footer and headers printed by the break have overwritten scratch_, and the page
            // number has changed, so the first rendering cannot be used.
            h = renderBand(*summary_, fullWidth_, scratch_);
        }
        place(*summary_, left_, y_, fullWidth_, scratch_, h);
        y_ += h;
    }
    endPage(true);
    if (progress_)
        progress_(100);
}

} // namespace

double ReportUnitsToPx(const TControl* report, double value)
{
    // Without a Units property the value is taken as millimetres. For native units, 100 means 10
    // mm.
    switch (intOf(report, "Units")) {
    case 1: return value * kReportDpi;           // inches
    case 2: return value;                        // pixels
    case 4: return MmToReportPx(value / 10.0);   // native: 0.1 mm
    default: return MmToReportPx(value);         // millimetres (and characters)
    }
}

QSizeF ReportPageSize(const TControl* report)
{
    // Paper sizes in millimetres, by TQRPaperSize (0 Default .. 27 Custom).
    static const double paper[][2] = {
        {210, 297},     {215.9, 279.4}, {215.9, 279.4}, {279.4, 431.8}, {431.8, 279.4}, {215.9, 355.6},
        {139.7, 215.9}, {184.15, 266.7}, {297, 420},    {210, 297},     {210, 297},     {148, 210},
        {250, 354},     {182, 257},     {215.9, 330.2}, {215, 275},     {254, 355.6},   {279.4, 431.8},
        {215.9, 279.4}, {98.4, 225.4},  {104.8, 241.3}, {114.3, 263.5}, {120.65, 279.4}, {127, 292.1},
        {431.8, 558.8}, {558.8, 863.6}, {863.6, 1117.6}};
    const TPersistent* pg = subOf(report, "Page");
    if (!pg)
        return QSizeF(MmToReportPx(210), MmToReportPx(297));
    // Entry 9 is 210 by 297 mm and also serves when the property is missing.
    const int size = intOf(pg, "PaperSize", 9);
    double w, h;
    // The table's rows are 0 to 26. Size 0 is left out on purpose of the test, and 27 or any
    // unknown number falls to the page's own measures as well.
    if (size >= 1 && size < int(std::size(paper))) {
        w = MmToReportPx(paper[size][0]);
        h = MmToReportPx(paper[size][1]);
    } else {
        // Default and Custom take the page's own width and length.
        w = ReportUnitsToPx(report, floatOf(pg, "Width", 210));
        h = ReportUnitsToPx(report, floatOf(pg, "Length", 297));
        // One unusable side replaces both, so the two sides still belong to the same paper.
        if (w <= 0 || h <= 0) {
            w = MmToReportPx(210);
            h = MmToReportPx(297);
        }
        // Returns before the orientation is looked at: the page's own width and length are used as
        // given.
        return QSizeF(w, h);
    }
    // Landscape swaps the sides of a listed size, so 210 by 297 becomes 297 by 210.
    if (intOf(pg, "Orientation") == 1)
        std::swap(w, h);
    return QSizeF(w, h);
}

// Runs one layout with fresh state. Earlier contents of the page document are discarded at the
// start, and either callback may be empty.
void LayoutReport(TQuickRep& report, TReportDocument& pages, const std::function<void(int)>& pageDone,
                  const std::function<void(int)>& progress)
{
    Layout(report, pages, pageDone, progress).run();
}
