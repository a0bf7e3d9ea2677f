#pragma once
// The one system-information record shared by every subsystem (global
// SystemInfo). Starts with every field zero or empty except AutoEdit and
// CanPrint (1) and PendingCommands (an empty list).
#include <QString>
#include <QStringList>

class TDataSet;
class QWidget;

struct TSysTemInfo {
    QString LibPath;
    QString UserName;
    bool UserOption = false;
    bool UserOptionCanEdit = false;
    bool UserAutoExchange = false;
    bool UserAutoExchangeClient = false;
    bool DesignModified = false;
    bool ReportModified = false;
    bool ChartModified = false;
    bool PanelModified = false;
    QWidget* CurGrid = nullptr;      // the grid that last had the focus
    TDataSet* CurDataSet = nullptr;  // its data set
    QString CurDetailTable;          // its detail-table name, empty for the master
    int SaveAsKind = 0;
    bool NoDesign = false;
    QString ImeName;
    QString ImeLayout;
    bool ParaFormCancelled = false;
    QString DcnFile;
    QString ConnectionString;
    bool HideIRD = false;
    QString BackgroundURL;
    bool HasPanelPP = false;
    // Log switches.
    bool LoginOut = false;
    bool NodeOption = false;
    bool InfoEdit = false;
    bool IRDOption = false;
    bool SQLAccount = false;
    bool SQLWnd = false;
    int AutoEdit = 1;
    bool AutoOpen = false;
    QStringList PendingCommands;
    bool LibModified = false;
    QString ScriptText;
    int CanPrint = 1;
    QString InputBackImage;
    QString PageImage;
    QString ParaFormImage;
    int PPType = 0;
    int HelpTop = 0;
};

extern TSysTemInfo SystemInfo;

// Resets SystemInfo to its start values (used at start-up and by tests).
void ResetSystemInfo();
