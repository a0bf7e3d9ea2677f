/*
 * Holds the fixed rules of the report designer as tables and free functions that keep no state
 * about the open design. One group sets up new objects and finds, names and copies the objects on
 * a report and its bands; another maps each property-pane row to its caption, list items, property
 * path and the classes it serves. The pane code asks ReportPropRowsOfClass what to show,
 * ReportPropRowProperty where the value lives and ReportPropRowActsOn whether an edit may be
 * applied. Rows and tools are found by casting their enumerator to an index, so the order of the
 * tables is part of the contract.
 */
#include "reports/report_designer_rules.h"

#include "inputdesign/input_design_rules.h"
#include "platform/components/components.h"
#include "platform/report/quick_rep.h"
#include "reports/report_blob.h"

#include <array>

namespace {

const std::array<QRToolInfo, QRToolCount>& toolTable()
{
    // QRToolOf indexes this array with the enumerator's value, so the entries must stand in the
    // order of QRTool. The first one, for selecting, creates nothing and has an empty class name.
    static const std::array<QRToolInfo, QRToolCount> tools = {{
        {QRTool::None, "SpeedButtonSelect", "", "None", "", "↖"},
        {QRTool::Label, "SpeedButtonLable", "标签", "QRLabel", "TQRLabel", "标签"},
        {QRTool::DBText, "SpeedButtonDataText", "数据文本", "QRDBText", "TQRDBText", "数据"},
        {QRTool::Expr, "SpeedButtonExpr", "表达式", "QRExpr", "TQRExpr", "表达"},
        {QRTool::DBRichText, "SpeedButtonDBRich", "字段Rich文本", "QRDBRichText", "TQRDBRichText", "字段Rich"},
        {QRTool::RichText, "SpeedButtonRich", "联合Rich文本", "QRRichText", "TQRRichText", "Rich"},
        {QRTool::Shape, "SpeedButtonShape", "形状", "QRShape", "TQRShape", "形状"},
        {QRTool::ExprMemo, "SpeedButtonQRExprMemo", "计算框", "QRExprMemo", "TQRExprMemo", "计算"},
        {QRTool::SysData, "SpeedButtonSysInfo", "系统数据", "QRSysData", "TQRSysData", "系统"},
        {QRTool::DBImage, "SpeedButtonDBImage", "位图图形", "QRDBImage", "TQRDBImage", "位图"},
        {QRTool::DBImageEx, "SpeedButtonQRDBImageEx", "多图形格式", "QRDBImageEx", "TQRDBImageEx", "多图"},
        {QRTool::DBPathImage, "SpeedButtonDBPathImage", "路径图形", "QRDBPathImage", "TQRDBPathImage", "路径"},
        {QRTool::Image, "SpeedButtonFixImage", "固定图形", "QRImage", "TQRImage", "固定"},
    }};
    return tools;
}

bool oneOf(const QString& className, std::initializer_list<const char*> classes)
{
    for (const char* c : classes)
        if (className == QLatin1String(c))
            return true;
    return false;
}

QStringList yesNo()
{
    // "No" comes first so that position 1 means true, as ListRowChange expects of a list with two
    // items. noHas keeps the same order.
    return {QStringLiteral("否"), QStringLiteral("是")};
}

QStringList noHas()
{
    return {QStringLiteral("无"), QStringLiteral("有")};
}

// The prefixes of the object list, by band type.
QString bandPrefix(TQRBandType type)
{
    // ReportObjectListEntries, ReportObjectEntry and ReportObjectOfEntry must all build the prefix
    // here, since an entry is resolved by comparing it with this text.
    return BandTypeName(type) + QStringLiteral("Band");
}

}  // namespace

const QRToolInfo& QRToolOf(QRTool tool)
{
    // There is no range check: the tool must be an enumerator that has an entry in the table.
    return toolTable()[size_t(tool)];
}

