#include "reports/report_layout_ops.h"

#include "core/data_module.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "inputdesign/design_surface_view.h"
#include "platform/components/component_stream.h"
#include "platform/components/font_convert.h"
#include "platform/components/persistent_types.h"
#include "platform/db/dataset.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/report/report_bands.h"
#include "reports/report_designer.h"

#include <QFontMetrics>
#include <QPointer>
#include <optional>

namespace {

// ---------------------------------------------------------------- the source pair

struct SourcePair {
    TDataSet* data = nullptr;
    TDBGridEh* grid = nullptr;
};

const QString& masterEntry()
{
    static const QString s = QStringLiteral("(主表)");
    return s;
}

TDataSet* sourceDataSet(const QString& dataSet)
{
    if (!DataMdl || dataSet.isEmpty())
        return nullptr;
    if (dataSet == masterEntry())
        return DataMdl->Tabledoc;
    return DataMdl->FindDetailAdoTable(dataSet.trimmed());
}

TDBGridEh* sourceGrid(const QString& dataSet)
{
    MainFrame* frame = MainFormFrame();
    if (!frame || dataSet.isEmpty())
        return nullptr;
    if (dataSet == masterEntry())
        return frame->DBGridDocs;
    return DataPageOf(*frame).GetCurDetailTablesDBGrid(dataSet.trimmed());
}

// ---------------------------------------------------------------- areas

// The bands the import and the batch operation name, by their captions.
std::optional<TQRBandType> bandOfCaption(const QString& caption)
{
    static const QList<QPair<QString, TQRBandType>> bands = {
        {QStringLiteral("标题区"), TQRBandType::rbTitle},       {QStringLiteral("表头区"), TQRBandType::rbColumnHeader},
        {QStringLiteral("细节区"), TQRBandType::rbDetail},      {QStringLiteral("汇总区"), TQRBandType::rbSummary},
        {QStringLiteral("页头区"), TQRBandType::rbPageHeader}, {QStringLiteral("页脚区"), TQRBandType::rbPageFooter},
    };
    for (const auto& [name, type] : bands)
        if (name == caption)
            return type;
    return std::nullopt;
}

const QString& bodyCaption()
{
    static const QString s = QStringLiteral("报表主体");
    return s;
}

// The printables of an area: its children that are not bands, in child order.
QList<TControl*> objectsOf(const TControl* container)
{
    QList<TControl*> out;
    for (int i = 0; i < container->ControlCount(); ++i)
        if (!IsBand(container->Controls(i)))
            out << container->Controls(i);
    return out;
}

// An object changes container: the container becomes its owner and its parent.
void moveInto(TControl* object, TControl* container)
{
    if (object->Owner() == container && object->Parent() == container)
        return;
    if (object->Owner())
        object->Owner()->RemoveComponent(object);
    container->InsertComponent(object);
    object->SetParent(container);
}

void setHeight(TControl* c, int height) { c->SetBounds(c->Left(), c->Top(), c->Width(), height); }

// ---------------------------------------------------------------- making objects

// The font an object prints with: its own, or (ParentFont) its container's.
QFont printFont(const TControl* c)
{
    for (const TControl* cur = c; cur; cur = cur->Parent())
        if (!cur->Parent() || !GetPropValue(cur, QStringLiteral("ParentFont")).toBool())
            return FontToQFont(SubObject<TPersistent>(const_cast<TControl*>(cur), QStringLiteral("Font")));
    return QFont();
}

class Maker {
public:
    Maker(TFormQRDesign& designer, TDataSet* data, TDBGridEh* grid) : designer_(designer), data_(data), grid_(grid) {}

