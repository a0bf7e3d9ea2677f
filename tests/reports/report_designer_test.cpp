// The report designer opened through the main window's command on the goods
// node's report, driven with synthetic mouse events on its design area: the
// rubber band places printables into the band under the pointer, presses
// select and move, the handles resize; the property pane writes the stored
// report; saving, closing, copying, clearing, the expression builder and the
// rich-text editor.
#include "report_fixture.h"

#include "dataview/drop_down_combo.h"
#include "inputdesign/design_surface_view.h"
#include "platform/components/persistent_types.h"
#include "platform/report/report_export.h"
#include "platform/rtf/rtf.h"
#include "reports/dlg_expression.h"
#include "reports/form_rich_edit.h"
#include "reports/report_designer.h"
#include "reports/report_designer_entry.h"

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QtMath>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace {

// One line per stored property of the report, its bands and their objects:
// "owner.Name.Path=value" (sub-objects by their paths, references by name).
QStringList dumpProperties(const TPersistent* object, const QString& prefix)
{
    QStringList out;
    for (const TPropInfo& p : object->ClassInfo()->Props) {
        if (!p.Stored || p.Kind == TPropKind::Event)
            continue;
        const QString path = prefix + p.Name;
        if (p.Kind == TPropKind::Object) {
            if (const auto* sub = SubObject<TPersistent>(const_cast<TPersistent*>(object), p.Name))
                out << dumpProperties(sub, path + QLatin1Char('.'));
            continue;
        }
        const QVariant v = GetPropValue(object, p.Name);
        if (p.Kind == TPropKind::Component) {
            const QObject* target = v.value<QObject*>();
            const auto* c = dynamic_cast<const TComponent*>(target);
            out << path + QLatin1Char('=') + (c ? c->Name() : target ? target->objectName() : QString());
        } else if (v.typeId() == QMetaType::QStringList) {
            out << path + QLatin1Char('=') + v.toStringList().join(QLatin1Char('|'));
        } else {
            out << path + QLatin1Char('=') + v.toString();
        }
    }
    return out;
}

QStringList dumpReport(const TControl* report)
{
    QStringList out = dumpProperties(report, QStringLiteral("QuickRep."));
    for (const TControl* band : ReportBandsInSearchOrder(report)) {
        out << dumpProperties(band, band->Name() + QLatin1Char('.'));
        for (int i = 0; i < band->ControlCount(); ++i)
            out << dumpProperties(band->Controls(i), band->Name() + QLatin1Char('.') + band->Controls(i)->Name() + '.');
    }
    return out;
}

class ReportDesigner : public ReportLibrary {
protected:
    // Opens the designer through the main window's "修改报表" on the current
    // report row; `drive` runs while it is shown; `after` answers the
    // questions of closing.
    void withDesigner(const std::function<void(TFormQRDesign&)>& drive, const QList<QPair<QString, int>>& after = {})
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormQRDesign"), [&](QDialog& dialog) {
            auto& w = static_cast<TFormQRDesign&>(dialog);
            w.show();
            QCoreApplication::processEvents();
            drive(w);
            return int(mrOk);
        });
        for (const auto& [text, answer] : after)
            d.expectMessage(text, answer);
        form->MenuInfoEditClick();
        EXPECT_EQ(FormQRDesign, nullptr);
    }
    static QWidget* viewOf(TFormQRDesign& w, const TControl* c)
    {
        QWidget* v = w.Surface->ViewOf(c);
        EXPECT_NE(v, nullptr);
        return v;
    }
    // The report's detail and title bands, switched on as the settings dialog would.
    static TControl* bandOn(TFormQRDesign& w, TQRBandType type, int height = 60)
    {
        TControl* band = SetBandOn(w.QuickRep, type, false);
        band->SetBounds(band->Left(), band->Top(), band->Width(), height);
        w.LayoutBands();
        QCoreApplication::processEvents();
        return band;
    }
    // A press on `from`, moves and a release where `to` lies on `target`,
    // as the pointer goes: the pressed view keeps the pointer, and a view
    // that moves meanwhile is under a pointer that stays where it is.
    static void drag(QWidget* from, const QPoint& press, QWidget* target, const QPoint& to)
    {
        const QPoint start = from->mapToGlobal(press);
        const QPoint end = target->mapToGlobal(to);
        QTest::mousePress(from, Qt::LeftButton, {}, press);
        QTest::mouseMove(from, from->mapFromGlobal((start + end) / 2));
        QTest::mouseMove(from, from->mapFromGlobal(end));
        QTest::mouseRelease(from, Qt::LeftButton, {}, from->mapFromGlobal(end));
    }
    static TControl* place(TFormQRDesign& w, QRTool tool, TControl* band, const QPoint& at, const QPoint& to = {})
    {
        const int before = band->ControlCount();
        w.ToolButton(tool)->click();
        QWidget* v = viewOf(w, band);
        if (to.isNull())
            QTest::mouseClick(v, Qt::LeftButton, {}, at);  // a press and a release without moving
        else
            drag(v, at, v, to);
        return band->ControlCount() > before ? band->Controls(band->ControlCount() - 1) : nullptr;
    }
    static TControl* newObject(TFormQRDesign& w, TControl* band, const char* cls, const QString& name, QRect r)
    {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), band));
        c->SetName(name);
        c->SetParent(band);
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        (void)w;
        return c;
    }
    // The row of the current report as stored, read into a fresh report.
    std::unique_ptr<TControl> storedReport()
    {
        std::unique_ptr<TControl> r = newDesign();
        const QByteArray blob = DataMdl->TableQRep->FieldByName(QStringLiteral("QRep"))->AsBytes();
        QString error;
        EXPECT_TRUE(ReadReportBlob(blob, r.get(), &error)) << error.toStdString();
        return r;
    }
};

// A click with the label tool in the detail band makes "TQRLabel0", 100 wide
// and 1 high at the click point, transparent, its name as caption; the tool
// returns to the arrow. A rubber band gives its size; a press in the title
// band and a release in the detail band place into the detail band at the
// pressed position.
TEST_F(ReportDesigner, TheRubberBandPlacesIntoTheBandUnderThePointer)
{
    withDesigner([&](TFormQRDesign& w) {
        TControl* title = bandOn(w, TQRBandType::rbTitle, 40);
        TControl* detail = bandOn(w, TQRBandType::rbDetail, 80);
        SystemInfo.ReportModified = false;
        TControl* label = place(w, QRTool::Label, detail, {20, 10});
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Name(), QStringLiteral("TQRLabel0"));
        EXPECT_EQ(label->ClassName(), QStringLiteral("TQRLabel"));
        EXPECT_EQ(BoundsOf(label), (DesignBounds{20, 10, 100, 1}));
        EXPECT_EQ(label->Caption(), QStringLiteral("TQRLabel0"));
        EXPECT_TRUE(GetPropValue(label, QStringLiteral("Transparent")).toBool());
        EXPECT_FALSE(GetPropValue(label, QStringLiteral("AutoSize")).toBool());
        EXPECT_EQ(w.CurrentTool(), QRTool::None);
        EXPECT_TRUE(SystemInfo.ReportModified);  // choosing the tool

        TControl* text = place(w, QRTool::DBText, detail, {10, 30}, {190, 50});
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(BoundsOf(text), (DesignBounds{10, 30, 180, 20}));
        EXPECT_EQ(text->slotReference(text->FindProp(QStringLiteral("DataSet"))->Index), &doc());

        w.ToolButton(QRTool::Shape)->click();
        drag(viewOf(w, title), {30, 5}, viewOf(w, detail), {200, 40});
        ASSERT_EQ(ChildrenOfClass(detail, QStringLiteral("TQRShape")).size(), 1);
        EXPECT_TRUE(ChildrenOfClass(title, QStringLiteral("TQRShape")).isEmpty());
        const TControl* shape = ChildrenOfClass(detail, QStringLiteral("TQRShape")).first();
        EXPECT_EQ(shape->Left(), 30);
        EXPECT_EQ(shape->Top(), 5);

        // With the arrow, a press and drag on an empty band places nothing.
        const int objects = detail->ControlCount();
        drag(viewOf(w, detail), {300, 10}, viewOf(w, detail), {400, 40});
        EXPECT_EQ(detail->ControlCount(), objects);
        SystemInfo.ReportModified = false;
    });
}

