/*
 * Checks a user's name and password against the [Users] table and, on success, fills SystemInfo
 * with that user's options and powers. ShowFormLogin creates the window, lets FormShow load names
 * and texts before the modal display, and deletes it afterwards. Both Enter in the password field
 * and the button end in ButtonEnterClick, which waits out the throttle, checks the password, may
 * switch the main connection to a local cache through UseClientCheck, and then loads the powers.
 * Only after all of that is loggedIn_ set, and until then closeEvent and reject keep the window
 * open. DataMdl must exist before FormShow runs, because the queries and connections belong to it.
 */
#include "core/form_login.h"

#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "core/client_cache.h"
#include "core/connection_file.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/node_power.h"
#include "core/passwords.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/ini_file/ini_file.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <cstdlib>

// Set by ShowFormLogin and cleared by the destructor, so it is null whenever no login window
// exists.
TFormLogin* FormLogin = nullptr;

namespace {

// Replaces the normal program end in ButtonExitClick; while it is empty, the button really ends
// the process.
std::function<void()> gExitProgram;

// One text serves both an unknown name and a wrong password, so the message does not tell which of
// the two was wrong.
const QString kWrongText = QStringLiteral("用户名/口令输入错误！");
const QString kWrongCaption = QStringLiteral("用户名/口令错误");

// Gives the file type without its dot for comparisons that ignore case: "D:\Data\Main.dcn" gives
// "DCN". A path shorter than three characters comes back whole, and an empty one stays empty, so
// neither matches a type.
QString lastThreeUpper(const QString& path)
{
    return path.right(3).toUpper();
}

// The parent owns the new control, so nothing here is deleted by hand. The object name matters
// beyond lookup: applyPictureLayout builds the Info.ini keys from it and skips children without
// one.
template <class T>
T* control(QWidget* parent, const char* name)
{
    T* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The data set the login reads the library's users with.
TADOQuery& usersQuery()
{
    // Only a ".Qel" library reached through another provider reads them on
    // the node connection; every other library on its own connection.
    if (lastThreeUpper(SystemInfo.LibPath) == QLatin1String("QEL") &&
        !SystemInfo.ConnectionString.toUpper().contains(QLatin1String("JET")) &&
        DataMdl->ADOQueryOut->Connection() && DataMdl->ADOQueryOut->Connection()->Connected())
        return *DataMdl->ADOQueryOut;
    // This is also the answer when ADOQueryOut has no open connection, whatever the library's
    // type.
    return *DataMdl->ADOQueryTemp;
}

} // namespace

TFormLogin::TFormLogin(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormLogin"));
    setWindowTitle(QStringLiteral("登录窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    ImageBackGround = control<QLabel>(this, "ImageBackGround");
    ImageUser = control<QLabel>(this, "ImageUser");
    ImageKey = control<QLabel>(this, "ImageKey");
    ImageUser->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(24, 24));
    ImageKey->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(24, 24));
    LabelUser = control<QLabel>(this, "LabelUser");
    LabelUser->setText(QStringLiteral("用户:"));
    LabelPass = control<QLabel>(this, "LabelPass");
    LabelPass->setText(QStringLiteral("口令："));
    LabelLoginInfo = control<QLabel>(this, "LabelLoginInfo");
    LabelLoginInfo->setWordWrap(true);
    ComboBoxUsers = control<QComboBox>(this, "ComboBoxUsers");
    ComboBoxUsers->setEditable(true);
    // An editable combo box gets a completer of its own, which would fill in a stored user name
    // while somebody types. Removing it has to be repeated whenever the box becomes editable
    // again, as FormShow does.
    ComboBoxUsers->setCompleter(nullptr);
    // Without this, Enter in the field could add the typed text to the list of users.
    ComboBoxUsers->setInsertPolicy(QComboBox::NoInsert);
    EditOldPass = control<QLineEdit>(this, "EditOldPass");
    EditOldPass->setEchoMode(QLineEdit::Password);
    EditOldPass->setToolTip(QStringLiteral("请输入当前口令"));
    ButtonEnter = control<QPushButton>(this, "ButtonEnter");
    ButtonEnter->setText(QStringLiteral("进入"));
    ButtonEnter->setDefault(true);
    ButtonExit = control<QPushButton>(this, "ButtonExit");
    ButtonExit->setText(QStringLiteral("退出 "));
    // With auto-default off, Enter goes to the default button ButtonEnter even while this button
    // has the focus, so the program is not ended by a stray Enter.
    ButtonExit->setAutoDefault(false);
    CheckBoxUseClient = control<QCheckBox>(this, "CheckBoxUseClient");
    CheckBoxUseClient->setText(QStringLiteral("使用本地缓存"));
    CheckBoxUseClient->setToolTip(QStringLiteral("使用本地缓存可以降低对网络带宽的要求，提高使用效率。"));
    LabelUpdateClient = control<QLabel>(this, "LabelUpdateClient");
    LabelUpdateClient->setText(QStringLiteral("更新缓存"));
    LabelUpdateClient->hide();
    ProgressBar = control<QProgressBar>(this, "ProgressBar");
    ProgressBar->hide();
    ListBoxTableInside = control<QListWidget>(this, "ListBoxTableInside");
    ListBoxTableInside->hide();
    // Without a data module there is no connection to attach, and TableDoc stays null.
    if (DataMdl) {
        TableDoc = new TADOTable(this);
        TableDoc->setObjectName(QStringLiteral("TableDoc"));
        TableDoc->setConnection(DataMdl->ADOConnection);
        TableDoc->CursorLocation = clUseServer;
        TableDoc->setLockType(ltPessimistic);
    }

    connect(ButtonEnter, &QPushButton::clicked, this, [this] { GuardedCall([&] { ButtonEnterClick(); }); });
    connect(ButtonExit, &QPushButton::clicked, this, [this] { GuardedCall([&] { ButtonExitClick(); }); });
    connect(CheckBoxUseClient, &QCheckBox::clicked, this, [this] { GuardedCall([&] { CheckBoxUseClientClick(); }); });
    // Enter in the two fields is handled here and consumed, so the dialog's
    // default button does not try the login a second time (or from the name).
    EditOldPass->installEventFilter(this);
    watchUserNameKeys();

    // The default positions must be in place first: applyPictureLayout later takes them as the
    // starting values for controls that Info.ini does not place.
    placeDefaultLayout();
    FormCreate();
}

// Watches both the box and its inner line edit, since either may receive the key. Installing the
// same filter again does not make it run twice, so FormShow can call this after each change of
// style.
void TFormLogin::watchUserNameKeys()
{
    ComboBoxUsers->installEventFilter(this);
    if (ComboBoxUsers->lineEdit())
        ComboBoxUsers->lineEdit()->installEventFilter(this);
}

bool TFormLogin::eventFilter(QObject* watched, QEvent* event)
{
    // The type test comes first because the cast to QKeyEvent is valid only for key events. Enter
    // in the password field tries the login, and Enter in the name field moves on to the password.
    // Returning true stops the event there, while other keys pass through unchanged.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EditOldPass) {
                GuardedCall([&] { EditOldPassKeyEnter(); });
                return true;
            }
            if (watched == ComboBoxUsers || (ComboBoxUsers->lineEdit() && watched == ComboBoxUsers->lineEdit())) {
                GuardedCall([&] { ComboBoxUsersKeyEnter(); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

TFormLogin::~TFormLogin()
{
    // The global is cleared only when it points to this window, so destroying another instance
    // leaves it alone.
    if (FormLogin == this)
        FormLogin = nullptr;
}

// The layout for a login without a picture, in a fixed window of 320 by 224. With a picture these
// positions still count, as the defaults that applyPictureLayout adjusts and writes to Info.ini.
void TFormLogin::placeDefaultLayout()
{
    LabelLoginInfo->setGeometry(16, 12, 288, 40);
    ImageUser->setGeometry(16, 62, 24, 24);
    LabelUser->setGeometry(46, 64, 50, 22);
    ComboBoxUsers->setGeometry(100, 62, 200, 24);
    ImageKey->setGeometry(16, 96, 24, 24);
    LabelPass->setGeometry(46, 98, 50, 22);
    EditOldPass->setGeometry(100, 96, 200, 24);
    CheckBoxUseClient->setGeometry(100, 128, 200, 22);
    LabelUpdateClient->setGeometry(16, 156, 80, 20);
    ProgressBar->setGeometry(100, 156, 200, 18);
    ButtonEnter->setGeometry(130, 184, 80, 28);
    ButtonExit->setGeometry(220, 184, 80, 28);
    setFixedSize(320, 224);
}

// Only finds and loads the picture. A non-empty picture_ is the sign by which FormShow later
// switches to the picture layout, so it is emptied first.
void TFormLogin::FormCreate()
{
    // The pictures are looked for in the executable's folder (the program's
    // working folder); the ".Jpeg" one wins when both exist.
    const QDir folder(ExecutableFolder().isEmpty() ? QDir::currentPath() : ExecutableFolder());
    picture_.clear();
    for (const char* name : {"Login.Jpeg", "Login.Jpg"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        if (QFile::exists(path)) {
            picture_ = path;
            break;
        }
    }
    if (picture_.isEmpty()) {
        ImageBackGround->hide();
        return;
    }
    const QPixmap pixmap(picture_);
    ImageBackGround->setPixmap(pixmap);
    ImageBackGround->setGeometry(0, 0, pixmap.width(), pixmap.height());
    // The picture is a sibling of the other controls, so it has to go to the bottom of the stack
    // or it would cover them.
    ImageBackGround->lower();
    ImageBackGround->show();
}

// Sizes the window to the picture and places the controls by section "LoginForm" of Info.ini,
// writing back the values that are not there yet. Changing window flags hides a window that is
// already visible, so this belongs before the modal display, where FormShow calls it.
void TFormLogin::applyPictureLayout()
{
    const QPixmap* pixmap = nullptr;
    // The copy has to live as long as the pointer above refers to it. A picture file that could
    // not be decoded gives a null pixmap, and the window then keeps its default size.
    const QPixmap pm = ImageBackGround->pixmap();
    if (!pm.isNull())
        pixmap = &pm;
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    if (pixmap)
        setFixedSize(pixmap->width(), pixmap->height());
    TIniFile ini(QDir(ExecutableFolder()).filePath(QStringLiteral("Info.ini")));
    const QString section = QStringLiteral("LoginForm");
    QList<QWidget*> controls;
    // The controls are collected before any of them is moved. The background is left out because
    // it must stay at 0,0, and unnamed children have no key to be stored under.
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == ImageBackGround || w->objectName().isEmpty())
            continue;
        controls << w;
    }
    for (QWidget* w : controls) {
        const QString name = w->objectName();
        // Zero stands for "not set". On the first run ButtonEnter has no entry, so its default 130
        // is written as ButtonEnter_Left; if the entry is later changed to 200, the button moves
        // there. A stored 0 counts as missing and is overwritten with the current position.
        int left = ini.ReadInteger(section, name + QStringLiteral("_Left"), 0);
        if (left != 0)
            w->move(left, w->y());
        else
            ini.WriteInteger(section, name + QStringLiteral("_Left"), w->x());
        int top = ini.ReadInteger(section, name + QStringLiteral("_Top"), 0);
        if (top != 0)
            w->move(w->x(), top);
        else
            ini.WriteInteger(section, name + QStringLiteral("_Top"), w->y());
        if (!ini.ReadBool(section, name + QStringLiteral("_Show"), true))
            w->setVisible(false);
        // isHidden is asked rather than isVisible, because before the window is shown no child
        // counts as visible and every entry would become false. The cache label, the progress bar
        // and the table list were hidden by the constructor, so they are recorded as not shown; a
        // true entry does not reveal them.
        ini.WriteBool(section, name + QStringLiteral("_Show"), !w->isHidden());
    }
    // Finds how far the controls reach past the right and bottom edges. QRect::right() is left
    // plus width minus 1, hence the + 1. On a picture 280 wide, LabelLoginInfo (left 16, width
    // 288) gives 303 + 1 - 280 = 24 and ButtonExit (220, 80) gives 20, so h is 24.
    int h = 0;
    int v = 0;
    for (QWidget* w : controls) {
        if (w == ListBoxTableInside)
            continue;
        h = qMax(h, w->geometry().right() + 1 - width());
        v = qMax(v, w->geometry().bottom() + 1 - height());
    }
    // All measured controls move by the same amount, which keeps their arrangement to each other.
    // Without an overflow both values are 0 and nothing moves.
    if (h + v > 0)
        for (QWidget* w : controls)
            if (w != ListBoxTableInside)
                w->move(w->x() - h, w->y() - v);
}

// Prepares the window before it is displayed: layout, user names, the options from [SysOptions]
// and the cache check box. An error from a query leaves this method, and ShowFormLogin then
// deletes the window.
void TFormLogin::FormShow()
{
    if (!picture_.isEmpty())
        applyPictureLayout();
    TADOQuery& q = usersQuery();
    ComboBoxUsers->clear();
    QStringList names;
    q.Close();
    q.SQL.setText(QStringLiteral("Select [UserName] from [Users]"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        names << q.Fields[0]->AsString();
    // The same data set is used for the next statement, so it is closed before its SQL changes.
    q.Close();
    ComboBoxUsers->addItems(names);
    q.SQL.setText(QStringLiteral("Select [LoginInfo],[ShowUsersList] from [SysOptions]"));
    q.Open();
    if (!q.IsEmpty()) {
        TField* info = q.FieldByName(QStringLiteral("LoginInfo"));
        if (!info->IsNull())
            LabelLoginInfo->setText(info->AsString());
        TField* show = q.FieldByName(QStringLiteral("ShowUsersList"));
        // A null value keeps the constructor's style, an editable box that still offers the names.
        if (!show->IsNull()) {
            if (show->AsBoolean()) {
                // A drop-down list of the names.
                ComboBoxUsers->setEditable(false);
            } else {
                // The names are removed again when the library does not want them listed, and the
                // user has to type one. The completer goes as well, since switching to editable
                // can bring a new one.
                ComboBoxUsers->setEditable(true);
                ComboBoxUsers->setCompleter(nullptr);
                ComboBoxUsers->clear();
                ComboBoxUsers->setEditText(QString());
            }
            // A changed style may have made a new line edit.
            watchUserNameKeys();
        }
    }
    q.Close();
    // The check box takes its state from the connection file. setChecked does not emit clicked, so
    // CheckBoxUseClientClick does not write the value straight back.
    if (!SystemInfo.DcnFile.isEmpty())
        CheckBoxUseClient->setChecked(ReadConnectionFile(SystemInfo.DcnFile).useClient);
    FormActivate();
}

void TFormLogin::FormActivate()
{
    // Only a library opened through a connection file can use a local cache. This runs after the
    // picture layout and again on every show, so it overrides the _Show entry of this check box.
    CheckBoxUseClient->setVisible(lastThreeUpper(SystemInfo.LibPath) == QLatin1String("DCN"));
    // Keyboard layouts are left to the desktop's input method.
    raise();
    activateWindow();
}

void TFormLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the desktop, not on the main window.
    if (QScreen* desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
    // Run again here because raising and activating have an effect only once the window is on the
    // screen.
    FormActivate();
}

// The single condition for closing, shared by closeEvent and reject. It turns true only at the end
// of a complete login.
bool TFormLogin::FormCloseQuery()
{
    return loggedIn_;
}

void TFormLogin::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TFormLogin::reject()
{
    // Escape and the window manager cannot close the window before a login.
    if (FormCloseQuery())
        QDialog::reject();
}

void TFormLogin::ComboBoxUsersKeyEnter()
{
    EditOldPass->setFocus();
}

void TFormLogin::EditOldPassKeyEnter()
{
    ButtonEnterClick();
}

// Tries one login with the typed name and password. A wrong name or password gives a message and
// false, with the window still open; a failing database call or cache switch leaves as an
// exception, which GuardedCall reports when a button or key started it.
bool TFormLogin::ButtonEnterClick()
{
    LoginThrottle& throttle = ProgramLoginThrottle();
    // The delay is waited out before the fields are read and the database is asked, so it applies
    // to right and wrong input alike.
    LoginWait(throttle.delayBeforeNextTry());

    const QString typedName = ComboBoxUsers->currentText();
    const QString typedPassword = EditOldPass->text();
    TADOQuery& q = *DataMdl->ADOQueryTemp;
    q.Close();
    q.SQL.setText(QStringLiteral("SELECT [UserName],[PassWord],[Option],[OptionCanEdit],[AutoExchange],"
                                 "[AutoExchangeClient] FROM [Users] WHERE [UserName]=:UserName"));
    // The name is bound as a parameter, so quotes in it are part of the value and cannot change
    // the statement.
    q.Parameters.ParamByName(QStringLiteral("UserName"))->setValue(typedName);
    q.Open();
    if (q.IsEmpty()) {
        // The library's own comparison of names ignores letter case; a
        // single match without regard to case counts as that user.
        q.Close();
        q.SQL.setText(QStringLiteral("SELECT [UserName],[PassWord],[Option],[OptionCanEdit],[AutoExchange],"
                                     "[AutoExchangeClient] FROM [Users] WHERE UPPER([UserName])=UPPER(:UserName)"));
        q.Parameters.ParamByName(QStringLiteral("UserName"))->setValue(typedName);
        q.Open();
        // With "Admin" and "ADMIN" both stored, typing "admin" can find two rows here; the login
        // is then refused rather than choosing one of them.
        if (q.RecordCount() != 1) {
            q.Close();
            throttle.recordFailure();
            MessageBox(kWrongText, kWrongCaption, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    // From here on the spelling in the library counts, not the typed one: "admin" may have matched
    // "Admin", and both the password update and the session need the stored name.
    const QString storedName = q.FieldByName(QStringLiteral("UserName"))->AsString();
    const TField* pass = q.FieldByName(QStringLiteral("PassWord"));
    // A null password field is passed on as an empty QVariant, which leaves the decision about
    // users without a password to CheckPassword.
    const PasswordCheck check = CheckPassword(pass->IsNull() ? QVariant() : pass->AsVariant(), typedPassword);
    if (check == PasswordCheck::Wrong) {
        q.Close();
        throttle.recordFailure();
        MessageBox(kWrongText, kWrongCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    // The fields have to be copied out before Close, since the row is gone afterwards.
    const bool option = q.FieldByName(QStringLiteral("Option"))->AsBoolean();
    const bool optionCanEdit = q.FieldByName(QStringLiteral("OptionCanEdit"))->AsBoolean();
    const bool autoExchange = q.FieldByName(QStringLiteral("AutoExchange"))->AsBoolean();
    const bool autoExchangeClient = q.FieldByName(QStringLiteral("AutoExchangeClient"))->AsBoolean();
    q.Close();
    // The older stored form is replaced by the hash, unless the library can
    // only be read.
    if (check == PasswordCheck::AcceptedOld && !DataMdl->ADOConnection->ReadOnly())
        DataMdl->ADOConnection->Execute(QStringLiteral("UPDATE [Users] SET [PassWord]=:P WHERE [UserName]=:U"),
                                        {{QStringLiteral("P"), HashPassword(typedPassword)},
                                         {QStringLiteral("U"), storedName}});
    // Counted as a success as soon as the password is right, even if opening the cache or the
    // powers fails below.
    throttle.recordSuccess();
    EditOldPass->clear();

    // Must be set before the powers are opened, because OpenUserPowerOfCurrentUser selects and
    // loads by this name.
    SystemInfo.UserName = NormalizedUserName(storedName);
    SystemInfo.UserOption = option;
    SystemInfo.UserOptionCanEdit = optionCanEdit;
    SystemInfo.UserAutoExchange = autoExchange;
    SystemInfo.UserAutoExchangeClient = autoExchangeClient;

    try {
        // The switch to the cache comes first: it decides which connection ADODataSetUserPower
        // uses, and the powers are read through that data set next.
        if (lastThreeUpper(SystemInfo.LibPath) == QLatin1String("DCN"))
            UseClientCheck();
        OpenUserPowerOfCurrentUser();
    } catch (...) {
        // Nobody is logged in until the powers are read.
        SystemInfo.UserName.clear();
        CurrentUserNodePowers().clear();
        throw;
    }

    // Has to precede done: closeEvent and reject refuse while this is false.
    loggedIn_ = true;
    done(QDialog::Accepted);
    return true;
}

void TFormLogin::ButtonExitClick()
{
    // A replacement may return. The window then simply stays open, since loggedIn_ is still false.
    if (gExitProgram) {
        gExitProgram();
        return;
    }
    // exit(0) only asks the event loop to stop, which would first have to regain control from the
    // modal window; std::exit ends the process at once.
    QCoreApplication::exit(0);
    std::exit(0);
}

// Stores the choice at the click, not at the login, so it is kept even if the user then leaves the
// program. FormShow reads it back the next time.
void TFormLogin::CheckBoxUseClientClick()
{
    if (SystemInfo.DcnFile.isEmpty())
        return;
    TIniFile ini(SystemInfo.DcnFile);
    ini.WriteBool(QStringLiteral("Connection"), QStringLiteral("UseClient"), CheckBoxUseClient->isChecked());
}

// Moves the main connection from the server to the local cache file when the box is checked.
// Whatever has to stay on the server gets the server's connection string directly, and a failure
// puts the connections back before the error goes on to ButtonEnterClick.
void TFormLogin::UseClientCheck()
{
    TDataMdl& dm = *DataMdl;
    // Done even without a cache: these three may still carry a connection string of their own, and
    // here they return to the shared connection.
    for (TCustomADODataSet* ds : std::initializer_list<TCustomADODataSet*>{dm.ADOQueryAutoExe, dm.ADOQueryLog,
                                                                           dm.ADODataSetUserPower})
        ds->setConnection(dm.ADOConnection);
    // Remembered before anything changes, because both the data sets kept on the server and the
    // way back after an error need it.
    const QString server = dm.ADOConnection->ConnectionString();
    if (MainFormFrame()) {
        MainFormFrame()->MenuUser->setVisible(true);
        MainFormFrame()->MenuFieldOptionTree->setVisible(true);
    }
    if (!CheckBoxUseClient->isChecked())
        return;
    const QString cache = ClientCacheFileOf(SystemInfo.DcnFile.isEmpty() ? SystemInfo.LibPath : SystemInfo.DcnFile);
    dm.ADOConnectionOther->Close();
    // A current cache is used as it is. A new one is filled through ADOConnection, so this must
    // happen while that connection still points to the server.
    if (!ClientCacheIsCurrent(*dm.ADOConnection, cache))
        CreateClt(cache);
    dm.ADOConnectionOther->Close();
    const std::initializer_list<TDataSet*> systemSets{dm.TableTemplate, dm.TableInputType, dm.TableQRep,
                                                      dm.TableDecision, dm.TableSQLRecCV};
    const QString keptLibraryString = SystemInfo.ConnectionString;
    try {
        // The connection is closed before its string changes and opened again on the cache file.
        // Data sets attached to ADOConnection read from the cache from here on.
        dm.ADOConnection->Close();
        dm.ADOConnection->setConnectionString(DefaultJetConnectionString(cache));
        dm.ADOConnection->Open();
        // Auto tasks, the log and the user's powers stay on the server.
        const QString serverString = SystemInfo.ConnectionString.isEmpty() ? server : SystemInfo.ConnectionString;
        for (TCustomADODataSet* ds : std::initializer_list<TCustomADODataSet*>{dm.ADOQueryAutoExe, dm.ADOQueryLog,
                                                                               dm.ADODataSetUserPower})
            ds->setConnectionString(serverString);
        // Keeps the server reachable through SystemInfo after ADOConnection has lost its string.
        // On failure the earlier value, kept above, is restored.
        if (SystemInfo.ConnectionString.isEmpty())
            SystemInfo.ConnectionString = server;
        dm.TableTemplate->setTableName(QStringLiteral("Template"));
        // The system tables can be opened only now, with the connection already on the cache.
        // ChangeNodeDataSource then requeries TableTemplate, because its rows were read before the
        // data source changed.
        for (TDataSet* ds : systemSets)
            ds->Open();
        // The cache stores the marker of the library's own connection, never
        // the server's credentials.
        const QString marker = QString::fromLatin1(LibraryConnectionMarker);
        ChangeNodeDataSource(marker);
        ChangeSQLTreeDataSource(marker);
    } catch (...) {
        // Back on the server, so that another try starts as this one did.
        for (TDataSet* ds : systemSets)
            ds->Close();
        dm.ADOConnection->Close();
        dm.ADOConnection->setConnectionString(server);
        for (TCustomADODataSet* ds : std::initializer_list<TCustomADODataSet*>{dm.ADOQueryAutoExe, dm.ADOQueryLog,
                                                                               dm.ADODataSetUserPower})
            ds->setConnection(dm.ADOConnection);
        SystemInfo.ConnectionString = keptLibraryString;
        try {
            dm.ADOConnection->Open();
        } catch (...) {
            // The first error is the one reported.
        }
        // Passes the first error on; ButtonEnterClick then clears the user name and powers, and
        // the window stays open.
        throw;
    }
    // Set only after everything succeeded, so the error path has no need to restore them. LibPath
    // now names the cache file instead of the connection file.
    SystemInfo.NoDesign = true;
    SystemInfo.LibPath = cache;
    if (MainFormFrame()) {
        MainFormFrame()->MenuUser->setVisible(false);
        MainFormFrame()->MenuFieldOptionTree->setVisible(false);
    }
}

// Writes the cache file from the tables of the current connection and shows the progress. The
// caller must not have moved ADOConnection to the cache yet.
void TFormLogin::CreateClt(const QString& FileName)
{
    LabelUpdateClient->show();
    ProgressBar->show();
    // Paints at once instead of waiting for the event loop, so the label and the bar appear before
    // the copying begins.
    repaint();
    ListBoxTableInside->clear();
    ListBoxTableInside->addItems(FilterClientCacheTables(DataMdl->ADOConnection->TableNames()));
    CreateClientCacheFile(*DataMdl->ADOConnection, FileName, [this](int position, int maximum) {
        // The maximum goes first because QProgressBar ignores a value outside its range: with the
        // initial maximum of 100, position 120 of 150 would not be shown.
        ProgressBar->setMaximum(maximum);
        ProgressBar->setValue(position);
    });
}

// Works on whatever ADOConnection points to, so UseClientCheck calls it only after that connection
// has been opened on the cache.
void TFormLogin::ChangeNodeDataSource(const QString& ConnectionString)
{
    ChangeCacheNodeDataSource(*DataMdl->ADOConnection, ConnectionString);
    if (DataMdl->TableTemplate->Active())
        DataMdl->TableTemplate->Requery();
}

void TFormLogin::ChangeSQLTreeDataSource(const QString& ConnectionString)
{
    ChangeCacheSQLTreeDataSource(*DataMdl->ADOConnection, ConnectionString);
}

bool ShowFormLogin(QWidget* owner)
{
    if (!FormLogin)
        FormLogin = new TFormLogin(owner);
    TFormLogin* window = FormLogin;
    bool loggedIn = false;
    // The window is deleted on both paths, and its destructor clears FormLogin. The result is
    // copied before the delete, as it lives in the window.
    try {
        window->FormShow();
        Dialogs().showModal(*window);
        loggedIn = window->LoggedIn();
    } catch (...) {
        delete window;
        throw;
    }
    delete window;
    return loggedIn;
}

void SetLoginExitProgram(std::function<void()> exitProgram)
{
    gExitProgram = std::move(exitProgram);
}

// Called at login once SystemInfo.UserName is set. The data set is closed before its command and
// parameter change, and is made writable only for the reopening. It stays open and read-only
// afterwards, and its rows are handed to CurrentUserNodePowers. A user without rows gives an empty
// set.
void OpenUserPowerOfCurrentUser()
{
    TADODataSet* ds = DataMdl->ADODataSetUserPower;
    ds->Close();
    ds->ReadOnly = false;
    ds->setCommandText(QStringLiteral("SELECT * FROM [UserPower] WHERE [UserName]=:UserName"));
    ds->Parameters.ParamByName(QStringLiteral("UserName"))->setValue(SystemInfo.UserName);
    ds->Open();
    // The user's powers are changed only in the users-and-rights window.
    ds->ReadOnly = true;
    CurrentUserNodePowers().load(*ds, SystemInfo.UserName);
}