    TControl* make(const char* cls, TControl* container)
    {
        return NewReportObject(designer_.QuickRep, container, QString::fromLatin1(cls));
    }
    // A caption of the field: as wide as its text in its font (the label
    // sizes itself to its caption).
    TControl* caption(TControl* container, const QString& field, int left, int top)
    {
        TControl* c = make("TQRLabel", container);
        c->SetCaption(field);
        const int width = qMax(1, QFontMetrics(printFont(c)).horizontalAdvance(field));
        c->SetBounds(left, top, width, c->Height());
        return c;
    }
    // The field's value: as wide as the field's grid column; a numeric
    // field's value is right-aligned. A field the data set does not have
    // stops the import with the data set's error.
    TControl* value(TControl* container, const QString& field, int left, int top, bool* numeric)
    {
        TControl* c = make("TQRDBText", container);
        c->setSlotReference(c->FindProp(QStringLiteral("DataSet"))->Index, data_);
        SetPropValue(c, QStringLiteral("AutoSize"), false);
        int width = c->Width();
        for (int i = 0; i < grid_->Columns.Count(); ++i)
            if (grid_->Columns[i]->FieldName() == field) {
                width = grid_->Columns[i]->Width();
                break;
            }
        c->SetBounds(left, top, width, c->Height());
        SetPropValue(c, QStringLiteral("DataField"), field);
        *numeric = IsNumberColumnFieldType(data_->FieldByName(field)->DataType());
        if (*numeric)
            SetPropValue(c, QStringLiteral("Alignment"), QStringLiteral("taRightJustify"));
        return c;
    }
    TControl* rule(TControl* container, int left, int top, int width, int height)
    {
        TControl* c = make("TQRShape", container);
        c->SetBounds(left, top, width, height);
        c->SendToBack();
        return c;
    }
    TControl* sum(TControl* container, const QString& field, int left, int top, int width)
    {
        TControl* c = make("TQRExpr", container);
        SetPropValue(c, QStringLiteral("AutoSize"), false);
        c->SetBounds(left, top, width, c->Height());
        SetPropValue(c, QStringLiteral("Expression"), QStringLiteral("Sum([") + field + QStringLiteral("])"));
        SetPropValue(c, QStringLiteral("Alignment"), QStringLiteral("taRightJustify"));
        return c;
    }

private:
    TFormQRDesign& designer_;
    TDataSet* data_;
    TDBGridEh* grid_;
};

// Rows of captions and values in one container, wrapping (with captions)
// before a value would no longer fit twice; the last value object.
TControl* importRows(Maker& make, TControl* container, const ReportFieldsImportRequest& r)
{
    const int gap = r.colGap, row = r.rowGap;
    int x = r.left, y = r.top;
    TControl* last = nullptr;
    for (const QString& field : r.fields) {
        if (r.hasLabel) {
            TControl* label = make.caption(container, field, x, y);
            SetPropValue(label, QStringLiteral("AutoSize"), false);
            x += label->Width() + 5;
            if (r.hasShape)
                make.rule(container, x - label->Width() - gap, y, gap + label->Width(), row + label->Height());
        }
        bool numeric = false;
        TControl* value = make.value(container, field, x, y, &numeric);
        x += value->Width() + gap;
        if (r.hasShape)
            make.rule(container, x - value->Width() - gap, y, gap + value->Width(), row + value->Height());
        if (r.hasLabel && container->Width() - x < 2 * value->Width()) {
            y += row + value->Height();
            x = r.left;
        }
        last = value;
    }
    return last;
}

// Columns: values in the detail band, captions in the column header band,
// sums of numeric fields in the summary band, rules forming a grid.
void importColumns(Maker& make, TFormQRDesign& designer, const ReportFieldsImportRequest& r)
{
    TControl* report = designer.QuickRep;
    TControl* header = ReportBand(report, TQRBandType::rbColumnHeader);
    if (!header) {
        header = SetBandOn(report, TQRBandType::rbColumnHeader);
        designer.LayoutBands();
    }
    TControl* detail = ReportBand(report, TQRBandType::rbDetail);
    TControl* summary = ReportBand(report, TQRBandType::rbSummary);
    const int gap = r.colGap, row = r.rowGap;
    int x = r.left;
    const int y = r.top;
    for (const QString& field : r.fields) {
        const int x0 = x;
        bool numeric = false;
        TControl* value = make.value(detail, field, x + 5, 2, &numeric);
        if (summary && numeric)
            make.sum(summary, field, x + 5, 2, value->Width());
        x = x0 + value->Width() + gap + 4;
        if (r.hasShape) {
            const int left = x - value->Width() - gap - 1, width = gap + value->Width() + 5;
            make.rule(detail, left, 0, width, row + value->Height());
            if (summary)
                make.rule(summary, left, 0, width, row + value->Height());
        }
        if (r.hasLabel) {
            TControl* label = make.caption(header, field, x0 + 7, y + 2);
            if (r.hasShape)
                make.rule(header, x0 + 3, y, x - x0 + 1, row + label->Height() + 4);
        }
    }
}

// The design view does not draw while many objects are made, and draws
// again when they are there (also when the making stops on an error).
class PaintPause {
public:
    explicit PaintPause(TFormQRDesign& designer)
        : view_(designer.Surface ? designer.Surface->RootView() : nullptr)
    {
        if (view_)
            view_->setUpdatesEnabled(false);
    }
    ~PaintPause()
    {
        if (view_) {
            view_->setUpdatesEnabled(true);
            view_->update();
        }
    }
    PaintPause(const PaintPause&) = delete;
    PaintPause& operator=(const PaintPause&) = delete;

private:
    QPointer<QWidget> view_;
};

// ---------------------------------------------------------------- copying

void copyReferences(const TPersistent* from, TPersistent* to)
{
    for (const TPropInfo& p : from->ClassInfo()->Props)
        if (p.Kind == TPropKind::Component)
            to->setSlotReference(p.Index, from->slotReference(p.Index));
}

// A copy of the object in its own container, made through an in-memory
// component stream (the user's clipboard is not used). The object keeps
// its name; the copy gets a fresh one. No two objects share a name at any
// moment.
TControl* duplicate(TFormQRDesign& designer, TControl* object)
{
    TControl* container = object->Parent();
    const QByteArray stream = WriteComponentStream(object);
    const QString name = object->Name();
    const QString fresh = designer.GetQRContolName(object->ClassName());
    object->SetName(fresh);
    auto* copy = dynamic_cast<TControl*>(CreateComponent(object->ClassName(), container));
    copy->SetParent(container);
    try {
        ReadComponentStream(stream, copy);  // arrives with the object's name
    } catch (...) {
        delete copy;
        object->SetName(name);
        throw;
    }
    copyReferences(object, copy);
    copy->SetName(designer.GetQRContolName(object->ClassName()));
    object->SetName(name);
    copy->SetName(fresh);
    return copy;
}

}  // namespace

