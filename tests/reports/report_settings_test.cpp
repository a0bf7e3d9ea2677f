// The report settings dialog opened from the report designer's "报表设置"
// on the goods node's report: the summary band filled from the detail band
// and its sum in the preview, page values kept through save and reload, the
// band questions, and the background pictures.
#include "report_fixture.h"

#include "dataview/drop_down_combo.h"
#include "platform/components/persistent_types.h"
#include "reports/dlg_qr_set.h"
#include "reports/report_designer.h"
#include "reports/report_settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

class ReportSettings : public ReportLibrary {
protected:
    // Opens the designer through the main window's "修改报表" and its
    // settings dialog through "报表设置"; `drive` runs while both are shown;
    // closing the designer asks to save, answered with `saveAnswer` (none
    // asked when it is 0).
    void withSettings(const std::function<void(TFormQRDesign&, TDlgQRSet&)>& drive, int saveAnswer)
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormQRDesign"), [&](QDialog& dialog) {
            auto& w = static_cast<TFormQRDesign&>(dialog);
            w.show();
            QCoreApplication::processEvents();
            // A report never saved has opened its settings by itself.
            EXPECT_EQ(DlgQRSet != nullptr, !w.CurrentRowStored());
            w.ButtonDlgQRSet->click();
            QCoreApplication::processEvents();
            EXPECT_NE(DlgQRSet, nullptr);
            if (DlgQRSet) {
                EXPECT_TRUE(DlgQRSet->isVisible());
                EXPECT_TRUE(DlgQRSet->isEnabled());
                EXPECT_FALSE(w.ScrollBox1->isEnabled());  // the designer waits for the dialog
                drive(w, *DlgQRSet);
            }
            return int(mrOk);
        });
        if (saveAnswer)
            d.expectMessage(QStringLiteral("是否将当前报表格式保存?"), saveAnswer);
        form->MenuInfoEditClick();
        EXPECT_EQ(FormQRDesign, nullptr);
        EXPECT_EQ(DlgQRSet, nullptr);
    }
    // The user ticks or unticks band `index` of the list.
    static void toggleBand(TDlgQRSet& s, int index, bool on)
    {
        s.CheckListBoxBandsSelect->setCurrentRow(index);
        s.CheckListBoxBandsSelect->item(index)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    static TControl* object(TControl* band, const char* cls, QRect r)
    {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), band));
        c->SetName(NewReportObjectName(band->Parent(), QString::fromLatin1(cls)));
        c->SetParent(band);
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        return c;
    }
    // Types into a number edit and leaves it with Enter (or by losing focus).
    static void type(QLineEdit* edit, const QString& text, bool enter = true)
    {
        edit->setText(text);
        edit->setModified(true);
        if (enter) {
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            QFocusEvent out(QEvent::FocusOut);
            QCoreApplication::sendEvent(edit, &out);
        }
    }
    // "关  闭": the designer takes input again.
    static void closeSettings(TFormQRDesign& w, TDlgQRSet& s)
    {
        s.OKBtn->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(DlgQRSet, nullptr);
        EXPECT_TRUE(w.ScrollBox1->isEnabled());
    }
    static QList<TControl*> children(const TControl* container)
    {
        QList<TControl*> out;
        for (int i = 0; i < container->ControlCount(); ++i)
            out << container->Controls(i);
        return out;
    }
};