// Naming skips the names any object of the report bears, in any case; the
// zoom box sets the report's zoom.
TEST_F(ReportDesigner, NewNamesSkipTakenNamesInAnyCase)
{
    withDesigner([&](TFormQRDesign& w) {
        TControl* detail = bandOn(w, TQRBandType::rbDetail);
        TControl* title = ReportBand(w.QuickRep, TQRBandType::rbTitle);
        newObject(w, detail, "TQRLabel", QStringLiteral("TQRLabel0"), {0, 0, 10, 10});
        newObject(w, title, "TQRLabel", QStringLiteral("TQRLabel2"), {0, 0, 10, 10});
        EXPECT_EQ(w.GetQRContolName(QStringLiteral("TQRLabel")), QStringLiteral("TQRLabel1"));
        newObject(w, detail, "TQRLabel", QStringLiteral("tqrlabel1"), {0, 0, 10, 10});
        EXPECT_EQ(w.GetQRContolName(QStringLiteral("TQRLabel")), QStringLiteral("TQRLabel3"));
        EXPECT_EQ(w.GetQRContolName(QStringLiteral("TQRDBText")), QStringLiteral("TQRDBText0"));
        SystemInfo.ReportModified = false;

        // The zoom: "150%" is 150; a text that is no number before its last
        // character is reported and leaves the zoom; zooming changes nothing to save.
        w.ComboBoxQRZoom->setCurrentIndex(w.ComboBoxQRZoom->findText(QStringLiteral("150%")));
        emit w.ComboBoxQRZoom->activated(w.ComboBoxQRZoom->currentIndex());
        EXPECT_EQ(GetPropValue(w.QuickRep, QStringLiteral("Zoom")).toInt(), 150);
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("'ab' is not a valid integer value"));
        w.ComboBoxQRZoom->setEditText(QStringLiteral("ab%"));
        emit w.ComboBoxQRZoom->lineEdit()->editingFinished();
        EXPECT_EQ(GetPropValue(w.QuickRep, QStringLiteral("Zoom")).toInt(), 150);
        EXPECT_FALSE(SystemInfo.ReportModified);
    });
}

// The design is drawn at the report's zoom: on the screen a band is larger
// or smaller by the zoom, a filled shape covers the scaled place, a click
// places at the design position under the pointer and a drag moves an
// object by the pointer's way in the design's units. The pointer goes to
// the design area as the screen has it (the zoomed page's view).
TEST_F(ReportDesigner, TheDesignIsDrawnAtItsZoom)
{
    withDesigner([&](TFormQRDesign& w) {
        TControl* detail = bandOn(w, TQRBandType::rbDetail, 300);
        TControl* shape = newObject(w, detail, "TQRShape", QStringLiteral("TQRShape0"), {100, 20, 60, 30});
        SetPropValue(shape, QStringLiteral("Brush.Color"), 0);
        SetPropValue(shape, QStringLiteral("Brush.Style"), 0);
        QWidget* band = viewOf(w, detail);
        QWidget* content = w.ScrollBox1->widget();
        QWidget* page = w.Surface->RootView();
        struct Case {
            const char* zoom;
            double f;
        };
        for (const Case& c : {Case{"200%", 2.0}, Case{"50%", 0.5}, Case{"100%", 1.0}}) {
            SCOPED_TRACE(c.zoom);
            w.ComboBoxQRZoom->setCurrentIndex(w.ComboBoxQRZoom->findText(QString::fromLatin1(c.zoom)));
            emit w.ComboBoxQRZoom->activated(w.ComboBoxQRZoom->currentIndex());
            QCoreApplication::processEvents();
            auto* zoomed = content->findChild<QGraphicsView*>();
            ASSERT_NE(zoomed, nullptr);
            QWidget* screen = zoomed->viewport();
            // Where a point of a design view lies in the zoomed page's view.
            auto at = [&](QWidget* view, QPoint p) {
                const QPoint onPage = view->mapTo(page, p);
                return QPoint(qRound(onPage.x() * c.f), qRound(onPage.y() * c.f));
            };
            EXPECT_EQ(content->width(), qCeil(w.QuickRep->Width() * c.f) + 10);
            EXPECT_EQ(zoomed->mapTo(content, at(band, QPoint(0, 0))) - zoomed->mapTo(content, QPoint(0, 0)),
                      QPoint(qRound(band->x() * c.f), qRound(band->y() * c.f)));

            // Inside the scaled shape black, beside it white (at full size
            // these two points would swap colours at 50% and 200%).
            QWidget* view = viewOf(w, shape);
            const QImage shot = content->grab().toImage();
            auto lightness = [&](QPoint design) {
                return QColor(shot.pixel(zoomed->mapTo(content, at(view, design)))).lightness();
            };
            EXPECT_LT(lightness({50, 25}), 60);
            EXPECT_GT(lightness({64, 15}), 200);

            // A click with the label tool places at the design point under the pointer.
            // (At 50% a pixel is two units: the point is one a pixel shows.)
            const QPoint place(20 + band->x() % 2, 10 + 20 * int(c.f * 2) + band->y() % 2);
            w.ToolButton(QRTool::Label)->click();
            QTest::mouseClick(screen, Qt::LeftButton, {}, at(band, place));
            TControl* label = detail->Controls(detail->ControlCount() - 1);
            ASSERT_EQ(label->ClassName(), QStringLiteral("TQRLabel"));
            EXPECT_EQ(QPoint(label->Left(), label->Top()), place);

            // A drag of 40, 20 screen pixels moves by 40, 20 at full size.
            const QPoint before(shape->Left(), shape->Top());
            const QPoint from = at(view, {5, 5});
            QTest::mousePress(screen, Qt::LeftButton, {}, from);
            QTest::mouseMove(screen, from + QPoint(20, 10));
            QTest::mouseMove(screen, from + QPoint(40, 20));
            QTest::mouseRelease(screen, Qt::LeftButton, {}, from + QPoint(40, 20));
            EXPECT_EQ(QPoint(shape->Left(), shape->Top()) - before, QPoint(qRound(40 / c.f), qRound(20 / c.f)));
            EXPECT_EQ(shape->Parent(), detail);
        }
        EXPECT_EQ(GetPropValue(w.QuickRep, QStringLiteral("Zoom")).toInt(), 100);
        SystemInfo.ReportModified = false;
    });
}

