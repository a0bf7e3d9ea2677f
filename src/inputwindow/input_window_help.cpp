/*
 * Builds the pieces of the help page as strings that the caller joins. Notes from
 * InputHelpNoteText are gathered into one string, optionally put under a grid's heading by
 * GridHelpNotesEntry, and closed into a table row by InputHelpNotesSection. Field names and
 * captions are escaped here; strings of finished notes are inserted as markup.
 */
#include "inputwindow/input_window_help.h"

#include "inputwindow/usage_guide.h"

#include <iterator>

QString InputWindowHelpSection()
{
    return QStringLiteral(
        "<tr><td><h5>录入窗口</h5>"
        "   1.<strong>录入窗口</strong>用来做为信息的输入更新界面,通过录入窗口对信息进行维护，可以确保信息更直观的显示和编辑，"
        "对一些信息条码采用了高效的录入方式，提高了信息维护的效率和准确率。<br>"
        "   2.在主窗口工具栏上单击“录入窗口”按钮或双击表格界面，即可<strong>打开录入窗口</strong>进行数据信息维护操作。<br>"
        "   3.<strong>信息维护区：</strong>放置各种和业务信息相关的项目，可以录入和修改。"
        "通过TAB键（或回车键）和鼠标键来实现在各个信息项目之间进行转换。<br>"
        "   4.<strong>辅助录入窗口:</strong>有时很多需要录入的信息，系统中已经存在或者通过计算处理可以得到，"
        "将出现一个动态变化内容的窗口，我们可以在该窗口内选择内容代替手工输入，从而提高输入效率和准确率。<br>"
        "   5.<strong>工具栏:</strong>在窗口的下方，主要实现如下功能：记录导航，记录保存、增加和删除，调用对应报表输出，"
        "填充式查询，数据源刷新等。<br>"
        "</td></tr>");
}

QString InputHelpNoteText(const InputHelpNote& note, int number)
{
    // Escaped once and used twice below, so both mentions of the field agree.
    const QString field = HelpHtmlText(note.field);
    // Number 3 starts the text with "3."; 0 or less leaves the number out.
    QString text = number > 0 ? QString::number(number) + QLatin1Char('.') : QString();
    text += QStringLiteral("<strong>[") + field +
            QStringLiteral("]</strong>获得输入焦点(光标)时，将显示一个辅助输入的列表，通过从列表中选择合适的行次后，字段[") +
            field + QStringLiteral("]将被填充对应的值。");
    if (!note.replaced.isEmpty()) {
        text += QStringLiteral("同时，字段");
        for (const QString& r : note.replaced)
            text += QStringLiteral("【") + HelpHtmlText(r) + QStringLiteral("】");
        text += QStringLiteral("将被同时更新，不再需要手工输入。");
    }
    return text + QStringLiteral("<br>");
}

QString GridHelpNotesEntry(int number, const QString& caption, const QString& notes)
{
    // Only the caption is escaped: the notes already hold tags that must survive.
    return QString::number(number) + QStringLiteral(".<strong>“") + HelpHtmlText(caption) +
           QStringLiteral("”表格辅助录入:</strong><br>") + notes;
}

QString InputHelpNotesSection(const QString& notes)
{
    // Without notes the heading is dropped too.
    if (notes.isEmpty())
        return QString();
    return QStringLiteral("<tr><td><h5>辅助录入说明:</h5>") + notes + QStringLiteral("</td></tr>");
}

QStringList InputNavigatorHelpLines(unsigned shownButtons)
{
    // The order is tied to the button bits: a mask of 0x5 (bits 0 and 2) yields the first and
    // third names.
    static const char* const names[] = {"[第一条记录]",   "[上一条记录]",   "[下一条记录]",     "[最后一条记录]",
                                        "[增加新记录]",   "[删除当前记录]", "[编辑当前记录]",   "[保存当前记录]",
                                        "[取消当前记录修改]", "[刷新记录内容]"};
    QStringList lines;
    for (int i = 0; i < int(std::size(names)); ++i)
        if (shownButtons & (1u << i))
            lines << QString::fromUtf8(names[i]);
    return lines;
}
