#pragma once
// State of the main window that only the data view subsystem uses: the
// models of the node data page's grids, the web pane's last address, the
// grid handlers' switches and the field calculators' last parameter.
// Created and freed with the main window.
#include "dataview/grid_input_help.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class DataSetGridModel;

struct DataViewState {
    // The master grid's model (over DataMdl->DocSource), a child of the main window.
    DataSetGridModel* DocGridModel = nullptr;
    // DBGridSel's model over DataSourceotherhelpinput, a child of the main window.
    DataSetGridModel* SelGridModel = nullptr;
    // The address ShowWebAddress last sent to WebBrowser.
    QString WebBrowserAddress;
    // The text typed last into a calculator's parameter question (the next default).
    QString CalculatorParamDefault;
    // The input-method mode of the column last entered (kept; the desktop switches).
    GridImeMode CurColumnImeMode{};
    // The master grid's typing help is attached (DBGridDocsKeyUp runs).
    bool MasterGridKeyUpAttached = false;
    // A detail grid's typing help is attached (DetailGridKeyUp runs).
    bool DetailGridKeyUpAttached = true;
    // DBGridSel's click and key-up go to the detail twins.
    bool GridSelForDetail = false;
    // The grid PopupMenuDBGrid was last opened on (its commands act on it).
    QPointer<QWidget> PopupMenuGrid;
    // The title of the last grid print preview.
    QString PrintTitle;
};
