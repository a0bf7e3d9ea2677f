/*
 * Turns an Access file into a new library in two steps, each driven by a button. Choosing the
 * source enables the second button, which asks for the target name, has ConversionMDB build the
 * file and then makes the main window swap its open library for the new one. The swap comes after
 * a successful conversion, so a cancelled, refused or failed one leaves the open library in place.
 * ConversionMDB reports its progress in the main window's status bar and fills the hidden table
 * list.
 */
#include "dataview/form_conversion_mdb.h"

#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "core/main_frame.h"
#include "core/system_info.h"
#include "dataview/access_conversion.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TFormConversionMDB* FormConversionMDB = nullptr;

TFormConversionMDB::TFormConversionMDB(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormConversionMDB"));
    setWindowTitle(QStringLiteral("转换Access数据库(*.MDB)"));
    auto* layout = new QVBoxLayout(this);
    StaticText1 = new QLabel(QStringLiteral("    本功能可将Access数据库(*.mdb文件)转换为基于平台的信息库(*.qel),"
                                            "该操作产生一个新的qel文件，不会对原Access数据库进行任何更改。"),
                             this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setWordWrap(true);
    layout->addWidget(StaticText1);
    Label1 = new QLabel(QStringLiteral("请选择需要转换的Access数据库："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    auto* row = new QHBoxLayout;
    Editdestination = new QLineEdit(this);
    Editdestination->setObjectName(QStringLiteral("Editdestination"));
    Editdestination->setReadOnly(true);
    Editdestination->setEnabled(false);
    row->addWidget(Editdestination, 1);
    ButtonSelectmdb = new QPushButton(QStringLiteral("浏览"), this);
    ButtonSelectmdb->setObjectName(QStringLiteral("ButtonSelectmdb"));
    row->addWidget(ButtonSelectmdb);
    layout->addLayout(row);
    Label2 = new QLabel(QStringLiteral("新生成的信息库（qel）文件的路径及名称："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();
    layout->addWidget(Label2);
    EditDbiPath = new QLineEdit(this);
    EditDbiPath->setObjectName(QStringLiteral("EditDbiPath"));
    EditDbiPath->setReadOnly(true);
    EditDbiPath->hide();
    layout->addWidget(EditDbiPath);
    Label3 = new QLabel(QStringLiteral("正在生成新的信息库，请稍候..."), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->hide();
    layout->addWidget(Label3);
    ListBoxTableName = new QListWidget(this);
    ListBoxTableName->setObjectName(QStringLiteral("ListBoxTableName"));
    ListBoxTableName->hide();
    layout->addWidget(ListBoxTableName);
    ButtonFindPath = new QPushButton(QStringLiteral("开始生成信息库(qel文件)"), this);
    ButtonFindPath->setObjectName(QStringLiteral("ButtonFindPath"));
    // There is no source file yet; ButtonSelectmdbClick enables the button once one has been
    // chosen.
    ButtonFindPath->setEnabled(false);
    layout->addWidget(ButtonFindPath);
    resize(460, 200);

    // Both handlers run inside GuardedCall because an exception must not unwind from a slot into
    // Qt's event loop.
    connect(ButtonSelectmdb, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonSelectmdbClick(); }); });
    connect(ButtonFindPath, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonFindPathClick(); }); });
}

TFormConversionMDB::~TFormConversionMDB()
{
    // The global is cleared only if it still points to this window, so destroying one instance
    // does not drop the pointer to another.
    if (FormConversionMDB == this)
        FormConversionMDB = nullptr;
}

MainFrame* TFormConversionMDB::mainForm() const
{
    // A window created without an owner, or with one that is not a MainFrame, falls back on the
    // global main window.
    return qobject_cast<MainFrame*>(parentWidget()) ? qobject_cast<MainFrame*>(parentWidget()) : MainFormFrame();
}

