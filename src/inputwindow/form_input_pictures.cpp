// The input window's picture boxes (the picture menu, the picture window) and
// OLE containers (loading the stored object, opening or inserting one, storing
// it back).
#include "inputwindow/form_input.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "inputwindow/form_pic_get.h"
#include "inputwindow/picture_commands.h"
#include "inputwindow/picture_files.h"
#include "platform/components/data_views.h"
#include "platform/components/ole_container.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QAction>
#include <QMenu>

namespace {

bool is(const TControl* c, const char* cls)
{
    return c && c->ClassName().compare(QLatin1String(cls), Qt::CaseInsensitive) == 0;
}

// An inserted record counts as being edited, so callers do not call Edit() on it again; null gives
// false.
bool editing(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

}  // namespace

// ---------------------------------------------------------------- picture boxes

bool IsPictureBox(const TControl* c)
{
    return is(c, "TDBImage") || is(c, "TDBImageEx");
}

// Separates the multi-format box from the plain one; whatever passes here passes IsPictureBox too.
bool IsPictureBoxEx(const TControl* c)
{
    return is(c, "TDBImageEx");
}

// Null when the control has no view or one of another type, so callers test the result before use.
TDBImageExView* PictureBoxView(const TFormInput& window, const TControl* c)
{
    return dynamic_cast<TDBImageExView*>(window.ViewOf(c));
}

// Read-only by its own property or by the lock type of its data set. A box without a data set
// counts as writable here; EditPictureBox is what refuses it.
bool PictureBoxReadOnly(const TControl* c)
{
    if (GetPropValue(c, QStringLiteral("ReadOnly")).toBool())
        return true;
    TDataSource* s = DesignControlDataSource(c);
    return s && s->DataSet() && s->DataSet()->LockType() == ltReadOnly;
}

TField* PictureBoxField(const TControl* c)
{
    TDataSource* s = DesignControlDataSource(c);
    if (!s || !s->DataSet() || !s->DataSet()->Active())
        return nullptr;
    return s->DataSet()->FindField(DesignControlDataField(c));
}

// Throws instead of returning a result, so code after the call can rely on an open data set. A
// record already in edit or insert state is left as it is.
void EditPictureBox(const TControl* c)
{
    TDataSource* s = DesignControlDataSource(c);
    TDataSet* ds = s ? s->DataSet() : nullptr;
    if (!ds || !ds->Active())
        throw EDatabaseError(QStringLiteral("图像控件没有连接到打开的数据集。"));
    if (!editing(ds))
        ds->Edit();
}

// The view is checked before the data set enters edit state, so a box without one leaves the
// record untouched. An empty class name with empty bytes clears the picture.
void StorePictureBox(const TFormInput& window, const TControl* c, const QString& className, const QByteArray& fileBytes)
{
    TDBImageExView* view = PictureBoxView(window, c);
    if (!view)
        throw EDatabaseError(QStringLiteral("图像控件没有连接到打开的数据集。"));
    EditPictureBox(c);
    if (!view->AssignPicture(className, fileBytes))
        throw EDatabaseError(QStringLiteral("当前记录不能修改，图像没有保存。"));
}

// An empty result means the dialog was cancelled; callers stop on it without a message.
QString AskPictureFile(bool save)
{
    FileDialogRequest r;
    r.filter = PictureFileFilter();
    if (!(save ? Dialogs().saveFile(r) : Dialogs().openFile(r)))
        return {};
    return r.fileName;
}

void SayNoPictureToSave()
{
    MessageBox(QStringLiteral("没有图像，无法保存！"), QStringLiteral("保存图像到文件"), MB_OK);
}

void TFormInput::PopupMenuPicPopup()
{
    TControl* c = PopupComponent;
    if (!IsPictureBox(c))
        return;
    const bool writable = !PictureBoxReadOnly(c);
    ImPortPic->setEnabled(writable);
    ClearPic->setEnabled(writable);
}

// The multi-format box gets the file's bytes written straight to its field, while the plain box
// goes through its view and takes a bitmap only.
void TFormInput::DBImageLoad(TControl* Control)
{
    if (!IsPictureBox(Control))
        return;
    const QString path = AskPictureFile(false);
    if (path.isEmpty())
        return;
    const QByteArray bytes = ReadPictureFile(path);
    if (IsPictureBoxEx(Control)) {
        // The file as it is: the box knows the picture by its content.
        TField* f = PictureBoxField(Control);
        // Tested before EditPictureBox, so a missing field raises the error without putting the
        // record into edit state.
        if (!f)
            throw EDatabaseError(QStringLiteral("图像控件没有连接到打开的数据集。"));
        const QByteArray plain = bytes;
        EditPictureBox(Control);
        if (TDBImageExView* view = PictureBoxView(*this, Control))
            view->DataLink()->Reset();  // a picture pending in the box gives way to the file
        f->setAsBytes(plain);
        return;
    }
    // A null result marks a file the plain box cannot take: the record still enters edit state,
    // but its picture stays.
    const QByteArray bitmap = PlainBoxFileOf(bytes, PictureFileExtension(path));
    if (bitmap.isNull())
        EditPictureBox(Control);  // other kinds load nothing
    else
        StorePictureBox(*this, Control, QStringLiteral("TBitmap"), bitmap);
}

void TFormInput::DBImageSaveAs(TControl* Control)
{
    TDBImageExView* view = IsPictureBox(Control) ? PictureBoxView(*this, Control) : nullptr;
    if (!view)
        return;
    // Has to come before Picture() is used, so that the empty test and the written file work on
    // the loaded picture.
    view->LoadPicture();
    const TPicture* picture = view->Picture();
    if (IsPictureBoxEx(Control) && picture->IsEmpty()) {
        SayNoPictureToSave();
        return;
    }
    const QString path = AskPictureFile(true);
    if (path.isEmpty())
        return;
    // The plain box writes a bitmap whatever the name; the multi-format box
    // writes its picture in the picture's own format.
    WritePictureFile(path, IsPictureBoxEx(Control) ? picture->FileBytes() : BitmapFileOfPicture(picture));
}

void TFormInput::ImPortPicClick()
{
    DBImageLoad(PopupComponent);
}

void TFormInput::ExPortPicClick()
{
    DBImageSaveAs(PopupComponent);
}

void TFormInput::ClearPicClick()
{
    if (IsPictureBox(PopupComponent))
        StorePictureBox(*this, PopupComponent, QString(), QByteArray());
}

// Runs the picture window modally. It is created on first use and reused, so viewOnly is handed
// over on every showing.
void TFormInput::showPictureWindow(bool viewOnly)
{
    if (!FormPicGet)
        FormPicGet = new TFormPicGet(this);
    // Other code runs during the modal loop and may free the window; the QPointer is then null and
    // close() is skipped.
    QPointer<TFormPicGet> window = FormPicGet;
    window->FormShow(viewOnly);
    Dialogs().showModal(*window);
    if (window)
        window->close();
}

void TFormInput::PopMenuItemImageOptionClick()
{
    showPictureWindow(false);
}

void TFormInput::DBImageDblClick(TControl* Sender)
{
    // Sets the same member the picture menu's commands work on, so the double-clicked box becomes
    // their target as well.
    PopupComponent = Sender;
    showPictureWindow(false);
}

void TFormInput::DBImageExDblClick(TControl* Sender)
{
    PopupComponent = Sender;
    showPictureWindow(false);
}

void TFormInput::DBEditImageDblClick(TControl* Sender)
{
    PopupComponent = Sender;
    // The one double-click handler here that opens the picture window with viewOnly set.
    showPictureWindow(true);
}

// ---------------------------------------------------------------- OLE containers

namespace {

TOleContainerView* oleView(const TFormInput& window, TControl* container)
{
    return dynamic_cast<TOleContainerView*>(window.ViewOf(container));
}

}  // namespace

// Replaces the container's object with the one stored in Field of the current record, and installs
// the handler that stores later changes.
void TFormInput::OleContainerRead(TControl* Container, const QString& Field)
{
    TOleContainerView* view = oleView(*this, Container);
    if (!view)
        return;
    // The handler lives in the view and may be called after the container is gone; the guard then
    // turns it into a no-op.
    QPointer<TControl> guard(Container);
    // A copy that comes back changed from its handler is stored as on leaving.
    view->OnDeactivate = [this, guard] {
        if (guard)
            GuardedCall([&] { OleContainerDeactivate(guard); });
    };
    // Comes before all the tests, so an empty name, an unknown field or a null value leaves the
    // container empty instead of showing the previous record's object.
    view->DestroyObject();
    if (Field.isEmpty())
        return;
    TDataSource* source = HintToDataSource(Container->Hint());
    TField* f = source && source->DataSet() ? source->DataSet()->FindField(Field) : nullptr;
    if (f && !f->IsNull())
        view->LoadFromStream(f->AsBytes());
}

// Activates the stored object, or offers to insert one when the container is empty, then puts the
// record into edit state if its field can be changed.
void TFormInput::OleContainerMouseDown(TControl* Sender)
{
    TOleContainerView* view = oleView(*this, Sender);
    if (!view)
        return;
    view->setFocus(Qt::MouseFocusReason);
    if (view->HasObject()) {
        view->DoVerb();
    } else if (view->InsertObjectDialog()) {
        // A newly inserted object is stored at once instead of waiting for the container to be
        // left.
        OleContainerDeactivate(Sender);
    }
    TDataSource* source = HintToDataSource(Sender->Hint());
    TDataSet* ds = source ? source->DataSet() : nullptr;
    // Reached after a cancelled insert dialog too. After a successful store the record is already
    // being edited, and the last test avoids a second Edit().
    if (ds && ds->Active() && ds->FindField(HintToFieldName(Sender->Hint())) && ds->CanModify() && !editing(ds))
        ds->Edit();
}

// Writes a changed object back to the field named in the container's hint. Each early return
// leaves the modified mark set, so the next call tries again.
void TFormInput::OleContainerDeactivate(TControl* Sender)
{
    TOleContainerView* view = oleView(*this, Sender);
    if (!view || !view->Modified())
        return;
    // The master's lock is decisive even when the hint names another data set.
    if (!DataMdl || (DataMdl->Tabledoc && DataMdl->Tabledoc->LockType() == ltReadOnly))
        return;
    TDataSource* source = HintToDataSource(Sender->Hint());
    TDataSet* ds = source ? source->DataSet() : nullptr;
    TField* f = ds && ds->Active() ? ds->FindField(HintToFieldName(Sender->Hint())) : nullptr;
    if (!f || f->ReadOnly)
        return;
    if (!editing(ds))
        ds->Edit();
    // A container whose object was removed stores null, which OleContainerRead later shows as
    // empty.
    if (view->HasObject())
        f->setAsBytes(view->SaveToStream());
    else
        f->Clear();
    // Last on purpose: if Edit() or the write throws, the object still counts as modified.
    view->SetModified(false);
}