// Switching the summary band on copies the detail band's shapes (top 0) and
// makes a sum for the numeric field only (top 5, the text's place, size, font
// and alignment); the preview prints the sum the database gives. "No" to the
// question keeps the band and its objects; "Yes" removes it, and switching it
// on again fills it again.
TEST_F(ReportSettings, TheSummaryBandIsFilledFromTheDetailBandAndSumsLikeSql)
{
    withSettings(
        [&](TFormQRDesign& w, TDlgQRSet& s) {
            TControl* rep = w.QuickRep;
            EXPECT_EQ(s.ComboBoxDataSet->currentIndex(), 0);  // "(主表)": the report had no data set
            EXPECT_EQ(GetPropValue(rep, QStringLiteral("DataSet")).value<QObject*>(), DataMdl->Tabledoc);

            toggleBand(s, 2, true);  // "细节区"
            TControl* detail = ReportBand(rep, TQRBandType::rbDetail);
            ASSERT_NE(detail, nullptr);
            EXPECT_TRUE(s.GroupBoxBand->isVisibleTo(&s));
            type(s.MaskEditBandHeight, QStringLiteral("30"));
            EXPECT_EQ(detail->Height(), 30);
            object(detail, "TQRShape", {4, 3, 60, 20});
            TControl* name = object(detail, "TQRDBText", {70, 2, 90, 17});
            TControl* qty = object(detail, "TQRDBText", {170, 4, 80, 18});
            object(detail, "TQRShape", {260, 6, 30, 12});
            for (TControl* t : {name, qty})
                t->setSlotReference(t->FindProp(QStringLiteral("DataSet"))->Index, DataMdl->Tabledoc);
            SetPropValue(name, QStringLiteral("DataField"), QStringLiteral("Name"));
            SetPropValue(qty, QStringLiteral("DataField"), QStringLiteral("Qty"));
            SetPropValue(qty, QStringLiteral("Alignment"), QStringLiteral("taRightJustify"));
            SetPropValue(qty, QStringLiteral("Font.Size"), 12);

            toggleBand(s, 3, true);  // "汇总区"
            TControl* summary = ReportBand(rep, TQRBandType::rbSummary);
            ASSERT_NE(summary, nullptr);
            QStringList made;
            for (TControl* c : children(summary)) {
                QString line = QStringLiteral("%1 %2,%3 %4x%5")
                                   .arg(c->ClassName())
                                   .arg(c->Left())
                                   .arg(c->Top())
                                   .arg(c->Width())
                                   .arg(c->Height());
                if (c->ClassName() == QLatin1String("TQRExpr"))
                    line += QStringLiteral(" %1 %2 size%3 auto%4")
                                .arg(GetPropValue(c, QStringLiteral("Expression")).toString())
                                .arg(GetPropValue(c, QStringLiteral("Alignment")).toInt())
                                .arg(GetPropValue(c, QStringLiteral("Font.Size")).toInt())
                                .arg(GetPropValue(c, QStringLiteral("AutoSize")).toBool());
                made << line;
            }
            EXPECT_EQ(made, (QStringList{QStringLiteral("TQRShape 4,0 60x20"),
                                         QStringLiteral("TQRExpr 170,5 80x18 Sum([Qty]) 1 size12 auto0"),
                                         QStringLiteral("TQRShape 260,0 30x12")}));
            const QString names = children(summary)[0]->Name() + QLatin1Char(' ') + children(summary)[1]->Name();
            EXPECT_EQ(names, QStringLiteral("TQRShape2 TQRExpr0"));

            // "No" keeps the band; "Yes" removes it; on again fills again.
            {
                ScriptedDialogs q;
                q.expectMessage(QStringLiteral("确定要撤消汇总区么？"), IDNO, QStringLiteral("撤消汇总区"));
                toggleBand(s, 3, false);
            }
            EXPECT_EQ(ReportBand(rep, TQRBandType::rbSummary), summary);
            EXPECT_EQ(summary->ControlCount(), 3);
            EXPECT_EQ(s.CheckListBoxBandsSelect->item(3)->checkState(), Qt::Checked);
            {
                ScriptedDialogs q;
                q.expectMessage(QStringLiteral("确定要撤消汇总区么？"), IDYES, QStringLiteral("撤消汇总区"));
                toggleBand(s, 3, false);
            }
            EXPECT_FALSE(HasBand(rep, TQRBandType::rbSummary));
            EXPECT_FALSE(s.GroupBoxBand->isVisibleTo(&s));
            toggleBand(s, 3, true);
            ASSERT_TRUE(HasBand(rep, TQRBandType::rbSummary));
            EXPECT_EQ(ReportBand(rep, TQRBandType::rbSummary)->ControlCount(), 3);

            // The preview of the saved report prints the sum the database gives.
            closeSettings(w, s);
            TADOQuery q;
            q.setConnection(&db());
            q.SQL.setText(QStringLiteral("SELECT SUM(Qty) AS S FROM Goods"));
            q.Open();
            const QString sqlSum = q.FieldByName(QStringLiteral("S"))->AsString();
            QStringList shown;
            ScriptedDialogs d;
            d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog& dialog) {
                shown = previewTexts(static_cast<TReportShowForm&>(dialog));
                return int(mrOk);
            });
            d.allowUnexpected = true;  // the log of opening the report
            w.BitBtnQRShow->click();
            EXPECT_EQ(sqlSum, QStringLiteral("23"));
            EXPECT_EQ(shown.count(sqlSum), 1) << shown.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("Plum"))) << shown.join(QLatin1Char('|')).toStdString();
        },
        0);
}