void InitNewReportObject(TControl* object, QRTool tool, QObject* master)
{
    // Binds through the slot index of the DataSet property and does nothing for an object without
    // one.
    auto bindMaster = [&] {
        if (const TPropInfo* p = object->FindProp(QStringLiteral("DataSet")))
            object->setSlotReference(p->Index, master);
    };
    switch (tool) {
    case QRTool::Label:
    case QRTool::DBText:
    case QRTool::Expr:
        // The new object shows its own name as text, so that it can be seen and told apart before
        // the user edits it.
        object->SetCaption(object->Name());
        // Automatic sizing is switched off so that the text does not replace the size the object
        // was given.
        SetPropValue(object, QStringLiteral("AutoSize"), false);
        SetPropValue(object, QStringLiteral("Transparent"), true);
        // Of the three kinds handled here, only the data text reads from a table.
        if (tool == QRTool::DBText)
            bindMaster();
        break;
    case QRTool::ExprMemo:
    // Set up like the labels above, except that Transparent keeps the object's own default.
    case QRTool::SysData:
        object->SetCaption(object->Name());
        SetPropValue(object, QStringLiteral("AutoSize"), false);
        break;
    case QRTool::DBRichText:
    case QRTool::DBImage:
    case QRTool::DBImageEx:
    // These kinds take no caption or size setting; they start out bound to the data set passed as
    // master.
    case QRTool::DBPathImage: bindMaster(); break;
    case QRTool::Image: SetPropValue(object, QStringLiteral("AutoSize"), false); break;
    case QRTool::RichText:
    case QRTool::Shape:
    // Nothing to preset: the object stays as its constructor left it.
    case QRTool::None: break;
    }
}

DesignBounds NewReportObjectBounds(const QPoint& pressPoint, const QSize& rubberBand)
{
    // The press point is the top left corner. The width is raised to at least 100 while the height
    // is taken as drawn: a press at (20, 30) with a band of 40 by 15 gives 20, 30, 100, 15.
    return {pressPoint.x(), pressPoint.y(), std::max(100, rubberBand.width()), rubberBand.height()};
}

// ---------------------------------------------------------------- containers

QList<TControl*> ReportBandsInSearchOrder(const TControl* report)
{
    // Bands the report does not have are left out, so the result can be shorter than the order and
    // its positions must not be read as band types.
    QList<TControl*> out;
    for (TQRBandType type : ReportBandOrder())
        if (TControl* band = ReportBand(report, type))
            out << band;
    return out;
}

const QList<TQRBandType>& ReportBandListOrder()
{
    // The order of the object list: the title stands before the page header and the page footer
    // before the summary. ReportBandsOnPage has both pairs the other way round, so the two orders
    // cannot replace each other.
    static const QList<TQRBandType> order = {TQRBandType::rbTitle,  TQRBandType::rbPageHeader,
                                             TQRBandType::rbColumnHeader, TQRBandType::rbDetail,
                                             TQRBandType::rbPageFooter,   TQRBandType::rbSummary};
    return order;
}

QList<TControl*> ReportBandsInListOrder(const TControl* report)
{
    QList<TControl*> out;
    for (TQRBandType type : ReportBandListOrder())
        if (TControl* band = ReportBand(report, type))
            out << band;
    return out;
}

QList<TControl*> ReportBandsOnPage(const TControl* report)
{
    QList<TControl*> out;
    // The order from top to bottom of the page: the page header is first and the page footer last,
    // with the title and the summary inside them.
    for (TQRBandType type : {TQRBandType::rbPageHeader, TQRBandType::rbTitle, TQRBandType::rbColumnHeader,
                             TQRBandType::rbDetail, TQRBandType::rbSummary, TQRBandType::rbPageFooter})
        if (TControl* band = ReportBand(report, type))
            out << band;
    return out;
}

bool IsReportObject(const TComponent* component)
{
    // Bands are ruled out explicitly, so they are not offered as objects to select or list. A null
    // component gives false.
    return component && component->InheritsFrom(QStringLiteral("TQRPrintable")) && !IsBand(component);
}

