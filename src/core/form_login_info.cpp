/*
 * Shows the connection string kept in a connection file and lets the user replace it or choose how
 * the file protects it. FormShow settles which file is meant and stores it in SystemInfo.DcnFile,
 * which the two handlers then work on. ButtonSelectLibClick writes a newly edited string in clear
 * form, while RadioGroupSetupClick converts the file to the chosen mode. The radio group is locked
 * while the file is scrambled, and a newly entered string unlocks it.
 */
#include "core/form_login_info.h"

#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "core/conn_string_editor.h"
#include "core/connection_file.h"
#include "core/modal_form.h"
#include "core/system_info.h"
#include "platform/dialogs/dialog_service.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormLoginInfo* FormLoginInfo = nullptr;

TFormLoginInfo::TFormLoginInfo(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormLoginInfo"));
    setWindowTitle(QStringLiteral("登录网络连接信息"));
    auto* layout = new QVBoxLayout(this);
    Editdestination = new QPlainTextEdit(this);
    Editdestination->setObjectName(QStringLiteral("Editdestination"));
    // The text changes only through the connection editor or a change of mode, so it does not
    // drift from the file by typing.
    Editdestination->setReadOnly(true);
    layout->addWidget(Editdestination);

    RadioGroupSetup = new QGroupBox(QStringLiteral("连接安全设置"), this);
    RadioGroupSetup->setObjectName(QStringLiteral("RadioGroupSetup"));
    auto* radioLayout = new QVBoxLayout(RadioGroupSetup);
    RadioGroupSetupItems = new QButtonGroup(this);
    const QStringList items = {QStringLiteral("正常显示连接信息"), QStringLiteral("保护用户名和口令"),
                               QStringLiteral("连接时显示认证窗口")};
    // The position becomes the button's id, and ItemIndex returns it as the security mode. The
    // order of the texts must therefore match the mode numbers used by ReadConnectionFile and
    // ApplySecurityChoice.
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), RadioGroupSetup);
        RadioGroupSetupItems->addButton(radio, i);
        radioLayout->addWidget(radio);
    }
    SetItemIndex(0);
    layout->addWidget(RadioGroupSetup);

    auto* buttons = new QHBoxLayout;
    ButtonSelectLib = new QPushButton(QStringLiteral("设置网络连接信息"), this);
    ButtonSelectLib->setObjectName(QStringLiteral("ButtonSelectLib"));
    ButtonClose = new QPushButton(QStringLiteral("关闭窗口"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    buttons->addStretch(1);
    buttons->addWidget(ButtonSelectLib);
    buttons->addWidget(ButtonClose);
    layout->addLayout(buttons);
    resize(460, 300);

    connect(ButtonSelectLib, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonSelectLibClick(); }); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { done(mrOk); });
    // Only the user's clicks fire the handler, not SetItemIndex.
    connect(RadioGroupSetupItems, &QButtonGroup::idClicked, this,
            [this](int) { GuardedCall([this] { RadioGroupSetupClick(); }); });
}

// The global may already have been cleared by FormClose, or belong to another window; it is
// touched only when it still points here.
TFormLoginInfo::~TFormLoginInfo()
{
    if (FormLoginInfo == this)
        FormLoginInfo = nullptr;
}

// Gives -1 when no button is checked, which RadioGroupSetupClick tests for.
int TFormLoginInfo::ItemIndex() const
{
    return RadioGroupSetupItems->checkedId();
}

// An index without a button leaves the present choice as it is.
void TFormLoginInfo::SetItemIndex(int index)
{
    if (QAbstractButton* button = RadioGroupSetupItems->button(index))
        button->setChecked(true);
}

