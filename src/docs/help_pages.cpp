// The pages of the help set that do not depend on one node: the common
// windows (the main window's grid page, the input window, the report
// preview, the chart window), written once per run when a node first needs
// them, and the five pages of the common functions.
#include "docs/help_set.h"

#include <QPainter>
#include <QStringList>

namespace {

const QString kSeparator = QStringLiteral("--------------------------------------------------");

// Puts CR LF between the pieces but not after the last one.
QString lines(const QStringList& pieces) { return pieces.join(QStringLiteral("\r\n")); }

}  // namespace

// ---------------------------------------------------------------- common windows

void HelpSet::MadeHelpGridPage(const DocNode& node)
{
    // Set before any work is done, so the page counts as done even if a later step fails. The
    // input, report and chart pages set their flags in the same way.
    GridPageDone = true;
    const QString title = QStringLiteral("表格界面");
    QStringList page{GetHelpPageHead(title), caption(title)};
    QString intro = QStringLiteral("<strong>表格界面</strong>以表格的形式显示信息内容。");
    // The sentence about master and detail tables depends on the node passed in. As the page is
    // written once per run, the node that first needs it decides the wording for the whole help
    // set.
    if (node.details().GetCurDetailTablesCount() > 0)
        intro += QStringLiteral("表格界面分为上下两部分，分别显示<strong>主体信息(主表)</strong>和<strong>附属信息(从表)</strong>，"
                                "可以通过单击相应的按钮查看对应的附属信息(从表)。");
    page << intro + QStringLiteral("<br>");
    // Calls with a null picture and an empty name add a line of text; calls with a picture and a
    // name add the image. The bool is true for the figure titles and section headings and false
    // for ordinary lines.
    page << GetHelpImageLine(nullptr, QString(), true, QStringLiteral("(图一)表格界面:"));
    page << GetHelpImageLine(nullptr, QString(), false, QStringLiteral("表格界面在“信息操作”区中，用表格的方式显示和操作信息."));
    page << GetHelpImageLine(nullptr, QString(), false,
                             QStringLiteral("表格界面的有上方工具栏(表格信息操作工具栏)和左侧工具栏,用来实现信息操作，"
                                            "中间大部分空间均为表格方式显示的信息."));
    page << GetHelpImageLine(nullptr, QString(), false, QStringLiteral("(所含示例数据皆为虚构,如有雷同,纯属巧合)"));
    const QImage grid = pictures_.Picture(QStringLiteral("MainformGrid"));
    page << GetHelpImageLine(&grid, QStringLiteral("MainformGrid"), false, QString());
    // The tree and the strip below it are described only while the tree panel is visible, so the
    // help matches the window the user has in front.
    if (pictures_.TreePanelVisible()) {
        page << GetHelpImageLine(nullptr, QString(), true, QStringLiteral("信息管理树:通过信息管理树可以直接访问系统的其它信息."));
        const QImage tree = pictures_.Picture(QStringLiteral("MTree"));
        page << GetHelpImageLine(&tree, QStringLiteral("MTree"), false, QString());
        page << GetHelpImageLine(nullptr, QString(), false, QStringLiteral("信息管理树底部，可以访问当前信息的录入、报表和分析窗口."));
        const QImage ird = pictures_.Picture(QStringLiteral("IRD"));
        page << GetHelpImageLine(&ird, QStringLiteral("IRD"), false, QString());
    }
    page << kSeparator;
    page << GetHelpImageLine(nullptr, QString(), true, QStringLiteral("(图二)记录导航栏:"));
    page << GetHelpImageLine(nullptr, QString(), false, QStringLiteral("实现信息记录的移动和新增、修改、删除等操作."));
    const QImage navigator = pictures_.Picture(QStringLiteral("DBNavigatorDoc"));
    page << GetHelpImageLine(&navigator, QStringLiteral("DBNavigatorDoc"), false, QString());
    // The order is fixed by the button mask: entry i belongs to bit i. Reordering the texts would
    // describe the wrong buttons.
    static const char* const labels[10] = {"第一条记录", "上一条记录", "下一条记录", "最后一条记录", "插入一条记录",
                                           "删除当前记录", "编辑当前记录", "保存当前记录", "取消当前记录修改", "刷新记录内容"};
    QString buttons = QStringLiteral("按钮的功能依次为:");
    // Only buttons whose bit is set are named. A mask of 0x21 has bits 0 and 5, so the line lists
    // [第一条记录] and [删除当前记录].
    const unsigned shown = pictures_.NavigatorButtons(QStringLiteral("DBNavigatorDoc"));
    for (int i = 0; i < 10; ++i)
        if (shown & (1u << i))
            buttons += QLatin1Char('[') + QString::fromUtf8(labels[i]) + QLatin1Char(']');
    page << GetHelpImageLine(nullptr, QString(), false, buttons);
    page << kSeparator;
    page << GetHelpImageLine(nullptr, QString(), true, QStringLiteral("(图三)表格信息操作工具栏:"));
    page << GetHelpImageLine(nullptr, QString(), false, QStringLiteral("实现对表格界面的常用信息操."));
    const QImage toolbar = pictures_.Picture(QStringLiteral("ToolBarMainForm"));
    page << GetHelpImageLine(&toolbar, QStringLiteral("ToolBarMainForm"), false, QString());
    // The tool bar's buttons: the input method, the refresh, the filter
    // commands and the print preview.
    static const char* const texts[7] = {
        ":指定在系统中使用的输入法，设定后在系统的整个操作过程中均有效，除非手动改变成其他的输入法.",
        ":刷新显示数据.",
        ":执行筛选，根据前面的查询条件，刷新表格信息.",
        ":进行更高级的复合筛选.",
        ":取消设置的所有筛选，刷新显示所有的记录.",
        ":如果通过点击表格表头字段名称进行了排序，通过点击该按钮，则恢复正常顺序显示记录.",
        ":预览（打印）当前显示的信息记录.",
    };
    // Texts are matched to buttons by position, not by name, so a change in the order of the tool
    // bar needs the same change in `texts`. Buttons after the seventh get no line, and with fewer
    // buttons the remaining texts stay unused.
    const QList<HelpPictures::Button> gridButtons = pictures_.Buttons(QStringLiteral("ToolBarMainForm"));
    for (int i = 0; i < gridButtons.size() && i < 7; ++i) {
        const HelpPictures::Button& b = gridButtons[i];
        // The filter controls are described just before the third button, the one that runs the
        // filter they set up. With fewer than three buttons this part does not appear.
        if (i == 2) {
            const QImage filter = pictures_.Picture(QStringLiteral("RecFilt"));
            page << GetHelpImageLine(&filter, QStringLiteral("RecFilt"), false, QString());
            page << GetHelpImageLine(nullptr, QString(), false, QStringLiteral("查询组合:组合在一起完成筛选记录的条件设置,依次为："));
            page << GetHelpImageLine(nullptr, QString(), false,
                                     QStringLiteral("“条件字段”下拉列表，用来选择构成条件表达式的字段名称."));
            page << GetHelpImageLine(nullptr, QString(), false,
                                     QStringLiteral("“条件运算符”下拉列表，用来选择构成条件表达式的运算符号."));
            page << GetHelpImageLine(nullptr, QString(), false,
                                     QStringLiteral("“条件值”下拉列表，用来选择构成条件表达式的值."));
        }
        // The caption passes through DocHtml because it comes from the window; the fixed text is
        // appended as it stands.
        page << GetHelpImageLine(&b.image, b.name, false, DocHtml(b.caption) + QString::fromUtf8(texts[i]));
    }
    page << kSeparator;
    page << GetHelpImageLine(nullptr, QString(), true, QStringLiteral("(图四)左侧工具栏:提供其它常用功能"));
    // These buttons are described by their own caption and hint, so the list follows the tool bar
    // without a table of texts to maintain.
    for (const HelpPictures::Button& b : pictures_.Buttons(QStringLiteral("ToolBarLeft")))
        page << GetHelpImageLine(&b.image, b.name, false,
                                 DocHtml(b.caption) + QLatin1Char('(') + DocHtml(b.hint) + QStringLiteral(")."));
    // Closes the document begun by GetHelpPageHead, so it has to be the last piece added before
    // the page is written.
    page << QStringLiteral("</body></html>");
    writePage(QStringLiteral("MainFormGrid.html"), lines(page));
}