QList<QPair<QString, bool>> ReportImportFieldList(const QString& dataSet, bool fromGrid)
{
    QList<QPair<QString, bool>> out;
    if (fromGrid) {
        if (TDBGridEh* grid = sourceGrid(dataSet))
            for (int i = 0; i < grid->Columns.Count(); ++i)
                out.append({grid->Columns[i]->FieldName(), true});
        return out;
    }
    if (TDataSet* data = sourceDataSet(dataSet))
        for (int i = 0; i < data->FieldCount(); ++i)
            out.append({data->Fields[i]->FieldName(), false});
    return out;
}

void ImportReportFields(TFormQRDesign& designer, const ReportFieldsImportRequest& request)
{
    TDataSet* data = sourceDataSet(request.dataSet);
    TDBGridEh* grid = sourceGrid(request.dataSet);
    if (!data || !grid)
        return;
    TControl* report = designer.QuickRep;
    {
        const PaintPause pause(designer);
        Maker make(designer, data, grid);
        if (request.position.isEmpty() || request.position == QStringLiteral("标准位置")) {
            if (ReportBand(report, TQRBandType::rbDetail))
                importColumns(make, designer, request);
            else
                importRows(make, report, request);
        } else if (const std::optional<TQRBandType> type = bandOfCaption(request.position)) {
            if (TControl* band = ReportBand(report, *type)) {
                TControl* last = importRows(make, band, request);
                // The band grows to hold the last value, and never shrinks.
                if (last && last->Top() + last->Height() >= band->Height()) {
                    setHeight(band, last->Top() + last->Height());
                    designer.LayoutBands();
                }
            }
        }
    }
    designer.ClearSelectedObject();
}

bool RunReportBatchMoveCopy(TFormQRDesign& designer, const ReportBatchRequest& request)
{
    TControl* report = designer.QuickRep;
    // The container of an area: the report for the body, the band otherwise
    // (nullptr for a band the report does not have); false for no area.
    auto areaOf = [report](const QString& caption, TControl*& container) {
        if (caption == bodyCaption()) {
            container = report;
            return true;
        }
        const std::optional<TQRBandType> type = bandOfCaption(caption);
        if (!type)
            return false;
        container = ReportBand(report, *type);
        return true;
    };
    TControl* source = nullptr;
    TControl* target = nullptr;
    if (!areaOf(request.source, source) || !areaOf(request.target, target) || !source)
        return false;
    designer.ClearSelectedObject();
    if (!target) {
        target = SetBandOn(report, *bandOfCaption(request.target), false);
        designer.LayoutBands();
    }
    const QList<TControl*> objects = objectsOf(source);
    if (!request.copy) {
        for (TControl* o : objects) {
            o->SetBounds(o->Left() + request.dx, o->Top() + request.dy, o->Width(), o->Height());
            // The body's objects going into a band make it grow to hold them.
            if (source == report && target != report && o->Top() + o->Height() >= target->Height())
                setHeight(target, o->Top() + o->Height());
            moveInto(o, target);
        }
    } else {
        for (TControl* o : objects) {
            TControl* copy = duplicate(designer, o);
            copy->SetBounds(o->Left() + request.dx, o->Top() + request.dy, copy->Width(), copy->Height());
            if (target != source) {
                moveInto(copy, target);
                copy->SetName(designer.GetQRContolName(copy->ClassName()));
            }
        }
    }
    designer.LayoutBands();
    return true;
}
