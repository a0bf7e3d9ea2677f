#pragma once
// The operation help set of the documentation window's page "系统帮助文档":
// a folder of HTML pages (code page 936, CR LF) with JPEG pictures (quality
// 80), the contents file "Operation.hhc", the HTML Help project file, the
// node list "NodeList.html" and an index page beside the folder.
//
// One page per information node ("Node" + ID + ".html") describes its grid
// with sample rows and processing notes, its input windows, reports and
// charts with their pictures; fixed pages describe the common windows and
// functions; "PpFile.html" maps the command panels. The walk is
// describe-only (docs/doc_node.h): nothing runs, nothing is written to the
// library, the user's node, panel and window size stay as they were.
//
// Every library text and record value is HTML-escaped; links between the
// pages are relative; a file name taken from a library text is one sanitised
// name component.
#include "docs/doc_writer.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class MainFrame;
class TADOConnection;
class TTreeNodes;
class QWidget;
struct PanelRow;

// A file name made from a library text: one name component (separators,
// reserved characters and control characters become "_", a name of dots
// only or an empty one becomes "_").
QString HelpFileName(const QString& text);

// ---------------------------------------------------------------- sample tables

// The column blocks of a sample table with these field names: the first and
// last index of each block.
QList<QPair<int, int>> HelpSampleBlocks(const QStringList& fieldNames);

// ---------------------------------------------------------------- pictures

// Outlines drawn on a picture: a solid red pen of width 1, no fill.
void DrawHelpOutlines(QImage& picture, const QList<QRect>& outlines);
// A report page picture without its white rows at the bottom, then 20 white
// rows added.
QImage TrimReportPicture(const QImage& page);
// The link attributes of a function area of a command panel: its action in
// `actions` (the entry named after the area) opening a node's page, or
// jumping to another panel's picture; "#" without a link.
// Only the pages in `nodePages` are linked.
QString GetHelpAreaLink(const TTreeNodes& actions, const QString& areaName, TADOConnection& library,
                        const QList<PanelRow>& panels, const QSet<int>& nodePages);

// Pictures of the system's windows, drawn offscreen. A picture that cannot
// be made (its window is not part of this build) is a null image.
class HelpPictures {
public:
    virtual ~HelpPictures() = default;
    // One picture per page of an input-window design (one for a design
    // without pages), with the places of its controls on that picture.
    struct InputControl {
        enum Kind { Edit, Grid, GridEh };
        QString name;
        Kind kind = Edit;
        QString field;        // the bound field (edits)
        QString dataSet;      // "(主表)" or the detail table (grids)
        QString pageCaption;  // the tab page it is placed on, empty on the panel
        bool onPicture = false;  // shown on this page's picture
        QRect place;          // its place on the picture
    };
    struct InputPage {
        QString caption;  // the tab page's caption (empty without pages)
        bool tabbed = false;
        QImage picture;
        QList<InputControl> controls;  // every designed control, in design order
    };
    virtual QList<InputPage> InputWindowPages(const QByteArray& design) = 0;
    // The last page of a report laid out over `data` (the node's master data
    // read read-only; nullptr when the node shows none).
    virtual QImage ReportLastPage(const QByteArray& report, TDataSet* data) = 0;
    // A chart as its window draws it, its series refilled from `data` (the
    // node's master data read read-only; nullptr when the node shows none).
    virtual QImage ChartPicture(const DocObjectRow& chart, TDataSet* data, TADOConnection& library) = 0;
    // A named window or part ("FormBakAndRes", "FormUsersPower", "TabSheetLog",
    // "FormUsersLogs", "FormGridAndExcel", "MainformGrid", "MTree", "IRD",
    // "DBNavigatorDoc", "ToolBarMainForm", "PanelInput", "InputDBNavigator",
    // "ToolBarDocDisp", "ToolBarDecision", ...).
    virtual QImage Picture(const QString& name) = 0;
    // The buttons of a tool bar of a window ("ToolBarMainForm", "ToolBarLeft",
    // "PanelInput", "ToolBarDocDisp", "ToolBarDecision"): name, caption, hint,
    // image, in order, visible ones only.
    struct Button {
        QString name, caption, hint;
        QImage image;
    };
    virtual QList<Button> Buttons(const QString& bar) = 0;
    // The main window's navigator buttons that are visible (bit per button).
    virtual unsigned NavigatorButtons(const QString& navigator) = 0;
    // Whether the main window's tree panel is visible; whether the node page
    // shows detail tabs.
    virtual bool TreePanelVisible() = 0;
    // The main window is set to 800 by 600 for its pictures and put back
    // when the run ends.
    virtual void PrepareMainWindow() = 0;
    virtual void RestoreMainWindow() = 0;
};