// Uses the connection file already known, or else finds one from LibPath: a library of another
// type takes its sibling connection file, a path ending in "dcn" is the file itself, and with no
// library the user is asked for a name. Only when the file had to be found here is
// SystemInfo.ConnectionString set from it.
void TFormLoginInfo::FormShow()
{
    TSysTemInfo& info = SystemInfo;
    if (!info.DcnFile.isEmpty()) {
        const ConnectionFileContents contents = ReadConnectionFile(info.DcnFile);
        Editdestination->setPlainText(contents.connectionString);
        SetItemIndex(contents.security);
    } else {
        if (!info.LibPath.isEmpty() && LastThreeUpper(info.LibPath) != QLatin1String("DCN")) {
            info.DcnFile = SiblingConnectionFile(info.LibPath);
        } else {
            info.DcnFile = info.LibPath;
            if (info.LibPath.isEmpty()) {
                // No library: a new connection file is named first.
                FileDialogRequest request;
                request.title = QStringLiteral("新建连接配置文件");
                request.initialDir = ExecutableFolder();
                request.filter = QStringLiteral("连接配置文件(*.dcn)|*.dcn|所有文件(*.*)|*.*");
                request.fileName = QStringLiteral("newdcn");
                if (Dialogs().saveFile(request) && !request.fileName.trimmed().isEmpty()) {
                    QString name = ResolveAgainst(ExecutableFolder(), request.fileName);
                    // The extension is added only under the first filter, *.dcn: "newdcn" becomes
                    // "newdcn.dcn", while a name with a dot, or one chosen under "all files",
                    // stays as typed.
                    if (!FileNameHasDot(name) && request.filterIndex == 1)
                        name += QStringLiteral(".dcn");
                    info.DcnFile = name;
                }
            }
        }
        const ConnectionFileContents contents = ReadConnectionFile(info.DcnFile);
        info.ConnectionString = contents.connectionString;
        Editdestination->setPlainText(contents.connectionString);
        // The radio group shows the file's mode, so that a scrambled file is
        // never scrambled a second time.
        SetItemIndex(contents.security);
    }
    // Comes last because it depends on the mode just read from the file. In scrambled mode the
    // choice is locked until a new string is entered.
    RadioGroupSetup->setEnabled(ItemIndex() != SecurityScrambled);
}

// Cancelling the editor changes nothing. An accepted text is shown and tried, and it is saved
// whether or not the trial connects. Without a connection file it is only displayed.
void TFormLoginInfo::ButtonSelectLibClick()
{
    QString text = Editdestination->toPlainText();
    if (!EditConnectionString(text, this))
        return;
    Editdestination->setPlainText(text);
    ConnectionStringClick();
    // The new string is written in clear form, so the group must show that mode and allow a new
    // choice, even if the old file was scrambled.
    RadioGroupSetup->setEnabled(true);
    SetItemIndex(SecurityClear);
    if (SystemInfo.DcnFile.isEmpty())
        return;
    WriteConnectionFile(SystemInfo.DcnFile, text, SecurityClear);
    // Read back from the file, so that the program holds what later reads will give.
    SystemInfo.ConnectionString = ReadConnectionFileString(SystemInfo.DcnFile);
}

void TFormLoginInfo::RadioGroupSetupClick()
{
    const int mode = ItemIndex();
    if (mode < 0 || SystemInfo.DcnFile.isEmpty())
        return;
    // Converts the file itself and shows the text it returns. The key name is derived from
    // LibPath, not from the connection file's name.
    Editdestination->setPlainText(ApplySecurityChoice(SystemInfo.DcnFile, ConnectionKeyName(SystemInfo.LibPath), mode));
    if (mode == SecurityScrambled)
        RadioGroupSetup->setEnabled(false);
}

// Tries the displayed string, and an empty one is not tried. Errors of any type end here, so
// ButtonSelectLibClick goes on to save the string.
void TFormLoginInfo::ConnectionStringClick()
{
    if (Editdestination->toPlainText().isEmpty())
        return;
    try {
        CheckConnection(true);
    } catch (...) {
        // A failing test connection is silent; opening the library shows it.
    }
}

// Unlike ConnectionStringClick, this lets a connection error reach the caller.
void TFormLoginInfo::CheckConnection(bool force)
{
    OpenTestConnection(Editdestination->toPlainText(), force);
}

// Clears only the global and does not delete the window. The destructor's own check then finds
// nothing left to clear.
void TFormLoginInfo::FormClose()
{
    // The window is released by whoever showed it, once it has closed.
    if (FormLoginInfo == this)
        FormLoginInfo = nullptr;
}

// Returns the result of the modal display; the close button ends it with mrOk.
int ShowFormLoginInfo(QWidget* owner)
{
    return ShowReleasedModal(FormLoginInfo, owner);
}