// A click selects (frame shown, object list on its entry), a press on empty
// band keeps the selection, a drag moves by the pointer's way and hides the
// frame, a drop on another band moves the object into it; the handles
// resize by their displacement without marking the report.
TEST_F(ReportDesigner, SelectingMovingAndResizing)
{
    withDesigner([&](TFormQRDesign& w) {
        TControl* title = bandOn(w, TQRBandType::rbTitle, 40);
        TControl* detail = bandOn(w, TQRBandType::rbDetail, 100);
        TControl* label = newObject(w, detail, "TQRLabel", QStringLiteral("TQRLabel0"), {20, 20, 80, 20});
        QCoreApplication::processEvents();
        QTest::mouseClick(viewOf(w, label), Qt::LeftButton, {}, {5, 5});
        EXPECT_EQ(w.SelectedControl(), label);
        EXPECT_TRUE(w.Surface->GripsVisible());
        EXPECT_EQ(w.ComboBoxSelectObject->currentText(), QStringLiteral("DetailBand-TQRLabel0"));
        QTest::mouseClick(viewOf(w, detail), Qt::LeftButton, {}, {400, 70});
        EXPECT_EQ(w.SelectedControl(), label);

        drag(viewOf(w, label), {5, 5}, viewOf(w, label), {35, 15});
        EXPECT_EQ(BoundsOf(label), (DesignBounds{50, 30, 80, 20}));
        EXPECT_FALSE(w.Surface->GripsVisible());

        QTest::mouseClick(viewOf(w, label), Qt::LeftButton, {}, {5, 5});
        ASSERT_TRUE(w.Surface->GripsVisible());
        SystemInfo.ReportModified = false;
        const struct {
            DesignGrip grip;
            QPoint by;
            DesignBounds after;
        } grips[] = {
            {DesignGrip::Right, {10, 0}, {50, 30, 90, 20}},
            {DesignGrip::LeftTop, {5, 5}, {55, 35, 85, 15}},
            {DesignGrip::Bottom, {0, 7}, {55, 35, 85, 22}},
        };
        for (const auto& g : grips) {
            // The grip moves by the pointer's place inside it.
            QWidget* grip = w.Surface->Grip(g.grip);
            QTest::mousePress(grip, Qt::LeftButton, {}, {1, 1});
            QTest::mouseMove(grip, g.by);
            QTest::mouseRelease(grip, Qt::LeftButton, {}, g.by);
            EXPECT_EQ(BoundsOf(label), g.after) << DesignGripName(g.grip).toStdString();
        }
        EXPECT_FALSE(SystemInfo.ReportModified);
        EXPECT_EQ(w.MaskEditWidth->text(), QStringLiteral("85"));

        // Dragged onto the title band, the object moves into it where it was dropped.
        drag(viewOf(w, label), {5, 5}, viewOf(w, title), {10, 10});
        EXPECT_EQ(label->Parent(), title);
        EXPECT_EQ(label->Owner(), title);
        EXPECT_EQ(label->Left(), 5);
        EXPECT_EQ(label->Top(), 5);

        // The object list selects by entry; delete clears the selection.
        w.ComboBoxSelectObjectDropDown();
        EXPECT_EQ(w.ComboBoxSelectObject->findText(QStringLiteral("TitleBand-TQRLabel0")), 0);
        w.BitBtnCurControlDelClick();
        EXPECT_EQ(w.SelectedControl(), nullptr);
        EXPECT_FALSE(w.Surface->GripsVisible());
        SystemInfo.ReportModified = false;
    });
}