void TFormConversionMDB::ButtonSelectmdbClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open Access MDB File");
    request.initialDir = FileDialogFolder();
    request.filter = QStringLiteral("Access MDB(*.mdb)|*.mdb|*.*|*.*");
    if (Dialogs().openFile(request) && !request.fileName.isEmpty()) {
        Editdestination->setText(ResolveAgainst(ExecutableFolder(), request.fileName));
        ButtonFindPath->setEnabled(true);
    } else {
        Editdestination->clear();
    }
}

void TFormConversionMDB::ButtonFindPathClick()
{
    // The user names the new library file; ".Qel" is added when it has no extension.
    FileDialogRequest request;
    request.title = QStringLiteral("生成新信息库文件");
    request.initialDir = FileDialogFolder();
    request.filter = QStringLiteral("*.Qel|*.Qel|*.*|*.*");
    // fileName carries the suggestion into the dialog and the user's choice back out of it.
    request.fileName = QStringLiteral("NewQel");
    if (!Dialogs().saveFile(request) || request.fileName.isEmpty()) {
        EditDbiPath->clear();
        return;
    }
    QString target = ResolveAgainst(ExecutableFolder(), request.fileName);
    // The extension is settled before the existence check, so the check sees the final name:
    // "NewQel" becomes "NewQel.Qel", while a name that already has a dot stays as typed.
    if (!FileNameHasDot(target))
        target += QStringLiteral(".Qel");
    EditDbiPath->setText(target);
    // An existing file is never overwritten.
    if (QFileInfo::exists(target)) {
        MessageBox(ConversionTargetExistsMessage(), QStringLiteral("系统提示"), MB_OK);
        return;
    }
    // The conversion runs with the button off and a note shown.
    ButtonFindPath->setEnabled(false);
    Label3->show();
    // repaint() draws the note at once. The conversion runs in this same call, so a queued update
    // would have to wait for events to be processed.
    Label3->repaint();
    // ConversionMDB makes the existence check again, and false means it has already shown its
    // message. A failed conversion leaves here as an exception and skips everything below.
    if (!ConversionMDB(Editdestination->text(), target))
        return;
    MessageBox(QStringLiteral("已经生成新的信息库文件"), QStringLiteral("转换成功"), MB_OK);
    Label3->setText(QStringLiteral("正在打开生成的信息库，请稍候..."));
    Label3->repaint();
    // The library that was open closes; the new one opens in its place.
    MainFrame* form = mainForm();
    form->MenuFileCloseLibClick();
    SystemInfo.LibPath = target;
    form->OpenLib(target);
    form->AppendAutoExchMenu();
    form->IniMainForm();
    if (form->MenuFileImageIndex == -1)
        form->ToolButtonTreeTranMenuClick();
    form->SetMainMenusEnabled(true);
    // This is the one path that ends the dialog; the early returns above leave the window open.
    done(mrOk);
}

bool TFormConversionMDB::ConversionMDB(const QString& Source, const QString& Target)
{
    // The extension and existence rules are applied here as well, on a local copy, so a direct
    // caller gets the same protection against overwriting.
    QString target = Target;
    if (!FileNameHasDot(target))
        target += QStringLiteral(".Qel");
    if (QFileInfo::exists(target)) {
        MessageBox(ConversionTargetExistsMessage(), QStringLiteral("系统提示"), MB_OK);
        return false;
    }
    MainFrame* form = mainForm();
    auto status = [form](const QString& what) {
        if (form && form->StatusBar)
            form->StatusBar->showMessage(QStringLiteral("正在转换：") + what);
        // Lets the status bar repaint during the conversion. User input is held back, so no click
        // or key can start another action while the file is half built.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QStringList tables;
    try {
        tables = ConvertAccessDatabase(Source, target, status);
    } catch (...) {
        // The progress text is removed on failure too, before the same exception goes on to the
        // caller.
        if (form && form->StatusBar)
            form->StatusBar->clearMessage();
        throw;
    }
    if (form && form->StatusBar)
        form->StatusBar->clearMessage();
    // Reached on success alone, so a failed run keeps the list of the previous one.
    ListBoxTableName->clear();
    ListBoxTableName->addItems(tables);
    return true;
}
