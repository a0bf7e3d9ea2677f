// The rows of the chart designer's property pages: which control edits which
// property of which part of the chart.
#include "reports/chart_edit_pages.h"

namespace {

using K = ChartControlKind;
using P = ChartPart;

// The position in this list is the value: a radio group edits its property as the item index, so 0
// is the first pen style and 4 the last. Reordering or inserting an entry changes what a stored
// number means; rewording a caption does not.
const QStringList kPenStyles = {"实线", "断线", "点线", "断点线", "断点点线"};
// Index order matters here as it does for the pen styles. "无" (no pattern) is index 1, not 0, so a
// value of 0 shows as "实体".
const QStringList kPatterns = {"实体", "无", "水平线", "垂直线", "斜线", "反斜线", "直交线", "斜交线"};

// Builds the table with running settings: page, group, part, series class and flat stay as last
// set and are copied into each row added after that. What a row means therefore depends on the
// lines above it, and moving an add() call past a change of group or flat changes the row.
struct Rows {
    QList<ChartControlRow> all;
    const char* page = "";
    const char* group = "";
    P part = P::Chart;
    const char* seriesClass = nullptr;
    bool flat = false;

    // Starts a page. Group and flat are cleared so that the previous page's last settings don't
    // leak in: "TabSheetPosition" ends with flat still true, yet the rows of "TabSheetTitles"
    // start with it false. The series class is replaced too, so leaving out cls drops the class of
    // the page before. Set group and flat after this call, not before it.
    void on(const char* p, P pt, const char* cls = nullptr)
    {
        page = p;
        part = pt;
        seriesClass = cls;
        group = "";
        flat = false;
    }
    // Appends one row with the current settings. The value -1 for pt stands for "the page's own
    // part"; it has to lie outside the enumerators because ChartPart::Chart is itself 0. Passing
    // pt changes the part of this one row, and a caller must then spell out items and minimum as
    // well ({}, INT_MIN). The texts are kept as bare pointers, so name, caption and path must
    // outlive the table, as string literals do.
    void add(const char* name, K kind, const char* caption, const char* path, QStringList items = {},
             int minimum = INT_MIN, P pt = P(-1))
    {
        // The values are matched to the fields of ChartControlRow by position. A field added to
        // that struct must go after the last one or be added at the same place here.
        all.append({page, group, name, kind, caption, pt == P(-1) ? part : pt, path, items, minimum, flat, seriesClass});
    }
    // A pen group: 可见, 风格, 宽度, 颜色 (a name may be nullptr: no control).
    void pen(const char* visible, const char* style, const char* width, const char* color, const QString& path)
    {
        // Being static, the list outlives this call and the builder, so the pointers handed to the
        // rows stay valid. When it grows, the QByteArray objects may move, but the characters they
        // own on the heap stay where they are. Removing or editing an entry would leave a row with
        // a dangling path.
        static QList<QByteArray> paths;  // the rows keep pointers to these texts
        // Stores the joined path and returns a pointer to its text. For the path "Legend.Frame"
        // the four calls below yield "Legend.Frame.Visible", "Legend.Frame.Style",
        // "Legend.Frame.Width" and "Legend.Frame.Color".
        auto keep = [](const QString& text) {
            paths.append(text.toUtf8());
            return paths.last().constData();
        };
        // Each name is tested on its own, so a pen can leave out any of its four controls and
        // still keep the order of the others.
        if (visible)
            add(visible, K::Check, "可见", keep(path + ".Visible"));
        if (style)
            add(style, K::Radio, "风格", keep(path + ".Style"), kPenStyles);
        if (width)
            add(width, K::Spin, "宽度", keep(path + ".Width"));
        if (color)
            add(color, K::Color, "颜色", keep(path + ".Color"));
    }
    // Adds the two rows of a brush, its style and its colour. Unlike pen(), it doesn't test for
    // nullptr, so both names are required.
    void pattern(const char* style, const char* color, const QString& path)
    {
        // Kept for the same reason as the list in pen(): the rows point into these texts for as
        // long as the table exists.
        static QList<QByteArray> paths;
        paths.append((path + ".Style").toUtf8());
        add(style, K::Radio, "风格", paths.last().constData(), kPatterns);
        paths.append((path + ".Color").toUtf8());
        add(color, K::Color, "颜色", paths.last().constData());
    }
};

// Fills the table page by page. The order of the on() blocks is also the order in which
// ChartPropertyPages() reports the pages, so moving a block moves its page.
QList<ChartControlRow> buildRows()
{
    Rows r;
    // ---- the chart tab
    r.on("TabSheetGeneral", P::Chart);
    r.group = "显示边距(%)";
    r.add("SpinEditMarginTop", K::Spin, "上", "MarginTop");
    r.add("SpinEditMarginLeft", K::Spin, "左", "MarginLeft");
    r.add("SpinEditMarginRight", K::Spin, "右", "MarginRight");
    r.add("SpinEditMarginBottom", K::Spin, "下", "MarginBottom");
    r.group = "图形显示";
    // Marks just the next row as stored but not drawn. The flag has to be taken back before
    // "AllowZoom", or that row would be marked too.
    r.flat = true;  // Qt Charts always clips the series to the plot area
    r.add("CheckBoxClipPoints", K::Check, "防止图形覆盖", "ClipPoints");
    r.flat = false;
    r.add("CheckBoxAllowZoom", K::Check, "允许大小", "AllowZoom");

    r.on("TabSheetAxis", P::Chart);
    r.add("CheckBoxAxisVisible", K::Check, "显示坐标", "AxisVisible");
    // The empty path means that this row names no property. It stands for the choice of the
    // current axis, the object below which the rows with part Axis find their properties. The item
    // index counts left, right, top, bottom, depth from 0.
    r.add("RadioGroupCurAxis", K::Radio, "当前坐标", "", {"左坐标轴", "右坐标轴", "上坐标轴", "下坐标轴", "深度坐标轴"});
    // The part is overridden for this row: "Visible" is looked up on the current axis, while
    // "AxisVisible" two rows above belongs to the whole chart.
    r.add("CheckBoxCurAxisVisible", K::Check, "当前坐标轴显示", "Visible", {}, INT_MIN, P::Axis);

    r.on("TabSheetScales", P::Axis);
    r.group = "刻度数值";
    r.add("CheckBoxChartAxisAutomatic", K::Check, "自动配置刻度", "Automatic");
    // No minimum is given for the two axis limits, so the INT_MIN default applies and negative
    // values can be entered.
    r.add("SpinEditChartAxisMax", K::Spin, "最大值：", "Maximum");
    r.add("SpinEditChartAxisMin", K::Spin, "最小值：", "Minimum");
    r.group = "特殊处理";
    r.add("CheckBoxLogarithmic", K::Check, "对数处理", "Logarithmic");
    r.add("CheckBoxInverted", K::Check, "反向处理", "Inverted");

    r.on("TabSheetTitle", P::Axis);
    r.add("EditChartAxisTitleCaption", K::Edit, "标题：", "Title.Caption");
    r.flat = true;  // Qt Charts' axis titles keep their own angle and room
    r.add("SpinEditChartAxisTitleAngle", K::Spin, "角度：", "Title.Angle");
    r.add("SpinEditChartAxisTitleSize", K::Spin, "大小：", "TitleSize");
    r.flat = false;
    r.add("ButtonChartAxisTitleFont", K::Font, "字体", "Title.Font");

    r.on("TabSheetLabels", P::Axis);
    r.add("CheckBoxLabels", K::Check, "显示", "Labels");
    r.flat = true;  // Qt Charts places and spaces the labels itself
    r.add("CheckBoxLabelsOnAxis", K::Check, "标注坐标轴", "LabelsOnAxis");
    r.add("CheckBoxLabelsMultiline", K::Check, "多线", "LabelsMultiLine");
    r.add("CheckBoxRoundFirstLabel", K::Check, "参照整值", "RoundFirstLabel");
    r.add("SpinEditLabelSize", K::Spin, "大小", "LabelsSize");
    r.flat = false;
    // The label angle does reach the drawn chart, so flat is switched off around this one row and
    // on again for the separation.
    r.add("SpinEditLabelAngle", K::Spin, "角度", "LabelsAngle");
    r.flat = true;
    r.add("SpinEditLabelsSeparation", K::Spin, "最小间隔%", "LabelsSeparation");
    r.flat = false;
    r.add("EditValueFormat", K::Edit, "格式：", "AxisValuesFormat");
    r.add("RadioGroupLabelStyle", K::Radio, "风格", "LabelStyle", {"自动", "无", "变量", "标注", "文本"});
    r.add("ButtonLabelFont", K::Font, "字体", "LabelsFont");

    r.on("TabSheetTicks", P::Axis);
    r.group = "轴";
    // The path is taken below the current axis, so "Axis" here is a pen belonging to that axis:
    // the rows edit its "Axis.Visible", "Axis.Style" and so on.
    r.pen("CheckBoxAxisBordeVisible", "RadioGroupAxisBordeStyle", "SpinEditAxisBordeWidth", "ButtonAxisBordeColor", "Axis");
    r.group = "格线";
    r.pen("CheckBoxAxisGridBordeVisible", "RadioGroupGridStyle", "SpinEditGridWidth", "ButtonAxisGridColor", "Grid");
    r.flat = true;  // Qt Charts draws its ticks in the axis line's pen, of its own length
    // The group is still "格线", so this box sits with the grid's pen although flat has just
    // changed. Flat then stays on for both kinds of ticks, down to "TickInnerLength".
    r.add("CheckBoxGridCenter", K::Check, "居中", "GridCentered");
    r.group = "标记线";
    r.pen("CheckBoxTicksVisible", "RadioGroupTicksStyle", "SpinEditTicksWidth", "ButtonTicksColor", "Ticks");
    r.add("CheckBoxTickOnLabels", K::Check, "针对标签", "TickOnLabelsOnly");
    r.add("SpinEditTickLength", K::Spin, "长度", "TickLength");
    r.group = "标记点";
    r.pen("CheckBoxTicksInnerVisible", "RadioGroupInnerStyle", "SpinEditTicksInnerWidth", "ButtonTicksInnerColor",
          "TicksInner");
    r.add("SpinEditTickInnerLength", K::Spin, "长度", "TickInnerLength");
    r.flat = false;

    r.on("TabSheetMinor", P::Axis);
    r.group = "标号";
    r.flat = true;
    r.pen("CheckBoxMinorTicksVisible", "RadioGroupMinorTicksStyle", "SpinEditMinorTicksWidth", "ButtonMinorTicksColor",
          "MinorTicks");
    r.add("SpinEditMinorTicksLength", K::Spin, "长度", "MinorTickLength");
    r.flat = false;
    r.group = "格线";
    r.pen("CheckBoxGridPenVisible", "RadioGroupGridPenStyle", "SpinEditGridPenWidth", "ButtonGridPenColor", "MinorGrid");
    // This row sits in the grid group and is not flat, although its property is named after the
    // ticks, whose own rows above are stored only.
    r.add("SpinEditGridPenCount", K::Spin, "数目", "MinorTickCount");

    r.on("TabSheetPosition", P::Axis);
    r.flat = true;  // Qt Charts lays its axes out along the plot area's edges
    r.add("SpinEditPositionPercent", K::Spin, "位置(%):", "PositionPercent");
    r.add("SpinEditStartPosition", K::Spin, "开始(%):", "StartPosition");
    r.add("SpinEditEndPosition", K::Spin, "结束(%):", "EndPosition");

    r.on("TabSheetTitles", P::Title);
    // Chooses the current title in the way "RadioGroupCurAxis" chooses the axis: an empty path,
    // with the part set to Chart because the page's own part is the title being chosen.
    r.add("ComboBoxTitleSelect", K::List, "", "", {"顶标", "底标"}, INT_MIN, P::Chart);
    r.add("CheckBoxTitleVisible", K::Check, "可见", "Visible");
    r.add("CheckBoxAdjustFrame", K::Check, "调整边框", "AdjustFrame");
    r.add("MemoTitleText", K::Memo, "", "Text");
    r.add("ButtonTitleFont", K::Font, "字体", "Font");
    r.add("ButtonTitleColor", K::Color, "颜色", "Color");
    // Centre comes last: 0 is left, 1 is right and 2 is centre.
    r.add("RadioGroupTitleAlignment", K::Radio, "对齐方式", "Alignment", {"左对齐", "右对齐", "居中"});
    r.group = "边框";
    r.pen("CheckBoxTitleBorderVisible", "RadioGroupTitleBorderStyle", "SpinEditTitleBorderWidth",
          "ButtonTitleBorderColor", "Frame");
    r.group = "图案";
    r.pattern("RadioGroupTitlePaltemStyle", "ButtonTitlePaltemColor", "Brush");

    r.on("TabSheetLegend", P::Chart);
    r.add("CheckBoxLegendVisible", K::Check, "可见", "Legend.Visible");
    r.add("ButtonLegendColor", K::Color, "背景色", "Legend.Color");
    r.add("ButtonLegendFont", K::Font, "字体", "Legend.Font");
    r.add("RadioGroupLegendPosition", K::Radio, "位置", "Legend.Alignment", {"左", "右", "上", "下"});
    // Qt Charts lays the legend out and writes its entries itself.
    r.flat = true;
    // This path is not final. The margin follows the legend's position, so code that needs the
    // property must ask ChartPageBinder::PathOf() rather than read the row's path.
    r.add("SpinEditLegendMargin", K::Spin, "边距", "Legend.HorizMargin");
    r.add("ComboBoxLegendStyle", K::List, "图例风格：", "Legend.LegendStyle", {"自动", "数列名", "数列值", "最后值"});
    r.add("ComboBoxLegendTextStyle", K::List, "文字风格：", "Legend.TextStyle",
          {"普通", "左值", "右值", "左百分比", "右百分比", "X值"});
    r.add("CheckBoxReSizeChart", K::Check, "调整图像", "Legend.ResizeChart");
    r.flat = false;
    r.add("CheckBoxLegendInverted", K::Check, "反向", "Legend.Inverted");
    r.flat = true;
    r.add("SpinEditTopPos", K::Spin, "顶距％：", "Legend.TopPos");
    r.flat = false;
    r.group = "边框";
    r.pen("CheckBoxLegendFrameVisible", "RadioGroupLegendFrameStyle", "SpinEditLegendFrameWidth",
          "ButtonLegendFrameColor", "Legend.Frame");
    r.flat = true;  // no dividing lines or shadow in a Qt Charts legend
    r.group = "分区线";
    r.pen("CheckBoxDividLinesVisible", "RadioGroupDividLinesStyle", "SpinEditDividLinesWidth", "ButtonDividLinesColor",
          "Legend.DividingLines");
    r.group = "阴影";
    r.add("ButtonShadowColor", K::Color, "颜色", "Legend.ShadowColor");
    r.add("SpinEditShadowSize", K::Spin, "大小：", "Legend.ShadowSize");
    r.flat = false;

    r.on("TabSheetPanel", P::Chart);
    r.flat = true;
    r.add("RadioGroupBevelInner", K::Radio, "内框", "BevelInner", {"无", "下陷", "凸出"});
    // The two widths have different lower limits: 1 for the inner bevel, 0 for the outer one,
    // which is held in "BorderWidth". The empty braces fill the items parameter so that the
    // minimum can follow.
    r.add("SpinEditBevelInnerWidth", K::Spin, "宽度", "BevelWidth", {}, 1);
    r.add("RadioGroupBevelOuter", K::Radio, "外框", "BevelOuter", {"无", "下陷", "凸出"});
    r.add("SpinEditBevelOuterWidth", K::Spin, "宽度", "BorderWidth", {}, 0);
    r.flat = false;
    r.add("ButtonPanelColor", K::Color, "面板颜色", "Color");
    r.add("CheckBoxPanelBorder", K::Check, "边框", "Frame.Visible");
    r.group = "背景图像";
    r.add("ButtonBackImage", K::Picture, "浏览", "BackImage");
    r.add("CheckBoxBackImageInside", K::Check, "在内部", "BackImageInside");
    r.add("RadioGroupStyle", K::Radio, "风格", "BackImageMode", {"截除", "排列", "居中"});
    r.group = "颜色梯度";
    r.add("CheckBoxGradientVisible", K::Check, "可见", "Gradient.Visible");
    r.add("ButtonPanelStartColor", K::Color, "开始颜色", "Gradient.StartColor");
    r.add("ButtonPanelEndColor", K::Color, "结束颜色", "Gradient.EndColor");
    r.add("ComboBoxDirection", K::List, "方向：", "Gradient.Direction",
          {"从上到下", "从下到上", "从左到右", "从右到左", "中心扩散", "左上扩散", "左下扩散"});

    r.on("TabSheetPaging", P::Chart);
    r.add("SpinEditMaxPointsPerPage", K::Spin, "每页数据列数目：", "MaxPointsPerPage", {}, 0);
    r.add("CheckBoxScaleLastPage", K::Check, "最后一页调整比例", "ScaleLastPage");

    r.on("TabSheetWalls", P::Wall);
    // Stays on to the end of the page, so the frame and pattern rows made by pen() and pattern()
    // are stored only as well.
    r.flat = true;
    r.add("RadioGroupCurWall", K::Radio, "当前墙", "", {"左墙", "下墙", "后墙"}, INT_MIN, P::Chart);
    // "View3D" of the chart has three controls: this one, "CheckBoxView3D" and
    // "CheckBoxPieView3D". They need different names because the binder finds its controls by
    // name.
    r.add("CheckBoxView3dWalls", K::Check, "可见", "View3D", {}, INT_MIN, P::Chart);
    r.add("SpinEditChartWallSize", K::Spin, "大小：", "Size");
    r.add("ButtonChartWallColor", K::Color, "背景颜色", "Color");
    r.add("CheckBoxChartWallDark3d", K::Check, "三维模糊", "Dark3D");
    r.group = "边框";
    r.pen("CheckBoxChartWallFrameVisible", "RadioGroupChartWallFrameStyle", "SpinEditChartWallFrameWidth",
          "ButtonChartWallFrameColor", "Pen");
    r.group = "图案";
    r.pattern("RadioGroupChartWallPaleteStyle", "ButtonChartWallPaleteColor", "Brush");

    r.on("TabSheet3D", P::Chart);
    r.flat = true;
    r.add("CheckBoxView3D", K::Check, "三维显示", "View3D");
    r.add("SpinEditChart3DPercent", K::Spin, "三维率：", "Chart3DPercent");
    r.add("CheckBoxOrthogonal", K::Check, "直角", "View3DOptions.Orthogonal");
    r.add("CheckBoxZoomText", K::Check, "调整文本", "View3DOptions.ZoomText");
    r.add("ScrollBarView3DOptionZoom", K::Scroll, "大小：", "View3DOptions.Zoom");
    r.add("ScrollBarView3DOptionRotation", K::Scroll, "旋转：", "View3DOptions.Rotation");
    r.add("ScrollBarView3DOptionElevation", K::Scroll, "上升：", "View3DOptions.Elevation");
    r.add("ScrollBarView3DOptionHorizOffset", K::Scroll, "水平偏离：", "View3DOptions.HorizOffset");
    r.add("ScrollBarView3DOptionVerOffset", K::Scroll, "垂直偏离：", "View3DOptions.VertOffset");
    r.add("ScrollBarPerspective", K::Scroll, "透视率：", "View3DOptions.Perspective");

    // ---- the series tab
    r.on("TabSheetFormatLine", P::Series, "TLineSeries");
    r.group = "边框";
    // No colour control is asked for here: the line's colour is edited as "SeriesColor" by the
    // next row, not as "LinePen.Color".
    r.pen("CheckBoxChartPenVisible", "RadioGroupChartPenStyle", "SpinEditChartPenWidth", nullptr, "LinePen");
    r.add("ButtonChartPenColor", K::Color, "颜色", "SeriesColor");
    r.group = "线型";
    r.add("CheckBoxStairs", K::Check, "阶梯", "Stairs");
    r.add("CheckBoxSeriesInverted", K::Check, "反向", "InvertedStairs");
    r.group = "";
    r.flat = true;
    r.add("ComboBoxLineBrush", K::List, "图案", "LineBrush",
          {"实体", "清除", "横线", "竖线", "斜线", "反斜线", "正交线", "斜交线"});
    r.flat = false;
    r.add("CheckBoxSeriesColorEachPoint", K::Check, "颜色不同", "ColorEachPoint");
    r.flat = true;
    r.add("CheckBoxDark3D", K::Check, "三维模糊", "Dark3D");

    r.on("TabSheetFormatBar", P::Series, "TBarSeries");
    r.flat = true;
    r.add("ComboBoxBarStyle", K::List, "风格", "BarStyle",
          {"矩形", "棱锥", "倒棱锥", "柱形", "椭圆形", "箭头", "斜矩形", "圆锥"});
    r.flat = false;
    r.flat = true;  // a Qt Charts bar set has one colour for all its bars
    r.add("CheckBoxBarColorEachPoint", K::Check, "颜色不同", "ColorEachPoint");
    r.flat = false;
    r.add("ButtonBarSeriesColor", K::Color, "颜色", "SeriesColor");
    r.add("RadioGroupMultiBar", K::Radio, "倍条", "MultiBar", {"无", "单线", "半堆线", "全堆线"});
    r.add("CheckBoxBarUseOrigin", K::Check, "使用原点", "UseYOrigin");
    r.add("SpinEditBarOrign", K::Spin, "原点", "YOrigin");
    r.add("SpinEditBarWidthPercent", K::Spin, "条宽%:", "BarWidthPercent");
    r.flat = true;  // Qt Charts places the bars in the middle of their category
    r.add("SpinEditOffSetPercent", K::Spin, "偏离%:", "OffsetPercent");
    r.add("CheckBoxBarDark3D", K::Check, "三维模糊", "Dark3D");
    r.add("CheckBoxSideMarkPosition", K::Check, "三维加边", "SideMargins");
    r.add("CheckBoxAutoMarkPosition", K::Check, "自动标注位置", "SideMargins");
    r.flat = false;
    r.group = "边框";
    r.pen("CheckBoxBarBorderVisible", "RadioGroupBarBorderStyle", "SpinEditBarBorderWidth", "ButtonBarBorderColor",
          "BarPen");
    r.group = "图案";
    r.pattern("RadioGroupBarPatternStyle", "ButtonBarPatternColor", "BarBrush");

    r.on("TabSheetFormatPie", P::Series, "TPieSeries");
    r.flat = true;  // Qt Charts draws every pie round
    r.add("CheckBoxPieCircled", K::Check, "圆饼", "Circled");
    r.add("CheckBoxPieView3D", K::Check, "三维", "View3D", {}, INT_MIN, P::Chart);
    r.add("CheckBoxPieDark3D", K::Check, "三维模糊", "Dark3D");
    r.flat = false;
    r.group = "自定义半径";
    // Each radius has two rows with one path, a number and an "自动" check box, so both controls act
    // on the same property. A change to how one is loaded or written has to take the other into
    // account.
    r.add("SpinEditPieXRadius", K::Spin, "X半径", "CustomXRadius", {}, 0);
    r.add("CheckBoxXRadiusAuto", K::Check, "自动", "CustomXRadius");
    r.add("SpinEditPieRadius", K::Spin, "Y半径", "CustomYRadius", {}, 0);
    r.add("CheckBoxYRadiusAuto", K::Check, "自动", "CustomYRadius");
    r.group = "边框";
    r.pen("CheckBoxPiePenVisible", "RadioGroupPiePenStyle", "SpinEditPiePenWidth", "ButtonPiePenColor", "PiePen");
    r.group = "";
    r.add("SpinEditPieExplodeBiggest", K::Spin, "爆炸幅度", "ExplodeBiggest", {}, 0);
    r.add("CheckBoxPieUsePatterns", K::Check, "图案", "UsePatterns");
    r.add("SpinEditPieRotationAngle", K::Spin, "旋转", "RotationAngle");
    r.flat = true;
    r.add("ButtonPieCircleBackColor", K::Color, "背景颜色", "CircleBackColor");
    r.flat = false;
    r.group = "组片";
    r.add("ComboBoxPieOtherSliceStyle", K::List, "风格", "OtherSlice.Style", {"无", "低于%", "低于值"});
    // By the captions of the style list, this number is a percentage limit at index 1 and a limit
    // in the series' own values at index 2.
    r.add("SpinEditPieOtherSliceValue", K::Spin, "值", "OtherSlice.Value");
    r.add("EditPieOtherSliceText", K::Edit, "标签", "OtherSlice.Text");

    r.on("TabSheetPointLine", P::Series, "TLineSeries");
    r.add("CheckBoxPointVisible", K::Check, "可见", "Pointer.Visible");
    r.flat = true;
    r.add("CheckBoxPointDraw3D", K::Check, "三维", "Pointer.Draw3D");
    r.add("CheckBoxPoint3D", K::Check, "三维模糊", "Pointer.Dark3D");
    r.flat = false;
    r.flat = true;
    r.add("CheckBoxInflateMargins", K::Check, "动态调整标注", "Pointer.InflateMargins");
    r.flat = false;
    r.add("ButtonPointBackColor", K::Color, "背景颜色", "Pointer.Brush.Color");
    r.add("SpinEditPointWidth", K::Spin, "宽度", "Pointer.HorizSize", {}, 0);
    r.add("SpinEditPointHeight", K::Spin, "高度", "Pointer.VertSize", {}, 0);
    r.add("ComboBoxPointStyle", K::List, "风格", "Pointer.Style",
          {"正方形", "圆形", "三角形", "下三角", "交叉", "斜交叉", "星形", "菱形", "小点"});
    r.group = "边框";
    r.pen("CheckBoxPointBorderVisible", "RadioGroupPointBorderStyle", "SpinEditPointBorderWidth",
          "ButtonPointBorderColor", "Pointer.Pen");

    // No class is given, so these rows apply to any series. Pies have a page of their own below
    // with the same format properties, where they are not marked flat.
    r.on("TabSheetGeneralLineBar", P::Series);
    r.group = "全局";
    r.add("CheckBoxLineBarShowInLegend", K::Check, "在图例中显示", "ShowInLegend");
    r.group = "格式";
    r.flat = true;  // line and bar marks show Qt Charts' own number form
    r.add("EditLineBarValueFormat", K::Edit, "值", "ValueFormat");
    r.add("EditLineBarPercentFormat", K::Edit, "百分比", "PercentFormat");
    r.flat = false;
    r.group = "";
    r.add("RadioGroupLineBarhorizAxis", K::Radio, "水平坐标", "HorizAxis", {"顶部", "底部", "二者"});
    r.add("RadioGroupLineBarVertAxis", K::Radio, "垂直坐标", "VertAxis", {"左边", "右边", "二者"});
    r.add("CheckBoxLineBarXDatetime", K::Check, "日期时间", "XValues.DateTime");
    r.add("CheckBoxLineBarYDatetime", K::Check, "日期时间", "YValues.DateTime");

    r.on("TabSheetGeneralPie", P::Series, "TPieSeries");
    r.add("CheckBoxPieShowInLegend", K::Check, "在图例中显示", "ShowInLegend");
    r.add("EditPieValueFormat", K::Edit, "值", "ValueFormat");
    r.add("EditPiePercentFormat", K::Edit, "百分比", "PercentFormat");

    r.on("TabSheetMarks", P::Series);
    r.add("CheckBoxMarksVisible", K::Check, "可见", "Marks.Visible");
    r.group = "格式";
    r.flat = true;  // Qt Charts' labels have no background or frame of their own
    r.add("CheckBoxMarksBackColorTransparent", K::Check, "透明", "Marks.Transparent");
    r.add("ButtonMarksBackColor", K::Color, "背景颜色", "Marks.BackColor");
    r.flat = false;
    r.add("CheckBoxMarksBorderClip", K::Check, "剪切", "Marks.Clip");
    r.group = "边框";
    r.flat = true;
    r.pen("CheckBoxMarksBorderVisible", "RadioGroupMarksBorderStyle", "SpinEditWidth", "ButtonMarksBorderColor",
          "Marks.Frame");
    r.flat = false;
    r.group = "";
    r.add("RadioGroupMarksStyle", K::Radio, "风格", "Marks.Style",
          {"值", "百分比", "标签", "标签和百分比", "标签和值", "图例", "百分比of总和", "标签和百分比of总和", "X值"});
    r.group = "箭头";
    r.flat = true;  // a pie's label arm takes the label's colour
    r.add("ButtonMarksArrowBackColor", K::Color, "背景颜色", "Marks.Arrow.Color");
    r.flat = false;
    r.add("SpinEditMarksArrowLength", K::Spin, "长度", "Marks.ArrowLength");
    return r.all;
}

}  // namespace

const QList<ChartControlRow>& ChartControlRows()
{
    // Built on the first call and then kept. The binder holds pointers to single rows, so the list
    // must not be rebuilt, copied into place or changed afterwards.
    static const QList<ChartControlRow> rows = buildRows();
    return rows;
}

QStringList ChartPropertyPages()
{
    QStringList out;
    // A page is added at its first row and skipped at later ones, which gives the order of
    // buildRows() without a second list to maintain. Latin-1 is enough for the ASCII page names;
    // the captions are not ASCII and could not be converted this way.
    for (const ChartControlRow& row : ChartControlRows())
        if (!out.contains(QString::fromLatin1(row.page)))
            out << QString::fromLatin1(row.page);
    return out;
}