// Each row of the property pane writes its property into the stored report:
// the row's edit, the stored property and the value read back after saving.
TEST_F(ReportDesigner, EachPropertyRowWritesTheStoredReport)
{
    using W = TFormQRDesign;
    auto choose = [](QComboBox* W::*list, int index) {
        return [list, index](W& w) {
            (w.*list)->setCurrentIndex(index);
            emit(w.*list)->activated(index);
        };
    };
    auto type = [](QLineEdit* W::*edit, const char* text) {
        return [edit, text](W& w) {
            (w.*edit)->setFocus();
            (w.*edit)->setText(QString::fromUtf8(text));
            (w.*edit)->setModified(true);
            emit(w.*edit)->editingFinished();
        };
    };
    // The "..." buttons answered by the font and colour dialogs.
    auto font = [](const char* family, int pixels, QPushButton* W::*button) {
        return [=](W& w) {
            QFont f(QString::fromLatin1(family));
            f.setPixelSize(pixels);
            ScriptedDialogs d;
            d.expectFont(f);
            (w.*button)->click();
        };
    };
    auto color = [](QColor c, QPushButton* W::*button) {
        return [=](W& w) {
            ScriptedDialogs d;
            d.expectColor(c);
            (w.*button)->click();
        };
    };
    const struct Case {
        const char* object;
        std::function<void(W&)> act;
        const char* property;
        QVariant stored;
    } cases[] = {
        {"TQRLabel0", [](W& w) { w.MaskEditCaption->setText(QStringLiteral("单价")); emit w.MaskEditCaption->textEdited(w.MaskEditCaption->text()); }, "Caption", QStringLiteral("单价")},
        {"TQRLabel0", type(&W::MaskEditLeft, "12"), "Left", 12},
        {"TQRLabel0", type(&W::MaskEditTop, ""), "Top", 0},
        {"TQRLabel0", type(&W::MaskEditWidth, ""), "Width", 50},
        {"TQRLabel0", type(&W::MaskEditHeight, "18"), "Height", 18},
        {"TQRLabel0", choose(&W::ComboBoxAlignment, 2), "Alignment", 2},
        {"TQRLabel0", choose(&W::ComboBoxAutoSIze, 1), "AutoSize", true},
        {"TQRLabel0", choose(&W::ComboBoxAutoStretch, 1), "AutoStretch", true},
        {"TQRLabel0", choose(&W::ComboBoxEnabled, 0), "Enabled", false},
        {"TQRLabel0", choose(&W::ComboBoxFrameDrawTop, 1), "Frame.DrawTop", true},
        {"TQRLabel0", choose(&W::ComboBoxFrameDrawBottom, 1), "Frame.DrawBottom", true},
        {"TQRLabel0", choose(&W::ComboBoxFrameDrawLeft, 1), "Frame.DrawLeft", true},
        {"TQRLabel0", choose(&W::ComboBoxFrameDrawRight, 1), "Frame.DrawRight", true},
        {"TQRLabel0", choose(&W::ComboBoxFrameStyle, 2), "Frame.Style", 2},
        {"TQRLabel0", type(&W::MaskEditFrameWidth, ""), "Frame.Width", 1},
        {"TQRLabel0", choose(&W::ComboBoxTransparent, 0), "Transparent", false},
        {"TQRLabel0", choose(&W::ComboBoxWordWrap, 0), "WordWrap", false},
        {"TQRLabel0", font("Arial", 20, &W::ButtonFont), "Font.Name", QStringLiteral("Arial")},
        {"TQRLabel0", [](W&) {}, "Font.Height", -20},
        {"TQRLabel0", color(Qt::red, &W::ButtonFrameColor), "Frame.Color", 0x0000FF},
        {"TQRDBText0", [](W& w) { w.ComboBoxDataSetEnter(); w.ComboBoxDataSet->setCurrentIndex(0); emit w.ComboBoxDataSet->activated(0); w.ComboBoxDataField->setCurrentIndex(w.ComboBoxDataField->findText(QStringLiteral("Qty"))); emit w.ComboBoxDataField->activated(w.ComboBoxDataField->currentIndex()); }, "DataField", QStringLiteral("Qty")},
        {"TQRDBText0", [](W&) {}, "Alignment", 1},  // a number field's text is right-aligned
        {"TQRDBText0", type(&W::MaskEditMask, "0.00"), "Mask", QStringLiteral("0.00")},
        {"TQRExpr0", choose(&W::ComboBoxResetAfterPrint, 1), "ResetAfterPrint", true},
        {"TQRExprMemo0", choose(&W::ComboBoxRemoveBlankLines, 1), "RemoveBlankLines", true},
        {"TQRShape0", choose(&W::ComboBoxBrushStyle, 1), "Brush.Style", 1},
        {"TQRShape0", color(Qt::blue, &W::ButtonBrushColor), "Brush.Color", 0xFF0000},
        {"TQRShape0", color(Qt::green, &W::ButtonPenColor), "Pen.Color", 0x00FF00},
        {"TQRShape0", choose(&W::ComboBoxPenMode, 14), "Pen.Mode", 14},
        {"TQRShape0", choose(&W::ComboBoxPenStyle, 3), "Pen.Style", 3},
        {"TQRShape0", type(&W::MaskEditPenWidth, "3"), "Pen.Width", 3},
        {"TQRShape0", [](W& w) { w.ComboBoxShape->setCurrentIndex(1); emit w.ComboBoxShape->activated(1); }, "Shape", 1},
        {"TQRSysData0", choose(&W::ComboBoxSysDataType, 4), "Data", 3},  // "报表页数": the page number
        {"TQRDBImageEx0", choose(&W::ComboBoxStretch, 0), "ShrinkToFit", false},
        {"TQRDBImage0", choose(&W::ComboBoxStretch, 1), "Stretch", true},
        {"TQRDBImage0", choose(&W::ComboBoxCenter, 0), "Center", false},
    };
    DataMdl->TableQRep->First();
    withDesigner([&](W& w) {
        TControl* detail = bandOn(w, TQRBandType::rbDetail, 200);
        int y = 0;
        for (QRTool tool : {QRTool::Label, QRTool::DBText, QRTool::Expr, QRTool::ExprMemo, QRTool::Shape,
                            QRTool::SysData, QRTool::DBImage, QRTool::DBImageEx}) {
            ASSERT_NE(place(w, tool, detail, {10 + y, 10}), nullptr);
            y += 40;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.object) + " " + c.property);
            auto* object = dynamic_cast<TControl*>(detail->FindComponent(QString::fromLatin1(c.object)));
            ASSERT_NE(object, nullptr);
            w.SelectObject(object);
            c.act(w);
        }
        w.ButtonQRSave->click();
        EXPECT_FALSE(SystemInfo.ReportModified);
    });
    const std::unique_ptr<TControl> stored = storedReport();
    const TControl* detail = ReportBand(stored.get(), TQRBandType::rbDetail);
    ASSERT_NE(detail, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.property);
        const auto* object = dynamic_cast<const TControl*>(detail->FindComponent(QString::fromLatin1(c.object)));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(GetPropValue(object, QString::fromLatin1(c.property)).toString(), c.stored.toString());
    }
}

// A selected object shows the rows of its kind only; entering a width that is
// no number gives 50; the pen width refuses one with the conversion error.
TEST_F(ReportDesigner, TheRowsOfTheSelectedKind)
{
    withDesigner([&](TFormQRDesign& w) {
        TControl* detail = bandOn(w, TQRBandType::rbDetail, 100);
        TControl* picture = newObject(w, detail, "TQRDBImage", QStringLiteral("TQRDBImage0"), {200, 0, 50, 50});
        TControl* label = newObject(w, detail, "TQRLabel", QStringLiteral("TQRLabel0"), {0, 0, 50, 20});
        TControl* shape = newObject(w, detail, "TQRShape", QStringLiteral("TQRShape0"), {300, 0, 50, 50});
        w.SelectObject(picture);
        w.SelectObject(label);
        using R = QRPropRow;
        const QList<R> labelRows = {R::Caption,     R::Left,         R::Top,          R::Width,         R::Height,
                                    R::Alignment,   R::AutoSize,     R::AutoStretch,  R::Enabled,       R::Font,
                                    R::FrameColor,  R::FrameDrawTop, R::FrameDrawBottom, R::FrameDrawLeft,
                                    R::FrameDrawRight, R::FrameStyle, R::FrameWidth, R::Transparent, R::WordWrap};
        for (int i = 0; i < QRPropRowCount; ++i)
            EXPECT_EQ(!w.RowEditor(R(i))->isHidden(), labelRows.contains(R(i))) << ReportPropRows()[i].Caption.toStdString();
        w.SelectObject(shape);
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("'x' is not a valid integer value"));
        w.MaskEditPenWidth->setText(QStringLiteral("x"));
        w.MaskEditPenWidth->setModified(true);
        emit w.MaskEditPenWidth->editingFinished();
        EXPECT_EQ(GetPropValue(shape, QStringLiteral("Pen.Width")).toInt(), 1);
        SystemInfo.ReportModified = false;
    });
}