namespace {

QList<TControl*> ownedObjects(const TComponent* owner)
{
    QList<TControl*> out;
    // Walks the components owned by the holder, not its child controls. An object owned by a band
    // is therefore found under that band and not under the report. A null owner gives an empty
    // list.
    for (int i = 0; owner && i < owner->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(owner->Components(i)); c && IsReportObject(c))
            out << c;
    return out;
}

}  // namespace

QStringList ReportObjectListEntries(const TControl* report)
{
    QStringList out;
    // Objects placed directly on the report come first, under the fixed prefix "QuickRep", then
    // those of each band in list order. A label on the report gives, for example,
    // "QuickRep-QRLabel1".
    for (const TControl* c : ownedObjects(report))
        out << QStringLiteral("QuickRep-") + c->Name();
    for (TQRBandType type : ReportBandListOrder())
        if (const TControl* band = ReportBand(report, type))
            for (const TControl* c : ownedObjects(band))
                out << bandPrefix(type) + QLatin1Char('-') + c->Name();
    return out;
}

TControl* ReportObjectOfEntry(const TControl* report, const QString& entry)
{
    // The first dash separates holder and name: "QuickRep-QRLabel1" splits at index 8 into
    // "QuickRep" and "QRLabel1". A prefix must therefore contain no dash itself. Text without a
    // dash matches nothing.
    const qsizetype dash = entry.indexOf(QLatin1Char('-'));
    if (entry.isEmpty() || dash < 0)
        return nullptr;
    const QString container = entry.left(dash);
    const QString name = entry.mid(dash + 1);
    // Stays null for an unknown prefix or a band the report lacks; the search loop then does not
    // run and the result is null.
    const TControl* holder = nullptr;
    if (container == QLatin1String("QuickRep")) {
        holder = report;
    } else {
        for (TQRBandType type : ReportBandListOrder())
            if (container == bandPrefix(type))
                holder = ReportBand(report, type);
    }
    for (int i = 0; holder && i < holder->ControlCount(); ++i) {
        TControl* c = holder->Controls(i);
        // Component names are compared without regard to case, while the prefix above must match
        // exactly. Bands are children of the report too and are skipped, so an entry cannot
        // resolve to a band.
        if (!IsBand(c) && c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

QString ReportObjectEntry(const TControl* report, const TControl* object)
{
    // The reverse of ReportObjectOfEntry, decided by the object's parent. The result is empty for
    // no object, for one without a parent and for one that sits deeper than a band of this report.
    if (!object || !object->Parent())
        return QString();
    if (object->Parent() == report)
        return QStringLiteral("QuickRep-") + object->Name();
    if (IsBand(object->Parent()) && object->Parent()->Parent() == report)
        return bandPrefix(BandTypeOf(object->Parent())) + QLatin1Char('-') + object->Name();
    return QString();
}

QList<TControl*> ReportSelectableObjects(const TControl* report)
{
    // The report's own objects come before those of the bands, and the bands follow the search
    // order, not the order of the object list.
    QList<TControl*> out = ownedObjects(report);
    for (const TControl* band : ReportBandsInSearchOrder(report))
        out << ownedObjects(band);
    return out;
}

// ---------------------------------------------------------------- copying

std::optional<DesignCopyRule> ReportObjectCopyRule(const QString& className)
{
    // Shared by every class below. "Enabled" is included although it is no frame property, so each
    // kind copies it without naming it again.
    const QStringList frame = {QStringLiteral("Frame.DrawTop"), QStringLiteral("Frame.DrawBottom"),
                               QStringLiteral("Frame.DrawLeft"), QStringLiteral("Frame.DrawRight"),
                               QStringLiteral("Frame.Style"), QStringLiteral("Frame.Width"), QStringLiteral("Enabled")};
    // The text properties shared by label, data text and expression, followed by the frame group.
    // Adding a property here changes the copy of all three.
    const QStringList label = QStringList{QStringLiteral("Caption"),   QStringLiteral("AutoSize"),
                                          QStringLiteral("Font"),      QStringLiteral("Transparent"),
                                          QStringLiteral("Alignment"), QStringLiteral("AutoStretch"),
                                          QStringLiteral("WordWrap")} +
                              frame;
    DesignCopyRule r;
    r.CopyClass = className;
    r.CopyColor = false;  // neither the colour nor the frame colour is copied
    if (className == QLatin1String("TQRLabel")) {
        // Offset is set only for some classes, 6 here and 5 for the calculation box and the system
        // data; the others keep the default of DesignCopyRule.
        r.Offset = 6;
        r.Properties = label;
    } else if (className == QLatin1String("TQRDBText")) {
        // DataSet is on the list so that a copy of a text bound to a detail table stays with that
        // table.
        r.Properties = label + QStringList{QStringLiteral("DataSet"), QStringLiteral("Mask")};
    } else if (className == QLatin1String("TQRExpr")) {
        r.Properties = label + QStringList{QStringLiteral("ResetAfterPrint")};
    } else if (oneOf(className, {"TQRExprMemo", "TQRSysData"})) {
        r.Offset = 5;
        // A shorter list than that of the labels: neither Caption nor Transparent is copied for
        // these two classes.
        r.Properties = QStringList{QStringLiteral("AutoSize"), QStringLiteral("Font"), QStringLiteral("Alignment"),
                                   QStringLiteral("AutoStretch"), QStringLiteral("WordWrap")} +
                       frame;
        if (className == QLatin1String("TQRExprMemo"))
            r.Properties << QStringLiteral("RemoveBlankLines");
    } else if (oneOf(className, {"TQRRichText", "TQRDBRichText"})) {
        r.Properties = QStringList{QStringLiteral("Alignment"), QStringLiteral("AutoStretch")} + frame;
        if (className == QLatin1String("TQRDBRichText"))
            r.Properties << QStringLiteral("DataSet");
    } else if (className == QLatin1String("TQRShape")) {
        // A shape has brush, pen and figure in place of text properties.
        r.Properties = frame + QStringList{QStringLiteral("Brush.Style"), QStringLiteral("Brush.Color"),
                                           QStringLiteral("Pen.Mode"), QStringLiteral("Pen.Style"),
                                           QStringLiteral("Shape")};
    } else if (oneOf(className, {"TQRDBImage", "TQRDBImageEx", "TQRDBPathImage"})) {
        r.Properties = frame + QStringList{QStringLiteral("DataSet")};
    } else if (className == QLatin1String("TQRImage")) {
        r.Properties = frame;
    } else {
        // A class without a rule has no copy at all, so callers must check the result before using
        // it. A new kind of report object needs its own branch above.
        return std::nullopt;
    }
    return r;
}

// ---------------------------------------------------------------- property pane

const QList<DesignPropRowDef>& ReportPropRows()
{
    using K = DesignPropRowDef;
    // Built once, at the first call, and shared afterwards. The rows must stand in the order of
    // QRPropRow, because the property pane picks a row's items and editor by the number of the
    // enumerator.
    static const QList<DesignPropRowDef> rows = [] {
        auto row = [](const char* caption, const char* name, K::EditorKind kind, QStringList items = {}, int digits = 4) {
            DesignPropRowDef r = DesignPropRow(caption, name, kind, std::move(items));
            // Every row gets 4 unless it passes its own value; the two line widths, of frame and
            // pen, pass 1.
            r.Digits = digits;
            return r;
        };
        // Takes the items from the input designer's row, so a change to that list shows up here
        // too. Since a position is stored as the value, reordering the items there would change
        // what a choice means in a report.
        auto lists = [](InputPropRow row) { return InputPropRowOf(row).Items; };
        QList<DesignPropRowDef> out = {
            row("标题", "MaskEditCaption", K::Text),
            row("左边距", "MaskEditLeft", K::Number),
            row("上边距", "MaskEditTop", K::Number),
            row("宽度", "MaskEditWidth", K::Number),
            row("高度", "MaskEditHeight", K::Number),
            row("文字排列", "ComboBoxAlignment", K::List, lists(InputPropRow::Alignment)),
            row("自动大小", "ComboBoxAutoSIze", K::List, yesNo()),
            row("自动伸展", "ComboBoxAutoStretch", K::List, yesNo()),
            row("打印时可见", "ComboBoxEnabled", K::List, yesNo()),
            row("字体", "ButtonFont", K::Button),
            row("框架颜色", "ButtonFrameColor", K::Button),
            row("框架上边框", "ComboBoxFrameDrawTop", K::List, noHas()),
            row("框架下边框", "ComboBoxFrameDrawBottom", K::List, noHas()),
            row("框架左边框", "ComboBoxFrameDrawLeft", K::List, noHas()),
            row("框架右边框", "ComboBoxFrameDrawRight", K::List, noHas()),
            row("框架风格", "ComboBoxFrameStyle", K::List,
                {QStringLiteral("立体线条"), QStringLiteral("短虚线"), QStringLiteral("点虚线"),
                 QStringLiteral("混合虚线"), QStringLiteral("无"), QStringLiteral("直线")}),
            row("框架线宽度", "MaskEditFrameWidth", K::Number, {}, 1),
            row("透明", "ComboBoxTransparent", K::List, yesNo()),
            row("文字绕排", "ComboBoxWordWrap", K::List, yesNo()),
            row("绑定数据源", "ComboBoxDataSet", K::DropDown),
            row("绑定字段", "ComboBoxDataField", K::DropDown),
            row("格式字符串", "MaskEditMask", K::Text),
            row("表达式", "ButtonExpression", K::Button),
            row("打印后重置", "ComboBoxResetAfterPrint", K::List, yesNo()),
            row("删除空行", "ComboBoxRemoveBlankLines", K::List, yesNo()),
            row("刷子颜色", "ButtonBrushColor", K::Button),
            row("刷子风格", "ComboBoxBrushStyle", K::List, lists(InputPropRow::BrushStyle)),
            row("画笔颜色", "ButtonPenColor", K::Button),
            row("画笔方式", "ComboBoxPenMode", K::List, lists(InputPropRow::PenMode)),
            row("画笔风格", "ComboBoxPenStyle", K::List, lists(InputPropRow::PenStyle)),
            row("画笔线条宽度", "MaskEditPenWidth", K::Number, {}, 1),
            row("形状", "ComboBoxShape", K::DropDown,
                {QStringLiteral("矩形"), QStringLiteral("圆形"), QStringLiteral("竖线"), QStringLiteral("横线"),
                 QStringLiteral("上下线"), QStringLiteral("左右线")}),
            row("信息类型", "ComboBoxSysDataType", K::List,
                {QStringLiteral("当前日期值"), QStringLiteral("当前日期和时间"), QStringLiteral("当前页记录统计"),
                 QStringLiteral("当前记录号"), QStringLiteral("报表页数"), QStringLiteral("报表标题"),
                 QStringLiteral("当前时间")}),
            row("自动剪裁", "ComboBoxStretch", K::List, yesNo()),
            row("图像居中", "ComboBoxCenter", K::List, yesNo()),
        };
        return out;
    }();
    return rows;
}

QString ReportPropRowProperty(QRPropRow row, const QString& className)
{
    using R = QRPropRow;
    // Rows without a plain value, such as Font, the colours, DataSet and Expression, end in the
    // default and give an empty path. They are edited through dialogs or a slot reference instead.
    switch (row) {
    // The system data object keeps its visible text in "Text"; the other classes use "Caption".
    case R::Caption: return className == QLatin1String("TQRSysData") ? QStringLiteral("Text") : QStringLiteral("Caption");
    case R::Left: return QStringLiteral("Left");
    case R::Top: return QStringLiteral("Top");
    case R::Width: return QStringLiteral("Width");
    case R::Height: return QStringLiteral("Height");
    case R::Alignment: return QStringLiteral("Alignment");
    case R::AutoSize: return QStringLiteral("AutoSize");
    case R::AutoStretch: return QStringLiteral("AutoStretch");
    case R::Enabled: return QStringLiteral("Enabled");
    case R::FrameDrawTop: return QStringLiteral("Frame.DrawTop");
    case R::FrameDrawBottom: return QStringLiteral("Frame.DrawBottom");
    case R::FrameDrawLeft: return QStringLiteral("Frame.DrawLeft");
    case R::FrameDrawRight: return QStringLiteral("Frame.DrawRight");
    case R::FrameStyle: return QStringLiteral("Frame.Style");
    // A dotted path leads into a part of the object, here the frame. valueOf checks that the first
    // part exists before it reads the value.
    case R::FrameWidth: return QStringLiteral("Frame.Width");
    case R::Transparent: return QStringLiteral("Transparent");
    case R::WordWrap: return QStringLiteral("WordWrap");
    case R::DataField: return QStringLiteral("DataField");
    case R::Mask: return QStringLiteral("Mask");
    case R::ResetAfterPrint: return QStringLiteral("ResetAfterPrint");
    case R::RemoveBlankLines: return QStringLiteral("RemoveBlankLines");
    case R::BrushStyle: return QStringLiteral("Brush.Style");
    case R::PenMode: return QStringLiteral("Pen.Mode");
    case R::PenStyle: return QStringLiteral("Pen.Style");
    case R::PenWidth: return QStringLiteral("Pen.Width");
    case R::Shape: return QStringLiteral("Shape");
    case R::SysDataType: return QStringLiteral("Data");
    case R::Stretch:
        // One pane row serves two properties: the picture class for several formats fits its image
        // with "ShrinkToFit", the others with "Stretch".
        return className == QLatin1String("TQRDBImageEx") ? QStringLiteral("ShrinkToFit") : QStringLiteral("Stretch");
    case R::Center: return QStringLiteral("Center");
    default: return QString();
    }
}

bool IsReportLabelKind(const QString& c)
{
    // These classes share the text rows of the pane. TQRDBText also counts as data-bound, so the
    // groups overlap and a class can answer true to more than one test.
    return oneOf(c, {"TQRLabel", "TQRDBText", "TQRExpr", "TQRSysData", "TQRExprMemo"});
}

bool IsReportRichTextKind(const QString& c)
{
    return oneOf(c, {"TQRRichText", "TQRDBRichText"});
}

bool IsReportPictureKind(const QString& c)
{
    // TQRImage is a picture but not data-bound, which is why ReportPropRowsOfClass gives it no
    // data-set and field rows.
    return oneOf(c, {"TQRDBImage", "TQRDBImageEx", "TQRDBPathImage", "TQRImage"});
}

bool IsReportDataBoundKind(const QString& c)
{
    return oneOf(c, {"TQRDBText", "TQRDBRichText", "TQRDBImage", "TQRDBImageEx", "TQRDBPathImage"});
}

QList<QRPropRow> ReportPropRowsOfClass(const QString& c)
{
    using R = QRPropRow;
    // Collected in a convenient order and with repeats; the loop at the end brings the rows into
    // pane order. An unknown class collects nothing and gets an empty list.
    QList<R> rows;
    // Unlike the frame group used for copying, this one leaves out Enabled, which is added
    // separately for each kind.
    const QList<R> frame = {R::FrameDrawTop, R::FrameDrawBottom, R::FrameDrawLeft, R::FrameDrawRight,
                            R::FrameStyle, R::FrameWidth};
    const QList<R> bounds = {R::Left, R::Top, R::Width, R::Height};
    // The shared part for the five label kinds; the chain below adds what is special to each.
    // Alignment thus enters twice for TQRSysData and still appears once in the result.
    if (IsReportLabelKind(c))
        rows << bounds << R::Alignment << R::AutoSize << R::AutoStretch << R::Enabled << frame << R::WordWrap;
    if (c == QLatin1String("TQRLabel"))
        rows << R::Caption << R::Transparent << R::Font << R::FrameColor;
    else if (c == QLatin1String("TQRDBText"))
        rows << R::DataSet << R::DataField << R::Mask << R::Transparent << R::Font << R::FrameColor;
    else if (c == QLatin1String("TQRExpr"))
        rows << R::ResetAfterPrint << R::Transparent << R::Font << R::FrameColor << R::Expression << R::Mask;
    else if (c == QLatin1String("TQRExprMemo"))
        rows << R::RemoveBlankLines << R::Expression << R::Font << R::FrameColor;
    else if (c == QLatin1String("TQRSysData"))
        rows << R::SysDataType << R::Caption << R::Alignment << R::Font << R::FrameColor;
    else if (IsReportRichTextKind(c)) {
        rows << bounds << R::Alignment << R::AutoStretch << R::Enabled << frame << R::Font << R::FrameColor;
        // The rich text with fixed content is edited through the expression button, the one from a
        // field through its data binding.
        if (c == QLatin1String("TQRRichText"))
            rows << R::Expression;
        else
            rows << R::DataSet << R::DataField << R::Mask << R::Transparent;
    } else if (c == QLatin1String("TQRShape")) {
        rows << bounds << R::Enabled << R::BrushStyle << R::PenMode << R::PenStyle << R::Shape << R::PenWidth
             << R::BrushColor << R::PenColor;
    } else if (IsReportPictureKind(c)) {
        rows << bounds << R::Stretch << R::Enabled << frame << R::Center << R::FrameColor;
        if (c != QLatin1String("TQRImage"))
            rows << R::DataSet << R::DataField;
    }
    // In the order of the pane, each row once.
    QList<R> ordered;
    // Going through the row numbers sorts the rows and removes repeats in one pass. For TQRLabel
    // the caption is added after the bounds but comes out ahead of them.
    for (int i = 0; i < QRPropRowCount; ++i)
        if (rows.contains(R(i)))
            ordered << R(i);
    return ordered;
}

bool ReportPropRowActsOn(QRPropRow row, const QString& c)
{
    using R = QRPropRow;
    // Decides whether an edit may be applied, separately from ReportPropRowsOfClass, which decides
    // what is shown. A new class or row has to be entered in both.
    const bool label = IsReportLabelKind(c), rich = IsReportRichTextKind(c), picture = IsReportPictureKind(c);
    switch (row) {
    case R::Caption: return oneOf(c, {"TQRLabel", "TQRDBText", "TQRExpr", "TQRExprMemo", "TQRSysData"});
    case R::Left:
    case R::Top:
    case R::Width:
    case R::Height:
    case R::Enabled:
    // Valid for every selected object, whatever its class; only an empty class name is refused.
    case R::FrameColor: return !c.isEmpty();
    case R::Alignment:
    case R::Font: return label || rich;
    case R::AutoSize:
    case R::Transparent:
    case R::WordWrap: return label;
    case R::AutoStretch: return (label && c != QLatin1String("TQRSysData")) || rich;
    case R::FrameDrawTop:
    case R::FrameDrawBottom:
    case R::FrameDrawLeft:
    case R::FrameDrawRight:
    case R::FrameStyle:
    case R::FrameWidth: return label || rich || picture;
    case R::DataSet:
    case R::DataField: return IsReportDataBoundKind(c);
    case R::Mask: return oneOf(c, {"TQRDBText", "TQRExpr"});
    // No class is refused here, because ButtonExpressionClick chooses the dialog by class itself.
    case R::Expression: return true;
    case R::ResetAfterPrint: return c == QLatin1String("TQRExpr");
    case R::RemoveBlankLines: return c == QLatin1String("TQRExprMemo");
    case R::BrushColor:
    case R::BrushStyle:
    case R::PenColor:
    case R::PenMode:
    case R::PenStyle:
    case R::PenWidth:
    case R::Shape: return c == QLatin1String("TQRShape");
    case R::SysDataType: return c == QLatin1String("TQRSysData");
    case R::Stretch: return oneOf(c, {"TQRDBImage", "TQRDBPathImage", "TQRImage", "TQRDBImageEx"});
    case R::Center: return picture;
    }
    // Reached only by a value without a case of its own. With no default label above, a compiler
    // can warn about an enumerator that was left out.
    return false;
}

int SysDataOfListPosition(int position)
{
    // The stored kinds run qrsTime, qrsDate, qrsDateTime, qrsPageNumber,
    // qrsReportTitle, qrsDetailCount, qrsDetailNo.
    static const int kinds[] = {1, 2, 5, 6, 3, 4, 0};
    // A position outside 0 to 6, such as the -1 of a list without a selection, gives -1, which
    // callers take as "no kind".
    return position >= 0 && position < 7 ? kinds[position] : -1;
}

int ListPositionOfSysData(int data)
{
    // Searches the table of SysDataOfListPosition, so the two directions cannot drift apart:
    // stored 3 is found at position 4. A number that is no known kind gives -1.
    for (int i = 0; i < 7; ++i)
        if (SysDataOfListPosition(i) == data)
            return i;
    return -1;
}

int ReportRowNumber(QRPropRow row, const QString& text, bool* fellBack)
{
    // The default depends on the row: 50 for width and height, so that an object keeps a visible
    // size, 1 for the frame line and 0 for the rest, such as the left and top edges.
    const int fallback = row == QRPropRow::Width || row == QRPropRow::Height ? 50 : row == QRPropRow::FrameWidth ? 1 : 0;
    return DesignNumberOr(text, fallback, fellBack);
}

bool IsNumericFieldType(TFieldType type)
{
    // The wide test, used to right-align a data text when its field is chosen.
    // IsNumberColumnFieldType accepts fewer types: ftCurrency and ftSmallint are numeric here but
    // not there.
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftAutoInc: return true;
    default: return false;
    }
}

void InitBuiltInReport(TControl* report)
{
    // The reset comes first, so that it cannot undo the page settings made below.
    ResetReport(report);
    // Set before the margins, so that numbers such as 9.9 are given in millimetres.
    SetPropValue(report, QStringLiteral("Units"), QStringLiteral("MM"));
    SetPropValue(report, QStringLiteral("Page.Orientation"), QStringLiteral("poPortrait"));
    SetPropValue(report, QStringLiteral("Page.TopMargin"), 9.9);
    SetPropValue(report, QStringLiteral("Page.BottomMargin"), 9.9);
    SetPropValue(report, QStringLiteral("Page.LeftMargin"), 9.92);
    SetPropValue(report, QStringLiteral("Page.RightMargin"), 9.92);
    // Written as 0.0 to pass a floating-point value like the margins, not an integer.
    SetPropValue(report, QStringLiteral("Page.ColumnSpace"), 0.0);
    // Only the height of the title band changes, to 2; position and width are kept. A report
    // without a title band is left as it is.
    if (TControl* title = ReportBand(report, TQRBandType::rbTitle))
        title->SetBounds(title->Left(), title->Top(), title->Width(), 2);
}

bool IsNumberColumnFieldType(TFieldType type)
{
    // Narrower than IsNumericFieldType: ftWord, ftLargeint and ftFMTBcd, among others, give false.
    // The two tests answer different questions, so merging them would change the result for those
    // types.
    switch (type) {
    case ftInteger:
    case ftFloat:
    case ftBCD:
    case ftAutoInc: return true;
    default: return false;
    }
}