// Paper, orientation, margins, columns, frame and options set in the dialog
// and the print scripts are saved with the report and shown again by the dialog of a fresh
// designer. A decimal number in a whole-number edit is refused and shown as
// it was; Enter does not apply the report's frame width, leaving it does.
TEST_F(ReportSettings, PageValuesAreKeptThroughSaveAndReload)
{
    withSettings(
        [&](TFormQRDesign& w, TDlgQRSet& s) {
            TControl* rep = w.QuickRep;
            EXPECT_EQ(s.ComboBoxPageSize->count(), 28);
            EXPECT_EQ(s.ComboBoxPageSize->itemText(8), QStringLiteral("A3"));
            EXPECT_EQ(s.ComboBoxPageSize->currentText(), QStringLiteral("A4"));
            s.ComboBoxPageSize->setCurrentIndex(8);
            emit s.ComboBoxPageSize->activated(8);
            EXPECT_EQ(s.MaskEditQRPageWidth->text(), QStringLiteral("297"));
            EXPECT_EQ(s.MaskEditQRPageHeight->text(), QStringLiteral("420"));
            s.ComboBoxPO->setCurrentIndex(1);
            emit s.ComboBoxPO->activated(1);
            EXPECT_EQ(s.MaskEditQRPageWidth->text(), QStringLiteral("420"));
            EXPECT_EQ(s.MaskEditQRPageHeight->text(), QStringLiteral("297"));
            EXPECT_GT(rep->Width(), rep->Height());  // the designer's page turned

            const struct {
                QLineEdit* edit;
                const char* text;
                const char* property;
            } edits[] = {
                {s.MaskEditQRPageTopMargin, "15.5", "Page.TopMargin"},
                {s.MaskEditQRPageBottomMargin, "12", "Page.BottomMargin"},
                {s.MaskEditQRPageLeftMargin, "20.25", "Page.LeftMargin"},
                {s.MaskEditQRPageRightMargin, "7", "Page.RightMargin"},
                {s.MaskEditQRPageColums, "2", "Page.Columns"},
                {s.MaskEditQRPageColumsWidth, "5", "Page.ColumnSpace"},
            };
            for (const auto& e : edits) {
                type(e.edit, QString::fromLatin1(e.text));
                EXPECT_EQ(GetPropValue(rep, QLatin1String(e.property)).toDouble(), QString::fromLatin1(e.text).toDouble())
                    << e.property;
            }
            {
                ScriptedDialogs refused;
                refused.expectMessage(QStringLiteral("“2.5”不是有效的整数。"));
                type(s.MaskEditQRPageColumsWidth, QStringLiteral("2.5"));
            }
            EXPECT_EQ(GetPropValue(rep, QStringLiteral("Page.ColumnSpace")).toDouble(), 5.0);
            EXPECT_EQ(s.MaskEditQRPageColumsWidth->text(), QStringLiteral("5"));

            type(s.MaskEditFrameWidth, QStringLiteral("3"));
            EXPECT_EQ(GetPropValue(rep, QStringLiteral("Frame.Width")).toInt(), 1);
            type(s.MaskEditFrameWidth, QStringLiteral("3"), false);
            EXPECT_EQ(GetPropValue(rep, QStringLiteral("Frame.Width")).toInt(), 3);
            s.CheckBoxDrawLeft->click();
            s.CheckBoxFirstPagePrintHead->click();  // was on
            EXPECT_FALSE(ReportHasOption(rep, QStringLiteral("FirstPageHeader")));
            EXPECT_TRUE(ReportHasOption(rep, QStringLiteral("LastPageFooter")));
            // The print scripts go through the script editor into the
            // report's title (before printing) and hint (after printing).
            for (QPushButton* b : {s.ButtonBefPrinExe, s.ButtonAftPrinExe}) {
                ScriptedDialogs editor;
                editor.expectModal(QStringLiteral("FormScript"), [&](QDialog&) {
                    SystemInfo.ScriptText += b->objectName();
                    return int(mrOk);
                });
                b->click();
            }
            EXPECT_EQ(GetPropValue(rep, QStringLiteral("ReportTitle")).toString(), QStringLiteral("ButtonBefPrinExe"));
            EXPECT_EQ(rep->Hint(), QStringLiteral("ButtonAftPrinExe"));
            closeSettings(w, s);
            w.ButtonQRSave->click();
            EXPECT_FALSE(SystemInfo.ReportModified);
        },
        0);

    std::unique_ptr<TControl> stored = newDesign();
    QString error;
    ASSERT_TRUE(ReadReportBlob(DataMdl->TableQRep->FieldByName(QStringLiteral("QRep"))->AsBytes(), stored.get(), &error))
        << error.toStdString();
    EXPECT_EQ(GetPropValue(stored.get(), QStringLiteral("Page.PaperSize")).toInt(), 8);
    EXPECT_EQ(GetPropValue(stored.get(), QStringLiteral("Page.Orientation")).toInt(), 1);
    EXPECT_EQ(GetPropValue(stored.get(), QStringLiteral("Page.LeftMargin")).toDouble(), 20.25);
    EXPECT_EQ(GetPropValue(stored.get(), QStringLiteral("ReportTitle")).toString(), QStringLiteral("ButtonBefPrinExe"));
    EXPECT_EQ(stored->Hint(), QStringLiteral("ButtonAftPrinExe"));

    // A fresh designer's dialog shows what was stored.
    withSettings(
        [&](TFormQRDesign&, TDlgQRSet& s) {
            EXPECT_EQ(s.ComboBoxPageSize->currentText(), QStringLiteral("A3"));
            EXPECT_EQ(s.ComboBoxPO->currentIndex(), 1);
            const QStringList shown = {s.MaskEditQRPageWidth->text(),       s.MaskEditQRPageHeight->text(),
                                       s.MaskEditQRPageTopMargin->text(),   s.MaskEditQRPageBottomMargin->text(),
                                       s.MaskEditQRPageLeftMargin->text(),  s.MaskEditQRPageRightMargin->text(),
                                       s.MaskEditQRPageColums->text(),      s.MaskEditQRPageColumsWidth->text(),
                                       s.MaskEditFrameWidth->text()};
            EXPECT_EQ(shown, (QStringList{"420", "297", "15.5", "12", "20.25", "7", "2", "5", "3"}));
            EXPECT_TRUE(s.CheckBoxDrawLeft->isChecked());
            EXPECT_FALSE(s.CheckBoxDrawTop->isChecked());
            EXPECT_FALSE(s.CheckBoxFirstPagePrintHead->isChecked());
            EXPECT_TRUE(s.CheckBoxLastPagePrintfoot->isChecked());
            // A typed width makes the page a custom paper of that width.
            type(s.MaskEditQRPageWidth, QStringLiteral("400"));
            EXPECT_EQ(s.ComboBoxPageSize->currentText(), QStringLiteral("Custom"));
            EXPECT_EQ(s.MaskEditQRPageHeight->text(), QStringLiteral("297"));
        },
        IDNO);
}