// On a node with detail tables the data-set list offers them after
// "(主表)": a data text bound to one shows its name and field when selected
// again, a number field right-aligns it, one without a data set shows
// "(主表)", and saving names each data set in its HelpKeyword.
TEST_F(ReportDesigner, DataTextsBindToTheNodesDetailTables)
{
    open(kMasterDetail);
    ASSERT_NE(DataMdl->FindDetailAdoTable(QStringLiteral("Orders")), nullptr);
    auto* w = new TFormQRDesign(form.get());
    w->FormShow();
    TControl* detail = bandOn(*w, TQRBandType::rbDetail, 60);
    TControl* order = newObject(*w, detail, "TQRDBText", QStringLiteral("TQRDBText0"), {0, 0, 80, 17});
    TControl* loose = newObject(*w, detail, "TQRDBText", QStringLiteral("TQRDBText1"), {100, 0, 80, 17});
    w->SelectObject(order);
    w->ComboBoxDataSetEnter();
    EXPECT_EQ(w->ComboBoxDataSet->count(), 3);
    const int orders = w->ComboBoxDataSet->findText(QStringLiteral("Orders"));
    ASSERT_EQ(orders, 1);
    w->ComboBoxDataSet->setCurrentIndex(orders);
    emit w->ComboBoxDataSet->activated(orders);
    QObject* bound = order->slotReference(order->FindProp(QStringLiteral("DataSet"))->Index);
    EXPECT_EQ(bound, DataMdl->FindDetailAdoTable(QStringLiteral("Orders")));
    const int amount = w->ComboBoxDataField->findText(QStringLiteral("Amount"));
    ASSERT_GE(amount, 0);
    w->ComboBoxDataField->setCurrentIndex(amount);
    emit w->ComboBoxDataField->activated(amount);
    EXPECT_EQ(GetPropValue(order, QStringLiteral("Alignment")).toInt(), 1);

    w->SelectObject(loose);
    EXPECT_EQ(w->ComboBoxDataSet->currentText(), QStringLiteral("(主表)"));
    w->SelectObject(order);
    EXPECT_EQ(w->ComboBoxDataSet->currentText(), QStringLiteral("Orders"));
    EXPECT_EQ(w->ComboBoxDataField->currentText(), QStringLiteral("Amount"));

    RefreshDataSetKeywords(w->QuickRep);
    EXPECT_EQ(order->HelpKeyword(), DataMdl->FindDetailAdoTable(QStringLiteral("Orders"))->CommandText());
    EXPECT_TRUE(loose->HelpKeyword().isEmpty());
    SystemInfo.ReportModified = false;
    delete w;
}

// Copying a label at 10, 20 gives the next label at 16, 26 with its caption
// and font, selected; a data text copies its data set but not its field.
TEST_F(ReportDesigner, CopiesFollowTheTableOfTheirClass)
{
    withDesigner([&](TFormQRDesign& w) {
        TControl* detail = bandOn(w, TQRBandType::rbDetail, 100);
        TControl* label = newObject(w, detail, "TQRLabel", QStringLiteral("TQRLabel0"), {10, 20, 60, 17});
        label->SetCaption(QStringLiteral("名称"));
        SetPropValue(label, QStringLiteral("Font.Height"), -20);
        TControl* text = newObject(w, detail, "TQRDBText", QStringLiteral("TQRDBText0"), {10, 20, 60, 17});
        text->setSlotReference(text->FindProp(QStringLiteral("DataSet"))->Index, &doc());
        SetPropValue(text, QStringLiteral("DataField"), QStringLiteral("Name"));
        w.SelectObject(label);
        w.SpeedButtonObjectCopy->click();
        TControl* copy = w.SelectedControl();
        ASSERT_NE(copy, label);
        EXPECT_EQ(copy->Name(), QStringLiteral("TQRLabel1"));
        EXPECT_EQ(BoundsOf(copy), (DesignBounds{16, 26, 60, 17}));
        EXPECT_EQ(copy->Caption(), QStringLiteral("名称"));
        EXPECT_EQ(GetPropValue(copy, QStringLiteral("Font.Height")).toInt(), -20);
        w.SelectObject(text);
        w.SpeedButtonObjectCopy->click();
        TControl* textCopy = w.SelectedControl();
        EXPECT_EQ(BoundsOf(textCopy), (DesignBounds{12, 22, 60, 17}));
        EXPECT_EQ(textCopy->slotReference(textCopy->FindProp(QStringLiteral("DataSet"))->Index), &doc());
        EXPECT_TRUE(GetPropValue(textCopy, QStringLiteral("DataField")).toString().isEmpty());
        SystemInfo.ReportModified = false;
    });
}

// A release on the page outside every band places on the report body; a
// cancelled picture dialog leaves no fixed picture; "前面" and "后面" restack
// the selected object without marking the report; after the expression
// builder closed, the mouse places again.
TEST_F(ReportDesigner, BodyPlacementPicturesAndStacking)
{
    withDesigner([&](TFormQRDesign& w) {
        TControl* detail = bandOn(w, TQRBandType::rbDetail, 60);
        QWidget* page = viewOf(w, w.QuickRep);
        const QPoint below = QPoint(300, detail->Top() + detail->Height() + 80);
        ASSERT_TRUE(w.ScrollBox1->viewport()->rect().contains(page->mapTo(w.ScrollBox1->viewport(), below)));
        w.ToolButton(QRTool::Label)->click();
        QTest::mouseClick(page, Qt::LeftButton, {}, below);
        const QList<TControl*> onBody = ChildrenOfClass(w.QuickRep, QStringLiteral("TQRLabel"));
        ASSERT_EQ(onBody.size(), 1);
        EXPECT_EQ(onBody.first()->Owner(), w.QuickRep);
        EXPECT_EQ(onBody.first()->Name(), QStringLiteral("TQRLabel0"));
        EXPECT_EQ(ReportObjectListEntries(w.QuickRep), QStringList{QStringLiteral("QuickRep-TQRLabel0")});

        {
            ScriptedDialogs d;
            d.expectOpenFile(QString());
            EXPECT_EQ(place(w, QRTool::Image, detail, {10, 10}), nullptr);
        }
        EXPECT_TRUE(ChildrenOfClass(detail, QStringLiteral("TQRImage")).isEmpty());
        EXPECT_EQ(w.CurrentTool(), QRTool::None);

        TControl* first = newObject(w, detail, "TQRLabel", QStringLiteral("TQRLabel1"), {0, 0, 50, 17});
        TControl* second = newObject(w, detail, "TQRShape", QStringLiteral("TQRShape0"), {0, 20, 50, 17});
        SystemInfo.ReportModified = false;
        w.SelectObject(first);
        w.BitBtnFront->click();
        EXPECT_EQ(detail->Controls(detail->ControlCount() - 1), first);
        w.SelectObject(second);
        w.BitBtnBack->click();
        EXPECT_EQ(detail->Controls(0), second);
        EXPECT_FALSE(SystemInfo.ReportModified);

        TControl* expr = newObject(w, detail, "TQRExpr", QStringLiteral("TQRExpr0"), {200, 0, 100, 17});
        w.SelectObject(expr);
        {
            ScriptedDialogs d;
            d.expectModal(QStringLiteral("DlgExpression"), [](QDialog&) { return int(mrCancel); });
            w.ButtonExpression->click();
        }
        EXPECT_NE(place(w, QRTool::Label, detail, {300, 30}), nullptr);
        QTest::mouseClick(viewOf(w, first), Qt::LeftButton, {}, {3, 3});
        EXPECT_EQ(w.SelectedControl(), first);
        SystemInfo.ReportModified = false;
    });
}

