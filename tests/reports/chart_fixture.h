#pragma once
// A library whose goods node (Goods: Apple 3 1.5, Pear 8 2.0, Plum 12 0.5)
// holds the chart "图一", never saved; the chart window and its designer are
// driven through the scripted dialogs.
#include "../dataview/node_page_fixture.h"

#include "platform/chart/chart.h"
#include "platform/chart/chart_pictures.h"
#include "platform/chart/module/chart_view.h"
#include "reports/chart_edit_dlg.h"
#include "reports/chart_edit_controls.h"
#include "reports/charts.h"
#include "reports/form_chart.h"

#include "dataview/drop_down_combo.h"

#include <QBarSet>
#include <QSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <functional>

class ChartLibrary : public NodePageFixture {
protected:
    void SetUp() override
    {
        NodePageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().Execute("UPDATE Template SET ChartCanEdit = 1");
        db().Execute("INSERT INTO Decision (ID, DecisionName) VALUES (2, '图一')");
        db().Execute("INSERT INTO Decision (ID, DecisionName) VALUES (4, '明细图')");
        open(kGoods);
        ASSERT_TRUE(doc().Active());
        reopenObjectLists();
    }

    // A fresh program on a library another process made (the fixture's own
    // library is not made).
    void openExistingLibrary(const QString& path)
    {
        CoreSandbox::SetUp();
        form = std::make_unique<TMainForm>();
        CreateDataModule();
        lib = path;
        ScriptedDialogs d;
        d.allowUnexpected = true;
        SystemInfo.LibPath = lib;
        form->OpenLib(lib);
        form->AfterLibraryOpened(false);
        form->ReadTemplate();
    }

    // Opens the current chart from the main window; `body` works in the
    // window while it is shown.
    void withChartWindow(ScriptedDialogs& d, const std::function<void(TFormChart&)>& body)
    {
        d.expectModal("FormChart", [&](QDialog& dialog) {
            body(static_cast<TFormChart&>(dialog));
            return int(mrOk);
        });
        form->MenuCurInfoDecClick();
    }
    // Runs the designer from the chart window's "设置".
    static void withDesigner(ScriptedDialogs& d, TFormChart& window, const std::function<void(TChartEditDlg&)>& body)
    {
        d.expectModal("ChartEditDlg", [&](QDialog& dialog) {
            body(static_cast<TChartEditDlg&>(dialog));
            return int(mrOk);
        });
        window.ToolButtonChartSetupClick();
    }
    // "增加数列图形" with a type (0 line, 1 bar, 2 pie) and a caption.
    static TChartSeries* addSeries(ScriptedDialogs& d, TChartEditDlg& dlg, int type, const QString& caption)
    {
        dlg.ComboBoxSeries->setCurrentIndex(type);
        d.expectInput(QStringLiteral("请为该数列指定一个名称"), caption);
        dlg.ButtonAddSeriersClick();
        return CurSeries;
    }
    // The data page set for one point per record of a data set.
    static void bindHorizontal(TChartEditDlg& dlg, const QString& dataSet, const QString& label, const QString& y)
    {
        dlg.ComboBoxDataSet->setCurrentIndex(dlg.ComboBoxDataSet->findText(dataSet));
        dlg.ComboBoxDataSetChange();
        dlg.RadioGroupDataVorH->Click(0);
        dlg.ComboBoxLabelField->setEditText(label);
        dlg.ComboBoxXField->setEditText(QString());
        dlg.ComboBoxYField->setEditText(y);
    }
    static QList<double> barValues(TFormChart& window, TChartSeries* series)
    {
        QList<double> out;
        if (QBarSet* set = window.DBChartView->QtBarSet(series))
            for (int i = 0; i < set->count(); ++i)
                out << set->at(i);
        return out;
    }
    static QList<double> pointValues(const TChartSeries* series)
    {
        QList<double> out;
        for (const TChartPoint& p : series->Points())
            out << p.Y;
        return out;
    }
    int sqlListRows() { return dbValue("SELECT COUNT(*) FROM SQLList").toInt(); }
    QStringList logRows()
    {
        TADOQuery q;
        q.setConnection(&db());
        q.SQL.setText(QStringLiteral("SELECT * FROM SysLog ORDER BY ID"));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("OptionName")->AsString() + QLatin1Char('|') + q.FieldByName("Item")->AsString();
        return out;
    }
};
