/*
 * Carries the program's modal dialogs through one replaceable service. The free functions pack
 * their arguments into a request and pass it to Dialogs(), which picks the installed service or
 * else the built-in Qt one. Message flags hold button set, icon and default button in separate hex
 * digits, which MessageRequest decodes for any service. The Qt implementation translates requests
 * to Qt widgets and the answers back to ID* and mr* values. Input, file, folder, colour and font
 * calls write their result back only when the user accepts, so a cancelled call leaves the
 * caller's values as they were.
 */
#include "platform/dialogs/dialog_service.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace {
// Not owned: an installed service must outlive its use here, or be taken out with
// SetDialogService(nullptr) before it is destroyed.
DialogService* g_service = nullptr;

QtDialogService& qtService()
{
    // Constructed on the first call, so it is not created at all while an installed service
    // answers every request.
    static QtDialogService service;
    return service;
}
} // namespace

DialogService& Dialogs()
{
    return g_service ? *g_service : qtService();
}

void SetDialogService(DialogService* service)
{
    g_service = service;
}

MsgIcon MessageRequest::icon() const
{
    // The icon is the second hex digit. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124, and
    // the mask leaves 0x20, the question icon.
    switch (flags & 0xF0) {
    case MB_ICONERROR: return MsgIcon::Error;
    case MB_ICONQUESTION: return MsgIcon::Question;
    case MB_ICONWARNING: return MsgIcon::Warning;
    case MB_ICONINFORMATION: return MsgIcon::Information;
    default: return MsgIcon::None;
    }
}

QList<int> MessageRequest::buttons() const
{
    // The lowest hex digit picks the button set; for 0x124 it is 4, Yes and No. An unknown value
    // gives OK alone, so the list is never empty, which defaultButton and QtDialogService::message
    // rely on when they take its first entry.
    switch (flags & 0x0F) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int MessageRequest::defaultButton() const
{
    const QList<int> list = buttons();
    // The third hex digit is a zero-based position in the button list: 0x124 gives 1, which is
    // IDNO. A position past the end, such as MB_DEFBUTTON3 on a Yes/No box, falls back to the
    // first button.
    const int index = int((flags & 0xF00) >> 8);
    return index < list.size() ? list.at(index) : list.first();
}

int MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    MessageRequest request{text, caption, flags};
    return Dialogs().message(request);
}

void ShowMessage(const QString& text)
{
    MessageBox(text, QApplication::applicationName(), MB_OK);
}

bool AskYesNo(const QString& text, const QString& caption, bool defaultNo)
{
    // defaultNo moves only the preselected button. Any answer other than Yes counts as false,
    // including a box closed without a choice.
    return MessageBox(text, caption, MB_YESNO | MB_ICONQUESTION | (defaultNo ? unsigned(MB_DEFBUTTON2) : 0u)) == IDYES;
}

void ShowInfo(const QString& text, const QString& caption)
{
    MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
}

void ShowError(const QString& text, const QString& caption)
{
    MessageBox(text, caption, MB_OK | MB_ICONERROR);
}