// A background picture is made with its fixed name behind the area's other
// objects and prints in the preview; cancelling the picture dialog removes
// it. An area whose band is missing falls back to "报表区".
TEST_F(ReportSettings, BackgroundPicturesComeAndGoWithThePictureDialog)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("back.png"));
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(png));

    withSettings(
        [&](TFormQRDesign& w, TDlgQRSet& s) {
            TControl* rep = w.QuickRep;
            TControl* title = ReportBand(rep, TQRBandType::rbTitle);
            ASSERT_NE(title, nullptr);
            object(title, "TQRLabel", {10, 0, 100, 17})->SetCaption(QStringLiteral("Over the picture"));
            EXPECT_EQ(s.PictureArea(), kReportPictureArea);

            s.RadioGroupSelectBandItems->button(3)->click();  // "汇总区": no summary band
            EXPECT_EQ(s.PictureArea(), kReportPictureArea);
            s.RadioGroupSelectBandItems->button(0)->click();  // "标题区"
            EXPECT_EQ(s.PictureArea(), 0);
            EXPECT_FALSE(s.CheckBoxImageAutoSize->isEnabled());
            {
                ScriptedDialogs d;
                d.expectOpenFile(png);
                s.ButtonLoadPic->click();
            }
            TControl* pic = ReportBackgroundPicture(rep, 0);
            ASSERT_NE(pic, nullptr);
            EXPECT_EQ(pic->Name(), QStringLiteral("QRTitleBandBackGround"));
            EXPECT_EQ(title->Controls(0), pic);  // behind the label
            EXPECT_EQ(QPoint(pic->Left(), pic->Top()), QPoint(0, 0));
            EXPECT_FALSE(SubObject<TPicture>(pic, QStringLiteral("Picture"))->IsEmpty());
            EXPECT_TRUE(s.CheckBoxImageAutoSize->isEnabled());
            s.CheckBoxImageAutoSize->click();
            EXPECT_TRUE(GetPropValue(pic, QStringLiteral("AutoSize")).toBool());

            {
                ScriptedDialogs cancel;
                cancel.expectOpenFile(QString());
                s.ButtonLoadPic->click();
            }
            EXPECT_EQ(ReportBackgroundPicture(rep, 0), nullptr);
            EXPECT_EQ(title->ControlCount(), 1);
            EXPECT_FALSE(s.CheckBoxImageAutoSize->isEnabled());
            EXPECT_EQ(s.PictureArea(), 0);
            {
                ScriptedDialogs cancel;  // nothing to remove: nothing happens
                cancel.expectOpenFile(QString());
                s.ButtonLoadPic->click();
            }
            EXPECT_EQ(title->ControlCount(), 1);

            // Loaded again, the picture prints in the preview.
            {
                ScriptedDialogs d;
                d.expectOpenFile(png);
                s.ButtonLoadPic->click();
            }
            ASSERT_NE(ReportBackgroundPicture(rep, 0), nullptr);
            closeSettings(w, s);
            QList<TPageItem::Kind> kinds;
            ScriptedDialogs d;
            d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog& dialog) {
                if (const TReportPage* page = static_cast<TReportShowForm&>(dialog).QRPreview->CurrentPage())
                    for (const TPageItem& it : page->items)
                        kinds << it.kind;
                return int(mrOk);
            });
            d.allowUnexpected = true;
            w.BitBtnQRShow->click();
            EXPECT_TRUE(kinds.contains(TPageItem::Picture));

        },
        0);
}