// The production pictures (docs/help_pictures.cpp).
std::unique_ptr<HelpPictures> CreateHelpPictures(MainFrame& form, QWidget* owner);

// ---------------------------------------------------------------- the run

class HelpSet {
public:
    // `basePath`: the folder of the chosen file; `folderName`: the chosen
    // file name up to its first "."; `title`: the system title; `rights`:
    // the rights text.
    HelpSet(DocReadSession& session, HelpPictures& pictures, QString basePath, QString folderName, QString title,
            QString rights);

    // Run state.
    QString HelpTitle;
    QString HelpFolderName;
    QString HelpBasePath;
    QString HelpContents;
    QString HelpNodeList;
    bool GridPageDone = false;
    bool InputPageDone = false;
    bool ReportPageDone = false;
    bool ChartPageDone = false;

    // The help folder, with a trailing "/".
    QString Folder() const { return HelpBasePath + HelpFolderName + QLatin1Char('/'); }

    QString GetHelpPageHead(const QString& title) const;
    QString GetRightsInfo() const;
    QString GetHelpImageLine(const QImage* picture, const QString& PictureName, bool Bold, const QString& Text);
    void MadeHelpProjectFile();
    // Writes the whole set but the index page; returns the index page's text
    // between its head and its closing line (empty).
    QString GetHelpNodePages(bool wholeTree, const QList<DocTreeItem>& tree, const DocTreeItem* current);
    // The index page.
    QString IndexPage(const QString& nodePagesText) const;

    // Node pages and their sections.
    void WriteNodePage(const DocTreeItem& item, bool withSubFunctions);
    QString GetHelpGridInfo(const DocNode& node);
    QString GetHelpSampleData(const DocNode& node) const;
    QString GetHelpProcInfo(const DocNode& node) const;
    QString GetHelpInputInfo(const DocNode& node);
    QString GetHelpQreport(const DocNode& node);
    QString GetHelpChart(const DocNode& node);

    // The common window pages, each once per run.
    void MadeHelpGridPage(const DocNode& node);
    void MadeHelpInputPage(const QImage& designPanel);
    void MadeHelpReportPage(int reportAutoId, int pageWidth);
    void MadeHelpChartPage(int chartAutoId);
    // The fixed function pages.
    void MadeHelpBakAndResPage();
    void MadeHelpUsersPowerPage();
    void MadeHelpCompactPage();
    void MadeHelpUsersLogsPage();
    void MadeHelpGridAndExcelPage();
    // The command-panel page (only when the library has panels).
    void MadeHelpPanelPage();

    // Files of the set written so far (names inside the folder).
    const QStringList& WrittenFiles() const { return written_; }
    // Tells the user which node is being described.
    std::function<void(const QString& text)> OnProgress;

private:
    void writePage(const QString& fileName, const QString& text);
    void savePicture(const QString& name, const QImage& picture);
    void walkChildren(const DocTreeItem& item);
    void appendNode(const DocTreeItem& item);
    QString nodeListLine(const QString& local, const QString& text) const;
    QString caption(const QString& title) const;
    QString detailCaption(const DocNode& node, const QString& table) const;

    DocReadSession& session_;
    HelpPictures& pictures_;
    QString rights_;
    InputWindowHelpTree inputHelp_;
    QStringList written_;
    QString helpTitleFile_;
    QSet<int> nodesInScope_;
};

// ---------------------------------------------------------------- the command

// The command of the page "系统帮助文档": the save dialog ("创建系统操作帮助文件",
// default name the library's file name up to its first "." and "_Help"), the
// ".htm" rule, an existing file refused, the help folder created, the set
// and the index page written and the index page opened. Returns the index
// page's path, empty when nothing was written. `hide`/`show` hide and show
// the documentation window around the run.
QString RunHelpSet(DocReadSession& session, HelpPictures& pictures, const QString& title, const QString& rights,
                   bool wholeTree, const QList<DocTreeItem>& tree, const DocTreeItem* current,
                   const std::function<void(const QString&)>& progress = {});