// "预览报表" saves and previews the stored report; on a report without a
// name the save is refused and the preview shows what was stored before,
// here nothing, which the preview refuses.
TEST_F(ReportDesigner, PreviewSavesFirstAndShowsTheStoredReport)
{
    DataMdl->TableQRep->First();
    withDesigner([&](TFormQRDesign& w) {
        TControl* title = bandOn(w, TQRBandType::rbTitle, 30);
        TControl* label = newObject(w, title, "TQRLabel", QStringLiteral("TQRLabel0"), {10, 5, 200, 17});
        label->SetCaption(QStringLiteral("Preview me"));
        QStringList shown;
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog& dialog) {
            shown = previewTexts(static_cast<TReportShowForm&>(dialog));
            return int(mrOk);
        });
        d.allowUnexpected = true;  // the log of opening the report
        w.BitBtnQRShow->click();
        EXPECT_TRUE(shown.contains(QStringLiteral("Preview me"))) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(SystemInfo.ReportModified);
    });

    DataMdl->TableQRep->Append();
    DataMdl->TableQRep->FieldByName(QStringLiteral("QRName"))->setAsString(QString());
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormQRDesign"), [&](QDialog& dialog) {
        auto& w = static_cast<TFormQRDesign&>(dialog);
        ScriptedDialogs refused;
        refused.expectMessage(QStringLiteral("请在保存前在报表格式栏里定义好报表名字!"), IDOK, QStringLiteral("保存报表"));
        refused.expectMessage(QStringLiteral("当前报表没有设置完毕！请选择表格界面。"), IDOK, QStringLiteral("打开报表"));
        w.BitBtnQRShow->click();
        SystemInfo.ReportModified = false;
        return int(mrOk);
    });
    ShowReportDesigner(nullptr, TReportDesignerUse::Finish);
}

// A stored report that reads only in part is shown as far as it was read,
// and saving does not overwrite the stored report with that part; after
// "清空报表" a new design is saved.
TEST_F(ReportDesigner, APartlyReadReportIsNotSavedOverTheStoredOne)
{
    add(band(TQRBandType::rbTitle), "TQRLabel", QStringLiteral("Head"));
    add(band(TQRBandType::rbDetail), "TQRLabel", QStringLiteral("Row"));
    store();
    const QByteArray whole = DataMdl->TableQRep->FieldByName(QStringLiteral("QRep"))->AsBytes();
    const QByteArray damaged = whole.left(whole.size() - 3);
    storeBlob(damaged);
    auto storedNow = [] { return DataMdl->TableQRep->FieldByName(QStringLiteral("QRep"))->AsBytes(); };
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("格式已损坏"));
        d.expectModal(QStringLiteral("FormQRDesign"), [&](QDialog& dialog) {
            auto& w = static_cast<TFormQRDesign&>(dialog);
            EXPECT_NE(ReportBand(w.QuickRep, TQRBandType::rbTitle), nullptr);  // what was read
            {
                ScriptedDialogs refused;
                refused.expectMessage(QStringLiteral("请先“清空报表”再保存"), IDOK, QStringLiteral("保存报表"));
                w.ButtonQRSave->click();
            }
            EXPECT_EQ(storedNow(), damaged);
            w.BitBtnClear->click();
            bandOn(w, TQRBandType::rbDetail);
            w.ButtonQRSave->click();
            EXPECT_FALSE(SystemInfo.ReportModified);
            return int(mrOk);
        });
        form->MenuInfoEditClick();
    }
    EXPECT_NE(storedNow(), damaged);
    const std::unique_ptr<TControl> stored = storedReport();
    EXPECT_NE(ReportBand(stored.get(), TQRBandType::rbDetail), nullptr);
    EXPECT_EQ(ReportBand(stored.get(), TQRBandType::rbDetail)->ControlCount(), 0);
}

// Closing: a change asks "是否将当前报表格式保存?"; Yes whose save is refused
// (no name) keeps the designer open with the design; No deletes the row of
// a report never saved; a clear followed by closing asks nothing and keeps
// the stored report.
TEST_F(ReportDesigner, ClosingAsksAndARefusedSaveKeepsTheDesignerOpen)
{
    TDataSet* table = DataMdl->TableQRep;
    table->Append();
    table->FieldByName(QStringLiteral("QRName"))->setAsString(QString());
    {
        ScriptedDialogs d;
        int shown = 0;
        auto drive = [&](QDialog& dialog) {
            auto& w = static_cast<TFormQRDesign&>(dialog);
            if (++shown == 1) {
                bandOn(w, TQRBandType::rbDetail);
                w.ToolButton(QRTool::Label)->click();  // a change
            } else {
                // Still open with the design.
                EXPECT_NE(ReportBand(w.QuickRep, TQRBandType::rbDetail), nullptr);
            }
            return int(mrOk);
        };
        d.expectModal(QStringLiteral("FormQRDesign"), drive);
        d.expectMessage(QStringLiteral("是否将当前报表格式保存?"), IDYES);
        d.expectMessage(QStringLiteral("请在保存前在报表格式栏里定义好报表名字!"), IDOK, QStringLiteral("保存报表"));
        d.expectModal(QStringLiteral("FormQRDesign"), drive);
        d.expectMessage(QStringLiteral("是否将当前报表格式保存?"), IDNO);
        ShowReportDesigner(nullptr, TReportDesignerUse::Finish);
        EXPECT_EQ(shown, 2);
    }
    EXPECT_EQ(table->State(), dsBrowse);  // the appended row is gone
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM QuickRep WHERE QRName = '' OR QRName IS NULL").toInt(), 0);

    // A stored report: clearing and closing asks nothing and keeps it.
    table->First();
    band(TQRBandType::rbDetail);
    store();
    const QByteArray before = table->FieldByName(QStringLiteral("QRep"))->AsBytes();
    withDesigner([&](TFormQRDesign& w) {
        EXPECT_NE(ReportBand(w.QuickRep, TQRBandType::rbDetail), nullptr);  // loaded
        w.BitBtnClear->click();
        EXPECT_EQ(ReportBand(w.QuickRep, TQRBandType::rbDetail), nullptr);
    });
    EXPECT_EQ(table->FieldByName(QStringLiteral("QRep"))->AsBytes(), before);
}