// The import and batch groups start with their defaults; the import's
// positions are the bands the report has; a position text that is not a
// whole number is refused before anything is imported; the batch operation
// without chosen areas runs nothing and says nothing; Esc closes.
TEST_F(ReportSettings, TheImportAndBatchGroupsReadTheirControls)
{
    withSettings(
        [&](TFormQRDesign& w, TDlgQRSet& s) {
            TControl* rep = w.QuickRep;
            EXPECT_TRUE(s.CheckBoxHasLabel->isChecked());
            EXPECT_TRUE(s.CheckBoxHasShape->isChecked());
            EXPECT_TRUE(s.CheckBoxFromGrid->isChecked());
            const QStringList numbers = {s.MaskEditControlTop->text(), s.MaskEditControlLeft->text(),
                                         s.MaskEditControlCol->text(), s.MaskEditControlRow->text()};
            EXPECT_EQ(numbers, (QStringList{"0", "0", "10", "10"}));
            auto positions = [&] {
                QStringList out;
                for (int i = 0; i < s.ComboBoxImportType->count(); ++i)
                    out << s.ComboBoxImportType->itemText(i);
                return out;
            };
            EXPECT_EQ(positions(), QStringList{QStringLiteral("标准位置")});
            EXPECT_EQ(s.ComboBoxImportType->currentIndex(), 0);
            toggleBand(s, 2, true);
            s.ComboBoxImportTypeDropDown();
            EXPECT_EQ(positions(), (QStringList{QStringLiteral("标准位置"), QStringLiteral("标题区"),
                                                QStringLiteral("细节区")}));

            const int before = ReportSelectableObjects(rep).size();
            {
                ScriptedDialogs refused;
                refused.expectMessage(QStringLiteral("“列距”的“1a”不是整数"), IDOK, QStringLiteral("导入字段"));
                s.MaskEditControlCol->setText(QStringLiteral("1a"));
                s.ButtonFieldsImport->click();
            }
            EXPECT_EQ(ReportSelectableObjects(rep).size(), before);

            EXPECT_TRUE(s.RadioButtonMove->isChecked());
            s.RadioButtonCopy->click();
            EXPECT_FALSE(s.RadioButtonMove->isChecked());
            for (QComboBox* areas : {s.ComboBoxSource, s.ComboBoxTag}) {
                EXPECT_EQ(areas->count(), 7);
                EXPECT_EQ(areas->itemText(0), QStringLiteral("报表主体"));
                EXPECT_EQ(areas->currentIndex(), -1);
            }
            {
                ScriptedDialogs none;  // no area chosen: no completion message
                s.ButtonOptionBegin->click();
            }
            // Esc ends the dialog as "关  闭" does.
            QTest::keyClick(&s, Qt::Key_Escape);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(DlgQRSet, nullptr);
            EXPECT_TRUE(w.ScrollBox1->isEnabled());
        },
        IDNO);
}