void ShowWarning(const QString& text, const QString& caption)
{
    MessageBox(text, caption, MB_OK | MB_ICONWARNING);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value, bool password)
{
    // The service works on a copy, so value changes only when the input is confirmed.
    InputRequest request{caption, prompt, value, password};
    if (!Dialogs().input(request))
        return false;
    value = request.value;
    return true;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    QString value = defaultValue;
    // Cancelling returns the default, so a caller who must tell it from confirming the default
    // unchanged needs InputQuery.
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

QString QtFilterFromPipeFilter(const QString& pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Entries come in pairs of caption and pattern; a last caption without a pattern is dropped.
    // An empty filter splits into one empty part and yields an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString text = parts.at(i);
        // Qt reads the patterns from the last parentheses: a caption that
        // ends with exactly its own patterns is shown as it is; otherwise the
        // real pattern list is added at the end.
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        const QString own = text.endsWith(QLatin1Char(')')) && open >= 0
            ? text.mid(open + 1, text.size() - open - 2).replace(QLatin1Char(';'), QLatin1Char(' ')).simplified()
            : QString();
        // For "Images (*.bmp;*.jpg)|*.bmp;*.jpg" both sides become "*.bmp *.jpg", so the result is
        // "Images (*.bmp *.jpg)" with the patterns shown once. A caption of just "Images" takes
        // the other branch and gives the same text.
        if (!own.isEmpty() && own.compare(patterns.simplified(), Qt::CaseInsensitive) == 0)
            filters << text.left(open + 1) + patterns + QLatin1Char(')');
        else
            filters << QStringLiteral("%1 (%2)").arg(text, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

QString PatternOfFilter(const QString& pipeFilter, int filterIndex)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    // Patterns sit at the odd positions: filter 1 is part 1 and filter 2 is part 3. An index of 0
    // gives -1, and that or one past the end returns an empty string.
    const int i = (filterIndex - 1) * 2 + 1;
    return i >= 1 && i < parts.size() ? parts.at(i) : QString();
}

void WriteMessageToStandardError(const MessageRequest& request)
{
    const char* kind = "message";
    switch (request.icon()) {
    case MsgIcon::Error: kind = "error"; break;
    case MsgIcon::Warning: kind = "warning"; break;
    case MsgIcon::Question: kind = "question"; break;
    case MsgIcon::Information: kind = "information"; break;
    case MsgIcon::None: break;
    }
    // The three-argument arg replaces all places in one pass, so a "%1" inside the caption or text
    // is printed as it stands.
    const QByteArray line = QStringLiteral("qelor: %1 [%2]: %3\n")
                                .arg(QString::fromLatin1(kind), request.caption, request.text)
                                .toLocal8Bit();
    // Written by length, not as a format, so percent signs in the message do no harm. The flush
    // matters because the caller may then block in a modal box.
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

namespace {
// Room the title bar takes beside the title (icon and window buttons).
constexpr int kTitleBarButtonsWidth = 120;
}  // namespace

int QtDialogService::message(const MessageRequest& request)
{
    // A box waits for its answer: a run without a screen to look at (the
    // offscreen platform, a script) sees on standard error what it waits for.
    WriteMessageToStandardError(request);
    QMessageBox box(QApplication::activeWindow());
    box.setText(request.text);
    box.setWindowTitle(request.caption);
    switch (request.icon()) {
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::None: break;
    }
    // The window's title bar cuts a title wider than the box: the box is made
    // wide enough for the whole title and the title bar's own buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int titleWidth = box.fontMetrics().horizontalAdvance(request.caption) + kTitleBarButtonsWidth;
        // An item of no height in a new last row, spanning all columns, forces the minimum width
        // without moving the text or buttons. The layout takes ownership of it.
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    // Remembers which button stands for which ID* value, since Qt's standard button values are
    // different numbers.
    QList<QPair<QAbstractButton*, int>> map;
    for (int id : request.buttons()) {
        QMessageBox::StandardButton sb = QMessageBox::Ok;
        switch (id) {
        case IDOK: sb = QMessageBox::Ok; break;
        case IDCANCEL: sb = QMessageBox::Cancel; break;
        case IDABORT: sb = QMessageBox::Abort; break;
        case IDRETRY: sb = QMessageBox::Retry; break;
        case IDIGNORE: sb = QMessageBox::Ignore; break;
        case IDYES: sb = QMessageBox::Yes; break;
        case IDNO: sb = QMessageBox::No; break;
        }
        QAbstractButton* b = box.addButton(sb);
        map.append({b, id});
        // The cast holds because addButton with a standard button returns a QPushButton.
        if (id == request.defaultButton())
            box.setDefaultButton(static_cast<QPushButton*>(b));
    }
    box.exec();
    for (const auto& [button, id] : map)
        if (box.clickedButton() == button)
            return id;
    // Closed with Escape or the window's close button.
    const QList<int> ids = request.buttons();
    // Cancel is preferred, then No, then the first button: a Yes/No box gives IDNO, a lone OK
    // gives IDOK and Abort/Retry/Ignore gives IDABORT.
    return ids.contains(IDCANCEL) ? IDCANCEL : (ids.contains(IDNO) ? IDNO : ids.first());
}

bool QtDialogService::input(InputRequest& request)
{
    bool ok = false;
    // The returned text alone cannot show a cancel, as an empty entry may be confirmed; ok tells
    // them apart.
    const QString text = QInputDialog::getText(QApplication::activeWindow(), request.caption, request.prompt,
        request.password ? QLineEdit::Password : QLineEdit::Normal, request.value, &ok);
    if (ok)
        request.value = text;
    return ok;
}

static bool runFileDialog(FileDialogRequest& request, bool save)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.initialDir);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile
                            : (request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    // Split back into one entry per filter, in the order of the pipe form, so filterIndex - 1
    // addresses this list. Skipping empty parts makes an empty filter an empty list, and no name
    // filter is set.
    const QStringList filters = QtFilterFromPipeFilter(request.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An index out of range is ignored and the dialog keeps its own first selection.
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    }
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    QCheckBox* readOnly = nullptr;
    if (!save && request.showReadOnly) {
        // The box sits below the dialog's own controls (Qt's own dialog, so
        // the box can be added).
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The dialog is the parent and deletes the box; the pointer stays valid until this
        // function returns.
        readOnly = new QCheckBox(QStringLiteral("以只读方式打开"), &dialog);
        readOnly->setObjectName(QStringLiteral("ReadOnlyBox"));
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Stays false when the box was not shown, for instance in a save dialog.
    request.readOnly = readOnly && readOnly->isChecked();
    request.files = dialog.selectedFiles();
    // value(0) gives an empty string for an empty list, where at(0) would be an invalid access.
    request.fileName = request.files.value(0);
    // Back to the 1-based form: the second filter is found at 1 and gives 2. A filter not in the
    // list is found at -1 and gives 0, which is raised to 1 below.
    request.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (request.filterIndex < 1)
        request.filterIndex = 1;
    return true;
}

bool QtDialogService::openFile(FileDialogRequest& request) { return runFileDialog(request, false); }
bool QtDialogService::saveFile(FileDialogRequest& request) { return runFileDialog(request, true); }

bool QtDialogService::selectFolder(const QString& caption, QString& folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
    // getExistingDirectory reports a cancel as an empty string, so folder keeps its starting
    // value.
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

bool QtDialogService::chooseColor(QColor& color)
{
    const QColor chosen = QColorDialog::getColor(color, QApplication::activeWindow());
    // getColor signals a cancel with an invalid colour; testing it keeps that value out of the
    // caller's variable.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

bool QtDialogService::chooseFont(QFont& font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, QApplication::activeWindow());
    if (ok)
        font = chosen;
    return ok;
}

int QtDialogService::showModal(QDialog& dialog)
{
    const int result = dialog.exec();
    // Windows of the system set their own mr* result through done(); a plain
    // accept/reject maps to OK/Cancel.
    if (result == QDialog::Accepted)
        return mrOk;
    if (result == QDialog::Rejected)
        return mrCancel;
    // Other codes pass through unchanged: done(mrYes) returns 6. A window that ends with
    // done(mrNone) is reported as mrCancel, because 0 is also QDialog::Rejected.
    return result;
}