// The expression builder edits a TQRExpr's expression in the small memo and
// a TQRExprMemo's lines in the large one, inserting the correct forms; "取消"
// leaves the object as it was.
TEST_F(ReportDesigner, TheExpressionBuilderInsertsFieldsFunctionsAndVariables)
{
    EXPECT_TRUE(ExpressionFunctionTemplates().contains(QStringLiteral("SUM(<x>)")));
    EXPECT_TRUE(ExpressionFunctionTemplates().contains(QStringLiteral("FORMATNUMERIC(<f>,<n>)")));
    EXPECT_EQ(ExpressionFunctionTemplates().size(), 21);
    EXPECT_EQ(ExpressionVariables().first(), QStringLiteral("PAGENUMBER"));
    withDesigner([&](TFormQRDesign& w) {
        TControl* detail = bandOn(w, TQRBandType::rbDetail);
        TControl* expr = newObject(w, detail, "TQRExpr", QStringLiteral("TQRExpr0"), {0, 0, 100, 17});
        TControl* memo = newObject(w, detail, "TQRExprMemo", QStringLiteral("TQRExprMemo0"), {0, 20, 100, 40});
        auto pick = [](QComboBox* list, const QString& text) {
            list->setCurrentIndex(list->findText(text));
            emit list->activated(list->currentIndex());
        };
        const struct {
            TControl* object;
            int result;
            const char* stored;
        } cases[] = {
            {expr, mrOk, "SUM([Qty])"},
            {memo, mrOk, "{[Name]}PAGENUMBER"},
            {expr, mrCancel, "SUM([Qty])"},
        };
        for (const auto& c : cases) {
            w.SelectObject(c.object);
            ScriptedDialogs d;
            d.expectModal(QStringLiteral("DlgExpression"), [&](QDialog& dialog) {
                auto& e = static_cast<TDlgExpression&>(dialog);
                EXPECT_EQ(e.EditsExpression(), c.object == expr);
                if (c.result == mrCancel) {
                    pick(e.ComboBoxFunction, QStringLiteral("COUNT"));
                    e.CancelBtn->click();
                    return int(mrCancel);
                }
                if (c.object == expr) {
                    e.EditExpression->clear();
                    pick(e.ComboBoxFunction, QStringLiteral("SUM(<x>)"));
                    e.EditExpression->setPlainText(e.EditExpression->toPlainText().replace(QStringLiteral("<x>"), QString()));
                    QTextCursor at = e.EditExpression->textCursor();
                    at.setPosition(4);
                    e.EditExpression->setTextCursor(at);
                    pick(e.ComboBoxDataField, QStringLiteral("Qty"));
                    pick(e.ComboBoxValue, QStringLiteral("APPNAME"));  // variables go to the memo only
                } else {
                    pick(e.ComboBoxDataField, QStringLiteral("Name"));
                    pick(e.ComboBoxValue, QStringLiteral("PAGENUMBER"));
                }
                e.OKBtn->click();
                return int(mrOk);
            });
            w.ButtonExpression->click();
            const QString stored = c.object == expr ? GetPropValue(expr, QStringLiteral("Expression")).toString()
                                                    : GetPropValue(memo, QStringLiteral("Lines.Strings")).toStringList().join(QString());
            EXPECT_EQ(stored, QString::fromUtf8(c.stored));
        }
        EXPECT_EQ(DlgExpression, nullptr);
        SystemInfo.ReportModified = false;
    });
}

// The rich-text editor writes the object's lines as RTF with its formatting
// and placeholders; closing with changes asks, and Cancel keeps it open.
TEST_F(ReportDesigner, TheRichTextEditorWritesFormattedTextWithPlaceholders)
{
    withDesigner([&](TFormQRDesign& w) {
        TControl* detail = bandOn(w, TQRBandType::rbDetail);
        TControl* rich = newObject(w, detail, "TQRRichText", QStringLiteral("TQRRichText0"), {0, 0, 300, 40});
        w.SelectObject(rich);
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormRichEdit"), [&](QDialog& dialog) {
            auto& e = static_cast<TFormRichEdit&>(dialog);
            EXPECT_TRUE(e.windowTitle().startsWith(QStringLiteral("报表格式文档编辑")));
            // New text: an installed face for "MS Sans Serif", 8 points.
            EXPECT_TRUE(QFontDatabase::hasFamily(TFormRichEdit::DefaultTextFont().family()));
            EXPECT_EQ(e.CurrentAttributes().fontPointSize(), 8);
            EXPECT_EQ(e.CurrentAttributes().fontFamilies().toStringList().value(0),
                      TFormRichEdit::DefaultTextFont().family());
            e.BoldButton->click();  // no selection: the next text is bold
            e.ComboBoxDataFieldEnter();
            e.ComboBoxDataField->setCurrentIndex(e.ComboBoxDataField->findText(QStringLiteral("Name")));
            emit e.ComboBoxDataField->activated(e.ComboBoxDataField->currentIndex());
            EXPECT_EQ(e.StatusPanels[1]->text(), QStringLiteral("修改"));
            // Cancel keeps the editor open with the change; Yes saves.
            {
                ScriptedDialogs cancel;
                cancel.expectMessage(QStringLiteral("保存改变到报表吗?"), IDCANCEL);
                EXPECT_FALSE(e.FormCloseQuery());
            }
            e.SaveButton->click();
            EXPECT_TRUE(e.FormCloseQuery());  // nothing left to ask
            return int(mrOk);
        });
        w.ButtonExpression->click();
        EXPECT_EQ(FormRichEdit, nullptr);
        const QString lines = SubObject<TStrings>(rich, QStringLiteral("Lines"))->Text();
        ASSERT_TRUE(IsRtfText(lines));
        QTextDocument doc;
        ReadRtf(lines, doc);
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("{[Name]}"));
        QTextCursor c(&doc);
        c.setPosition(3);
        EXPECT_GE(c.charFormat().fontWeight(), QFont::Bold);
        EXPECT_EQ(c.charFormat().fontPointSize(), 8);
        EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), TFormRichEdit::DefaultTextFont().family());
        SystemInfo.ReportModified = false;
    });
}


// The rich-text editor asks nothing when nothing changed; a field chosen
// while text is selected replaces the selection; with no selection the
// style buttons set what the next typed text gets.
TEST_F(ReportDesigner, TheRichTextEditorAsksOnlyForChangesAndReplacesTheSelection)
{
    withDesigner([&](TFormQRDesign& w) {
        TControl* detail = bandOn(w, TQRBandType::rbDetail);
        TControl* rich = newObject(w, detail, "TQRRichText", QStringLiteral("TQRRichText0"), {0, 0, 300, 40});
        SubObject<TStrings>(rich, QStringLiteral("Lines"))->SetText(QStringLiteral("Price: XYZ"));
        w.SelectObject(rich);
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormRichEdit"), [&](QDialog& dialog) {
            auto& e = static_cast<TFormRichEdit&>(dialog);
            EXPECT_EQ(e.Editor->toPlainText(), QStringLiteral("Price: XYZ"));
            EXPECT_TRUE(e.FormCloseQuery());  // unchanged: no question
            EXPECT_TRUE(e.StatusPanels[1]->text().isEmpty());
            QTextCursor c = e.Editor->textCursor();
            c.setPosition(7);
            c.setPosition(10, QTextCursor::KeepAnchor);
            e.Editor->setTextCursor(c);
            EXPECT_EQ(e.StatusPanels[0]->text(), QStringLiteral("行:   1   列:   8"));  // where the selection starts
            e.ComboBoxDataFieldEnter();
            e.ComboBoxDataField->setCurrentIndex(e.ComboBoxDataField->findText(QStringLiteral("Qty")));
            emit e.ComboBoxDataField->activated(e.ComboBoxDataField->currentIndex());
            EXPECT_EQ(e.Editor->toPlainText(), QStringLiteral("Price: {[Qty]}"));
            e.Editor->moveCursor(QTextCursor::End);
            e.ItalicButton->click();
            QTest::keyClicks(e.Editor, QStringLiteral("!"));
            EXPECT_TRUE(e.CurrentAttributes().fontItalic());
            EXPECT_EQ(e.StatusPanels[0]->text(), QStringLiteral("行:   1   列:  16"));
            {
                ScriptedDialogs save;
                save.expectMessage(QStringLiteral("保存改变到报表吗?"), IDYES);
                EXPECT_TRUE(e.FormCloseQuery());
            }
            return int(mrOk);
        });
        w.ButtonExpression->click();
        QTextDocument doc;
        ReadRtf(SubObject<TStrings>(rich, QStringLiteral("Lines"))->Text(), doc);
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("Price: {[Qty]}!"));
        QTextCursor at(&doc);
        at.setPosition(15);
        EXPECT_TRUE(at.charFormat().fontItalic());
        at.setPosition(3);
        EXPECT_FALSE(at.charFormat().fontItalic());
        SystemInfo.ReportModified = false;
    });
}