// The import through the dialog: the grid's columns, all checked, laid out
// as columns over the detail band (the column header band switched on and
// ticked, a sum for each number field in the summary band); a batch copy of
// the detail band into the page footer makes that band and says it is done.
TEST_F(ReportSettings, ImportAndBatchCopyWorkOnTheReportThroughTheDialog)
{
    withSettings(
        [&](TFormQRDesign& w, TDlgQRSet& s) {
            TControl* rep = w.QuickRep;
            QStringList fields;
            for (int i = 0; i < s.CheckListBoxFieldsSelect->count(); ++i) {
                EXPECT_EQ(s.CheckListBoxFieldsSelect->item(i)->checkState(), Qt::Checked);
                fields << s.CheckListBoxFieldsSelect->item(i)->text();
            }
            EXPECT_TRUE(fields.contains(QStringLiteral("Name")) && fields.contains(QStringLiteral("Qty")))
                << fields.join(',').toStdString();
            s.CheckListBoxFieldsSelect->item(fields.indexOf(QStringLiteral("Name")))->setCheckState(Qt::Unchecked);
            toggleBand(s, 2, true);
            toggleBand(s, 3, true);
            s.CheckBoxHasShape->click();  // no rules
            s.ButtonFieldsImport->click();

            TControl* header = ReportBand(rep, TQRBandType::rbColumnHeader);
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(s.CheckListBoxBandsSelect->item(1)->checkState(), Qt::Checked);
            auto classes = [](const TControl* band) {
                QStringList out;
                for (int i = 0; i < band->ControlCount(); ++i)
                    out << band->Controls(i)->ClassName() + QLatin1Char(':') +
                               (band->Controls(i)->FindProp(QStringLiteral("DataField"))
                                    ? GetPropValue(band->Controls(i), QStringLiteral("DataField")).toString()
                                : band->Controls(i)->FindProp(QStringLiteral("Expression"))
                                    ? GetPropValue(band->Controls(i), QStringLiteral("Expression")).toString()
                                    : band->Controls(i)->Caption());
                return out;
            };
            QStringList detail, labels, sums;
            for (const QString& f : fields) {
                if (f == QLatin1String("Name"))
                    continue;
                detail << QStringLiteral("TQRDBText:") + f;
                labels << QStringLiteral("TQRLabel:") + f;
                sums << QStringLiteral("TQRExpr:Sum([%1])").arg(f);  // every other grid column is a number
            }
            EXPECT_EQ(classes(ReportBand(rep, TQRBandType::rbDetail)), detail);
            EXPECT_EQ(classes(header), labels);
            EXPECT_EQ(classes(ReportBand(rep, TQRBandType::rbSummary)), sums);

            s.RadioButtonCopy->click();
            s.ComboBoxSource->setCurrentIndex(3);  // "细节区"
            s.ComboBoxTag->setCurrentIndex(6);     // "页脚区"
            {
                ScriptedDialogs done;
                done.expectMessage(QStringLiteral("操作已经完成！"), IDOK, QStringLiteral("控件移动/复制"));
                s.ButtonOptionBegin->click();
            }
            TControl* footer = ReportBand(rep, TQRBandType::rbPageFooter);
            ASSERT_NE(footer, nullptr);
            EXPECT_EQ(classes(footer), detail);
            EXPECT_EQ(s.CheckListBoxBandsSelect->item(5)->checkState(), Qt::Checked);
        },
        IDNO);
}

}  // namespace