// Describes the input window. The picture of the design panel comes from the caller, while the
// pictures of the tool panel, its navigator and its buttons are taken from pictures_. Like the
// grid page, it is filled from whatever input window is at hand when it is first needed.
void HelpSet::MadeHelpInputPage(const QImage& designPanel)
{
    InputPageDone = true;
    const QString title = QStringLiteral("录入窗口");
    QStringList page{GetHelpPageHead(title), caption(title)};
    page << QStringLiteral("录入窗口用来做为信息的输入更新界面,通过录入窗口对信息进行维护，可以确保信息更直观的显示和编辑，"
                           "对一些信息条码采用了高效的录入方式，提高了信息维护的效率和准确率。"
                           "在主窗口工具栏上单击“录入窗口”按钮或双击表格界面，即可打开录入窗口进行数据信息维护操作。<br>"
                           "【信息维护区】信息维护区占据了录入窗口的绝大部分，放置各种和业务信息相关的项目，可以录入和修改。"
                           "通过TAB键（或回车键）和鼠标键来实现在各个信息项目之间进行转换。<br>"
                           "(所含示例数据皆为虚构,如有雷同,纯属巧合)<br>");
    page << GetHelpImageLine(&designPanel, QStringLiteral("PanelInputDesign"), false, QString());
    page << QStringLiteral("【辅助录入窗口】有时很多需要录入的信息，系统中已经存在或者通过计算处理可以得到，将出现一个动态变化内容的窗口，"
                           "我们可以在该窗口内选择内容代替手工输入，从而提高输入效率和准确率。<br>");
    page << QStringLiteral("【工具栏】在窗口的下方，主要实现如下功能：记录导航，记录保存、增加和删除，调用对应报表输出，填充式查询，"
                           "数据源刷新等。<br>");
    const QImage tools = pictures_.Picture(QStringLiteral("PanelInput"));
    page << GetHelpImageLine(&tools, QStringLiteral("PanelInput"), false, QString());
    page << GetHelpImageLine(nullptr, QString(), true, QStringLiteral("记录导航栏:"));
    const QImage navigator = pictures_.Picture(QStringLiteral("InputDBNavigator"));
    page << GetHelpImageLine(&navigator, QStringLiteral("InputDBNavigator"), false, QString());
    page << GetHelpImageLine(nullptr, QString(), false, QStringLiteral("实现信息记录的移动和新增、修改、删除等操作."));
    page << GetHelpImageLine(nullptr, QString(), false, QStringLiteral("按钮的功能依次为:"));
    // Follows the same bit order as the table of the grid page, but has its own wording for bit 4
    // and carries the brackets in the texts, because each button gets a line of its own here.
    static const char* const labels[10] = {"[第一条记录]", "[上一条记录]", "[下一条记录]", "[最后一条记录]",
                                           "[增加新记录]", "[删除当前记录]", "[编辑当前记录]", "[保存当前记录]",
                                           "[取消当前记录修改]", "[刷新记录内容]"};
    // The mask is requested under the name DBNavigator2, whereas the picture above is requested as
    // InputDBNavigator; both names must be known to pictures_.
    const unsigned shown = pictures_.NavigatorButtons(QStringLiteral("DBNavigator2"));
    for (int i = 0; i < 10; ++i)
        if (shown & (1u << i))
            page << GetHelpImageLine(nullptr, QString(), false, QString::fromUtf8(labels[i]));
    page << kSeparator;
    QList<HelpPictures::Button> buttons = pictures_.Buttons(QStringLiteral("PanelInput"));
    // Only the first button is examined, and the test for an empty list must come before first().
    // The result decides whether the heading mentions adding records; the loop below lists all the
    // buttons in either case.
    const bool saveAndAdd = !buttons.isEmpty() && buttons.first().name == QLatin1String("ButtonSaveAndAdd");
    if (saveAndAdd) {
        page << GetHelpImageLine(nullptr, QString(), true,
                                 QStringLiteral("其它信息操作按钮:用来实现对信息的增加、打印、查询等操作."));
    } else {
        page << GetHelpImageLine(nullptr, QString(), true, QStringLiteral("其它信息操作按钮:用来实现对信息的打印、查询等操作."));
    }
    // Uses the hint alone, without the caption, so a button with an empty hint is shown with no
    // explanation.
    for (const HelpPictures::Button& b : buttons)
        page << GetHelpImageLine(&b.image, b.name, false, DocHtml(b.hint));
    page << QStringLiteral("</body></html>");
    writePage(QStringLiteral("FormInput.html"), lines(page));
}