// A report designed through the window (title, detail and summary bands, a
// data text, a rich text with a bold placeholder, a total) and saved opens
// with the same properties in a fresh process, which prints the values.
TEST_F(ReportDesigner, ADesignedReportReopensInAFreshProcessAndPrintsItsValues)
{
    using W = TFormQRDesign;
    DataMdl->TableQRep->First();
    QStringList saved;
    withDesigner([&](W& w) {
        TControl* title = bandOn(w, TQRBandType::rbTitle, 30);
        TControl* detail = bandOn(w, TQRBandType::rbDetail, 30);
        TControl* summary = bandOn(w, TQRBandType::rbSummary, 30);
        // The report runs over the node's records (what the settings dialog sets).
        w.QuickRep->setSlotReference(w.QuickRep->FindProp(QStringLiteral("DataSet"))->Index, &doc());
        w.SelectObject(place(w, QRTool::Label, title, {10, 5}, {200, 25}));
        w.MaskEditCaption->setText(QStringLiteral("商品清单 Goods"));
        emit w.MaskEditCaption->textEdited(w.MaskEditCaption->text());

        TControl* text = place(w, QRTool::DBText, detail, {10, 5}, {150, 25});
        ASSERT_NE(text, nullptr);
        w.SelectObject(text);
        w.ComboBoxDataSetEnter();
        w.ComboBoxDataSet->setCurrentIndex(0);
        emit w.ComboBoxDataSet->activated(0);
        w.ComboBoxDataField->setCurrentIndex(w.ComboBoxDataField->findText(QStringLiteral("Name")));
        emit w.ComboBoxDataField->activated(w.ComboBoxDataField->currentIndex());

        TControl* rich = place(w, QRTool::RichText, title, {250, 5}, {550, 25});
        ASSERT_NE(rich, nullptr);
        w.SelectObject(rich);
        {
            ScriptedDialogs d;
            d.expectModal(QStringLiteral("FormRichEdit"), [](QDialog& dialog) {
                auto& e = static_cast<TFormRichEdit&>(dialog);
                e.Editor->insertPlainText(QStringLiteral("First: "));
                e.BoldButton->click();
                e.ComboBoxDataFieldEnter();
                e.ComboBoxDataField->setCurrentIndex(e.ComboBoxDataField->findText(QStringLiteral("Name")));
                emit e.ComboBoxDataField->activated(e.ComboBoxDataField->currentIndex());
                e.SaveButton->click();
                return int(mrOk);
            });
            w.ButtonExpression->click();
        }

        TControl* total = place(w, QRTool::Expr, summary, {10, 5}, {200, 25});
        ASSERT_NE(total, nullptr);
        w.SelectObject(total);
        {
            ScriptedDialogs d;
            d.expectModal(QStringLiteral("DlgExpression"), [](QDialog& dialog) {
                auto& e = static_cast<TDlgExpression&>(dialog);
                e.EditExpression->setPlainText(QStringLiteral("Sum([Qty])"));
                e.OKBtn->click();
                return int(mrOk);
            });
            w.ButtonExpression->click();
        }
        w.ButtonQRSave->click();
        EXPECT_FALSE(SystemInfo.ReportModified);
        saved = dumpReport(w.QuickRep);
    });
    ASSERT_FALSE(saved.isEmpty());

    QTemporaryDir out;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QELOR_DESIGN_LIB"), lib);
    env.insert(QStringLiteral("QELOR_DESIGN_OUT"), out.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ReportDesignerProcess.*")});
    ASSERT_TRUE(child.waitForFinished(180000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    QFile dump(out.filePath(QStringLiteral("dump.txt")));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly)) << child.readAll().toStdString();
    const QStringList reopened = QString::fromUtf8(dump.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(reopened, saved);

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {out.filePath(QStringLiteral("report.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000)) << "pdftotext (poppler-utils, scripts/install-deps) is needed";
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // (The test machine has no Chinese fonts: the PDF holds the Latin texts.)
    for (const char* value : {"Goods", "First: Apple", "Pear", "Plum", "23"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(value))) << value << "\n" << printed.toStdString();
}

// Run by the test above in a process of its own: opens the library it is
// given, loads the goods node's report into a designer as the menu does,
// and writes the designer's property dump and the report printed to PDF.
class ReportDesignerProcess : public CoreSandbox {};

TEST_F(ReportDesignerProcess, ReopensTheStoredReport)
{
    const QString lib = qEnvironmentVariable("QELOR_DESIGN_LIB");
    const QString out = qEnvironmentVariable("QELOR_DESIGN_OUT");
    if (lib.isEmpty() || out.isEmpty())
        GTEST_SKIP() << "started by ADesignedReportReopensInAFreshProcessAndPrintsItsValues";
    RegisterReportClasses();
    auto form = std::make_unique<TMainForm>();
    CreateDataModule();
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        SystemInfo.LibPath = lib;
        form->OpenLib(lib);
        form->AfterLibraryOpened(false);
        form->ReadTemplate();
        for (QTreeWidgetItemIterator it(form->TreeTemplate); *it; ++it)
            if ((*it)->data(0, TreeItemIdRole).toInt() == kGoods)
                form->TreeTemplate->setCurrentItem(*it);
    }
    ASSERT_TRUE(DataMdl->Tabledoc->Active());
    DataMdl->TableQRep->First();
    {
        auto* w = new TFormQRDesign(form.get());
        w->FormShow();
        QFile dump(QDir(out).filePath(QStringLiteral("dump.txt")));
        ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
        dump.write(dumpReport(w->QuickRep).join(QLatin1Char('\n')).toUtf8());
        delete w;
    }
    // "打开报表" shows it; its print goes into a PDF file.
    SetReportPrintTarget(nullptr);
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog& dialog) {
            auto& w = static_cast<TFormRptShow&>(dialog);
            QuickReportPrv->PrinterSettings().OutputFileName = QDir(out).filePath(QStringLiteral("report.pdf"));
            w.BitBtnPrint->click();
            return int(mrOk);
        });
        d.allowUnexpected = true;
        form->MenuInfoDocShowClick();
    }
    FreeQuickReportPrv();
    DataMdl->Tabledoc->Close();
    form->DeleteExistDetailTable();
    DataMdl->CloseAll();
    form.reset();
    FreeDataModule();
}

} // namespace