// Describes the report preview using one report as the sample. `reportAutoId` selects the sample
// picture and `pageWidth` is the width the tool bar picture is brought to; zero or a negative
// width leaves the tool bar as it is.
void HelpSet::MadeHelpReportPage(int reportAutoId, int pageWidth)
{
    ReportPageDone = true;
    const QString title = QStringLiteral("打印输出窗口");
    QStringList page{GetHelpPageHead(title),
                     caption(title) + QStringLiteral("实现信息数据的格式化打印输出(所含示例数据皆为虚构,如有雷同,纯属巧合)。<br>")};
    QImage toolbar = pictures_.Picture(QStringLiteral("ToolBarDocDisp"));
    // Brings the tool bar to the width of the report page so that both pictures line up. A 600
    // pixel bar on a 794 pixel page gets 194 white pixels on the right; a 900 pixel bar is cut off
    // at 794, since it is drawn from the left without scaling.
    if (!toolbar.isNull() && pageWidth > 0 && toolbar.width() != pageWidth) {
        QImage wide(pageWidth, toolbar.height(), QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so the fill is needed for the part the tool bar
        // does not cover.
        wide.fill(Qt::white);
        QPainter p(&wide);
        p.drawImage(QPoint(0, 0), toolbar);
        // Painting must be finished before the image is assigned to `toolbar`; the painter would
        // otherwise still be active on it.
        p.end();
        toolbar = wide;
    }
    page << GetHelpImageLine(&toolbar, QStringLiteral("ToolBarDocDisp"), false, QString());
    // arg() applies to the first literal only, before the title is joined on, so a percent sign in
    // HelpTitle is not taken for a placeholder. Id 12 refers to Report12.jpg, which this method
    // does not write itself.
    page << QStringLiteral("<img src=\"Report%1.jpg\"  alt=\"").arg(reportAutoId) + DocHtml(HelpTitle) +
                QStringLiteral("_报表\" border=\"1\"><br>");
    page << GetHelpImageLine(nullptr, QString(), true, QStringLiteral("工具栏:实现报表系列操作"));
    for (const HelpPictures::Button& b : pictures_.Buttons(QStringLiteral("ToolBarDocDisp"))) {
        // The size slider gets a fixed description in place of its caption and hint.
        if (b.name == QLatin1String("TrackBarDocSize"))
            page << GetHelpImageLine(&b.image, b.name, false, QStringLiteral("报表显示大小滚动条(细化调节报表显示大小)."));
        else
            page << GetHelpImageLine(&b.image, b.name, false,
                                     DocHtml(b.caption) + QLatin1Char('(') + DocHtml(b.hint) + QStringLiteral(")."));
    }
    page << QStringLiteral("</body></html>");
    writePage(QStringLiteral("FormReport.html"), lines(page));
}

// Describes the chart window around the sample picture of one chart. It has the structure of the
// report page, but the tool bar keeps its own width.
void HelpSet::MadeHelpChartPage(int chartAutoId)
{
    ChartPageDone = true;
    const QString title = QStringLiteral("信息分析窗口");
    QStringList page{GetHelpPageHead(title), caption(title) + QStringLiteral("实现信息数据的分析图形。<br>")};
    const QImage toolbar = pictures_.Picture(QStringLiteral("ToolBarDecision"));
    // Without a tool bar picture the image line is left out, while the heading and the button list
    // below are still written.
    if (!toolbar.isNull())
        page << GetHelpImageLine(&toolbar, QStringLiteral("ToolBarDecision"), false, QString());
    // Id 7 refers to Chart7.jpg; the file has to be put beside the page by other code, as only the
    // reference is written here.
    page << QStringLiteral("<img src=\"Chart%1.jpg\"  alt=\"").arg(chartAutoId) + DocHtml(HelpTitle) +
                QStringLiteral("_信息分析\" border=\"1\"><br>");
    page << GetHelpImageLine(nullptr, QString(), true, QStringLiteral("工具栏:实现信息分析图形的创建设置和输出系列操作"));
    for (const HelpPictures::Button& b : pictures_.Buttons(QStringLiteral("ToolBarDecision")))
        page << GetHelpImageLine(&b.image, b.name, false,
                                 DocHtml(b.caption) + QLatin1Char('(') + DocHtml(b.hint) + QStringLiteral(")."));
    page << QStringLiteral("</body></html>");
    writePage(QStringLiteral("FormChart.html"), lines(page));
}

// ---------------------------------------------------------------- common functions

namespace {

// A window picture of a fixed page: `<br><img ...>`; nothing when the
// window is not part of this build.
QString fixedPicture(const QImage& picture, const QString& file, const QString& title, const QString& label, bool spaced)
{
    // An empty string lets the callers join the result into their text without a test of their
    // own, so a missing picture leaves no broken image in the page.
    if (picture.isNull())
        return QString();
    // The title is passed through DocHtml, but `file` and `label` are inserted as given, so they
    // must not contain quotes or markup. `spaced` only adds a second blank before the border
    // attribute and has no effect on how the image is shown.
    return QStringLiteral("<br><img src=\"") + file + QStringLiteral("\"  alt=\"") + DocHtml(title) + QLatin1Char('_') +
           label + (spaced ? QStringLiteral("\"  border=\"1\" ><br>") : QStringLiteral("\" border=\"1\" ><br>"));
}

// Inserts the title without DocHtml, which suits the fixed literals passed here; a title taken
// from user data would have to be converted first.
QString fixedCaption(const QString& title)
{
    return QStringLiteral("<table  class=\"table_caption\"> <tr>    <td><h3>【") + title +
           QStringLiteral("】</h3></td>  </tr></table><br>");
}

}  // namespace

// Writes the page on backup and restore. Like the other four pages of common functions it takes no
// node and sets no done flag, so each call writes the page again.
void HelpSet::MadeHelpBakAndResPage()
{
    const QString title = QStringLiteral("数据备份和恢复窗口");
    const QImage picture = pictures_.Picture(QStringLiteral("FormBakAndRes"));
    // The picture is saved only if there is one, and fixedPicture() makes the same test for the
    // reference, so file and image tag appear or vanish together. The name given here and the .jpg
    // name in the body have to be changed together.
    if (!picture.isNull())
        savePicture(QStringLiteral("FormBakAndRes"), picture);
    const QString body =
        fixedCaption(title) +
        QStringLiteral("  数据备份和恢复功能用于单机系统的备份，备份内容包括系统设置信息和系统业务数据信息。"
                       "如果用户对系统做了二次开发，所有的二次开发信息也会一起备份。<br>") +
        QStringLiteral("【进入数据备份和恢复窗口】<br>通过执行主窗口主菜单：“工具→数据备份与恢复”可以进入数据备份和恢复窗口：<br>") +
        fixedPicture(picture, QStringLiteral("FormBakAndRes.jpg"), HelpTitle, QStringLiteral("数据备份和恢复窗口"), true) +
        QStringLiteral("【窗口功能说明】<br>") +
        QStringLiteral("　　备份列表：显示在系统文件夹下的backup子文件夹中依据备份的列表。<br>") +
        QStringLiteral("　　备份当前数据按钮：把当前信息库的全部数据备份为一个新的备份，并显示在备份列表中。<br>") +
        QStringLiteral("　　恢复选定备份按钮：用备份列表中选定的备份恢复信息库，恢复前会再次询问确认。<br>") +
        QStringLiteral("　　清除选定备份按钮：从备份文件夹中删除备份列表中选定的备份。<br>") +
        QStringLiteral("　　备份数据至…按钮：把当前信息库备份到用户指定的文件夹和文件中。<br>") +
        QStringLiteral("　　从…恢复备份按钮：选择一个保存在其它位置的备份文件，用它恢复当前信息库。<br>");
    // The head, the body and the closing tags are joined with CR LF. Unlike the pages built
    // through lines(), this one also ends with a line break.
    writePage(QStringLiteral("FormBakAndRes.html"),
              GetHelpPageHead(title) + QStringLiteral("\r\n") + body + QStringLiteral("\r\n</body></html>\r\n"));
}

// Writes the page on user rights. The text is fixed and does not look at the current rights
// settings, so it has to be edited by hand when the window's buttons or the listed rights change.
void HelpSet::MadeHelpUsersPowerPage()
{
    const QString title = QStringLiteral("权限设置窗口");
    const QImage picture = pictures_.Picture(QStringLiteral("FormUsersPower"));
    if (!picture.isNull())
        savePicture(QStringLiteral("FormUsersPower"), picture);
    const QString body =
        fixedCaption(title) +
        QStringLiteral("　　用户可以选择用户权限设置是否启用，如果没有启动权限机制，用户默认以超级用户Admin的身份进入系统。") +
        QStringLiteral("启动权限机制后，每个操作者都需要以自己的用户名和口令登录，只能使用被授予的功能，超级用户Admin拥有全部权限，"
                       "也只有超级用户才拥有系统二次开发权限。<br>") +
        QStringLiteral("【进入用户权限设置窗口】<br>在系统主窗口，执行主菜单：“工具→用户权限设置”可以进入权限设置窗口。<br>") +
        fixedPicture(picture, QStringLiteral("FormUsersPower.jpg"), HelpTitle, QStringLiteral("用户权限设置窗口"), true) +
        QStringLiteral("【窗口功能说明】<br>") +
        QStringLiteral("　　启动权限管理按钮：启用权限机制，此后进入系统需要登录。<br>") +
        QStringLiteral("　　撤销权限管理按钮：停用权限机制，此后以超级用户Admin的身份进入系统。<br>") +
        QStringLiteral("　　操作者：选择要设置权限的操作者。<br>") +
        QStringLiteral("　　新建按钮：增加一个新的操作者。<br>") +
        QStringLiteral("　　删除按钮：删除当前选择的操作者。<br>") +
        QStringLiteral("　　复制按钮：以当前操作者的权限为模板复制出一个新的操作者。<br>") +
        QStringLiteral("　　口令设置：设置或修改当前操作者的登录口令。<br>") +
        QStringLiteral("　　权限：在信息管理树中逐个节点设置当前操作者的权限。<br>") +
        QStringLiteral("　　节点相关：当前（节点）信息可见、表格界面可见、表格界面只读、录入窗口可用、录入窗口只读、报表可用、"
                       "图形分析可用、图形分析可以设计等。<br>") +
        QStringLiteral("　　数据处理，设置当前操作者可以使用的数据处理和数据交换功能。<br>") +
        QStringLiteral("　　应用权限按钮：保存所做的权限设置，使其立即生效。<br>");
    writePage(QStringLiteral("FormUsersPower.html"),
              GetHelpPageHead(title) + QStringLiteral("\r\n") + body + QStringLiteral("\r\n</body></html>\r\n"));
}

// The only page of the common functions without a picture: compacting is described by text alone,
// so pictures_ is not asked for anything.
void HelpSet::MadeHelpCompactPage()
{
    const QString title = QStringLiteral("信息库压缩");
    const QString body =
        fixedCaption(title) +
        QStringLiteral("　　为了保证系统效率和实现共享机制，对系统数据的某些操作（例如删除、信息表结构修改等）产生的无用数据并不是及时删除，"
                       "这样在长期操作后，信息库文件会变的比较大。为了清除这些数据，<br>") +
        QStringLiteral("用户可以使用信息库压缩功能，该功能整理信息库文件、收回无用数据占用的空间，信息库的内容保持不变。<br>") +
        QStringLiteral("在主窗口通过执行主菜单：“工具→信息库压缩”可以执行该功能。<br>") +
        QStringLiteral("如果当前系统只有当前用户使用，系统会成功压缩并重新进入系统；如果还有其他用户正在使用信息库，"
                       "系统会提示并放弃压缩，信息库保持原样。<br>") +
        QStringLiteral("该功能只是针对单机系统或者文件共享方式使用的系统有效，不适用于C/S结构的系统。<br>");
    writePage(QStringLiteral("QelPack.html"),
              GetHelpPageHead(title) + QStringLiteral("\r\n") + body + QStringLiteral("\r\n</body></html>\r\n"));
}

// Writes the page on the operation log, covering both the settings page and the viewer. Each has
// its own picture, and the two are tested separately, so either may be missing while the other is
// still saved and shown.
void HelpSet::MadeHelpUsersLogsPage()
{
    const QString title = QStringLiteral("操作日志");
    const QImage settings = pictures_.Picture(QStringLiteral("TabSheetLog"));
    if (!settings.isNull())
        savePicture(QStringLiteral("TabSheetLog"), settings);
    // Taken after the settings picture has been saved, so the two images are handled one after the
    // other. The names TabSheetLog and FormUsersLogs return in the body with .jpg added and have
    // to stay in step.
    const QImage viewer = pictures_.Picture(QStringLiteral("FormUsersLogs"));
    if (!viewer.isNull())
        savePicture(QStringLiteral("FormUsersLogs"), viewer);
    const QString body =
        fixedCaption(title) +
        QStringLiteral("　　　　系统的操作日志用来跟踪用户对应用系统的各种数据操作和使用情况。如果希望使用日志功能，需要在选项中进行设置，"
                       "以启动系统的日志跟踪功能。<br>") +
        QStringLiteral("　　【日志设置】<br>") +
        QStringLiteral("　　在主窗口，通过执行菜单：工具→选项，即可进入选项设置窗口，选择“日志设置”页。<br>") +
        fixedPicture(settings, QStringLiteral("TabSheetLog.jpg"), HelpTitle, QStringLiteral("日志设置窗口"), false) +
        QStringLiteral("【日志记录项目设置】<br>") +
        QStringLiteral("　　在“日志设置”页中勾选需要记录的项目，只有选中的项目才会写入操作日志。<br>") +
        QStringLiteral("　　系统登录和退出，信息节点访问，信息增删和修改，录入窗口、报表和信息分析，数据处理菜单调用，SQL命令窗口的使用。<br>") +
        QStringLiteral("　　记录的项目越多，日志增长越快，请根据管理的需要进行选择。<br>") +
        QStringLiteral("【日志查看器】<br>") +
        QStringLiteral("　　通过执行主菜单：“工具→日志查看器”可以打开日志查看器，查看和清除已经记录的操作日志，如下图：<br>") +
        fixedPicture(viewer, QStringLiteral("FormUsersLogs.jpg"), HelpTitle, QStringLiteral("日志查看器窗口"), false) +
        QStringLiteral("　　该窗口功能说明如下：<br>") +
        QStringLiteral("　　【日志查看筛选设置】　对日志信息进行筛选设置：<br>") +
        QStringLiteral("　　期间：只查看在这段时间内记录的日志。<br>") +
        QStringLiteral("　　操作者：只查看选定操作者的日志。<br>") +
        QStringLiteral("　　操作类型：只查看选定类型的操作日志。<br>") +
        QStringLiteral("　　查看选定节点日志项目：只查看与信息管理树中选定节点有关的日志。<br>") +
        QStringLiteral("　　【查看筛选日志按钮】　按上面的筛选设置显示日志。<br>") +
        QStringLiteral("　　【查看全部日志按钮】　不加筛选，显示全部日志。<br>") +
        QStringLiteral("　　【清除当前日志按钮】　删除当前显示的日志记录。<br>") +
        QStringLiteral("　　【清除全部日志按钮】　删除全部日志记录。<br>") +
        QStringLiteral("　　窗口的下半部分显示选定日志的时间、操作者、操作类型和操作项目，数据修改时还显示修改前后的数据对照，"
                       "使用SQL命令窗口时显示执行的SQL语句。<br>") +
        QStringLiteral("　　通过数据导航栏可以翻看前后的相关日志记录。<br>");
    writePage(QStringLiteral("FormUsersLogs.html"),
              GetHelpPageHead(title) + QStringLiteral("\r\n") + body + QStringLiteral("\r\n</body></html>\r\n"));
}

// Writes the page on exchanging data with EXCEL files, in both directions. It follows the pattern
// of the other illustrated pages: fetch the picture, save it if present, build the body, then
// write the page.
void HelpSet::MadeHelpGridAndExcelPage()
{
    const QString title = QStringLiteral("与EXCEL文件交换数据");
    const QImage picture = pictures_.Picture(QStringLiteral("FormGridAndExcel"));
    if (!picture.isNull())
        savePicture(QStringLiteral("FormGridAndExcel"), picture);
    // The body is one expression joined in reading order, so a new paragraph goes where it is to
    // appear. Line breaks on the page come from the br tags inside the texts, not from the line
    // ends of the source.
    const QString body =
        fixedCaption(title) +
        QStringLiteral("　　系统支持和EXCEL文件进行数据交换，在主窗口，可以通过在当前节点（选中节点）单击鼠标右键，"
                       "执行弹出菜单：“表格界面→与EXCEL文件交换数据”可以进入与EXCEL文件交换数据窗口。<br>") +
        fixedPicture(picture, QStringLiteral("FormGridAndExcel.jpg"), HelpTitle, QStringLiteral("与EXCEL文件交换数据窗口"),
                     false) +
        QStringLiteral("　　【选定表格】<br>") +
        QStringLiteral("　　选择要交换数据的表格：主表或者当前节点的某个从表。<br>") +
        QStringLiteral("　　【表格界面数据到EXCEL文件】<br>") +
        QStringLiteral("　　工作表名：数据写入的工作表的名称，默认为“来自表格的数据”。<br>") +
        QStringLiteral("　　开始按钮：选择EXCEL文件后，把选定表格的数据写入该文件。<br>") +
        QStringLiteral("　　【EXCEL文件数据到表格界面】　<br>") +
        QStringLiteral("　　EXCEL文件：选择要读入数据的EXCEL文件。<br>") +
        QStringLiteral("　　工作表：选择文件中要读入数据的工作表。<br>") +
        QStringLiteral("　　字段对应：为表格的每个字段选择EXCEL工作表中对应的列，") +
        QStringLiteral("没有选择对应列的字段不读入数据。<br>") +
        QStringLiteral("　　开始按钮：按字段对应关系把工作表的数据追加到选定的表格中。<br>");
    writePage(QStringLiteral("FormGridAndExcel.html"),
              GetHelpPageHead(title) + QStringLiteral("\r\n") + body + QStringLiteral("\r\n</body></html>\r\n"));
}
