/*
 * Runs a dialog that holds one picture, taken from the input window's pop-up component, a file or
 * a scanner, and writes it back to the component or out to a file. Picture is what the label
 * shows, while PicGetFileName remembers a loaded file; when that name is set, saving to the
 * component works from the file's bytes and not from Picture. Each source of a new picture
 * therefore has to set or clear the name along with the picture. The scan manager is started with
 * the dialog and sees the application's events until the dialog is destroyed.
 */
#include "inputwindow/form_pic_get.h"

#include "platform/exception_path.h"
#include "core/frame_access.h"
#include "inputdesign/design_blob.h"
#include "inputwindow/form_input.h"
#include "inputwindow/picture_commands.h"
#include "inputwindow/picture_files.h"
#include "platform/components/data_views.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/scan/scan_source.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The constructor does not set this pointer. FormClose and the destructor clear it, and only when
// it still points at the window that is going away.
TFormPicGet* FormPicGet = nullptr;

TFormPicGet::TFormPicGet(TFormInput* owner) : QDialog(owner), input_(owner)
{
    setObjectName(QStringLiteral("FormPicGet"));
    setWindowTitle(QStringLiteral("图片处理"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    lay->addWidget(ToolBar);
    // Makes one tool button and routes its click through GuardedCall to the given member function,
    // so the handlers share one path for exceptions.
    auto button = [this](const char* name, const char* hint, QStyle::StandardPixmap icon, void (TFormPicGet::*run)()) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(style()->standardIcon(icon));
        ToolBar->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, run] { GuardedCall([&] { (this->*run)(); }); });
        return b;
    };
    ToolButtonLoad = button("ToolButtonLoad", "读入图像文件", QStyle::SP_DialogOpenButton, &TFormPicGet::ToolButtonLoadClick);
    ToolButtonSaveAs =
        button("ToolButtonSaveAs", "导出图像为文件", QStyle::SP_DriveFDIcon, &TFormPicGet::ToolButtonSaveAsClick);
    ToolButtonSelect =
        button("ToolButtonSelect", "选择获取图像的设备", QStyle::SP_ComputerIcon, &TFormPicGet::ToolButtonSelectClick);
    ToolButtonGet = button("ToolButtonGet", "从设备中读入图像", QStyle::SP_ArrowDown, &TFormPicGet::ToolButtonGetClick);
    ToolButtonSave = button("ToolButtonSave", "图像保存到系统中", QStyle::SP_DialogSaveButton, &TFormPicGet::ToolButtonSaveClick);
    ToolButtonExit = button("ToolButtonExit", "放弃退出", QStyle::SP_DialogCloseButton, &TFormPicGet::ToolButtonExitClick);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    Image = new QLabel;
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setWidget(Image);
    lay->addWidget(ScrollBox, 1);
    resize(408, 268);
    if (MainFormWidget())
        move(MainFormWidget()->geometry().center() - rect().center());
    FormCreate();
}

// Clearing the pointer here as well covers a window destroyed without a close event, for example
// together with its owner.
TFormPicGet::~TFormPicGet()
{
    FormDestroy();
    if (FormPicGet == this)
        FormPicGet = nullptr;
}

void TFormPicGet::FormCreate()
{
    qApp->installEventFilter(this);
    started_ = TScanSourceManager::Instance().Start(MainFormWidget());
}

void TFormPicGet::FormDestroy()
{
    qApp->removeEventFilter(this);
    // Stop is called only for a Start that succeeded, and resetting the flag keeps a second call
    // from stopping again.
    if (started_)
        TScanSourceManager::Instance().Stop();
    started_ = false;
}

bool TFormPicGet::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the handling of the event, so what the scan manager consumes does not
    // reach its target.
    if (TScanSourceManager::Instance().FilterEvent(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Gives null when the input window is gone or has no pop-up component, so callers have to test the
// result.
TControl* TFormPicGet::component() const
{
    return input_ ? input_->PopupComponent.data() : nullptr;
}

void TFormPicGet::SetPicture(const QImage& image)
{
    // Every shown picture is brought to 32-bit RGB without alpha; a null image empties both
    // Picture and the label.
    Picture = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    Image->setPixmap(Picture.isNull() ? QPixmap() : QPixmap::fromImage(Picture));
    // The scroll area does not resize its widget by default, so the label must take the picture's
    // size itself for the scroll range to fit.
    Image->adjustSize();
}

void TFormPicGet::FormShow(bool viewOnly)
{
    TControl* c = component();
    QImage shown;
    if (c && IsPictureBox(c)) {
        if (TDBImageExView* view = input_ ? PictureBoxView(*input_, c) : nullptr)
            if (!view->Picture()->IsEmpty())
                shown = view->Picture()->Image();
    } else if (c) {
        if (auto* pic = SubObject<TPicture>(c, QStringLiteral("Picture")); pic && !pic->IsEmpty())
            shown = pic->Image();
    }
    SetPicture(shown);
    // A read-only picture box blocks loading and storing, but saving to a file and scanning stay
    // enabled unless viewOnly is set.
    const bool readOnly = c && IsPictureBox(c) && PictureBoxReadOnly(c);
    ToolButtonLoad->setEnabled(!viewOnly && !readOnly);
    ToolButtonSave->setEnabled(!viewOnly && !readOnly);
    ToolButtonSaveAs->setEnabled(!viewOnly);
    ToolButtonSelect->setEnabled(!viewOnly);
    ToolButtonGet->setEnabled(!viewOnly);
    // The picture now comes from the component, so a file name left from an earlier load must not
    // decide what is stored.
    PicGetFileName.clear();
}

void TFormPicGet::FormClose()
{
    if (FormPicGet == this)
        FormPicGet = nullptr;
}

void TFormPicGet::closeEvent(QCloseEvent* event)
{
    // FormClose clears the global pointer at once, whereas the deletion that WA_DeleteOnClose
    // requests happens later.
    FormClose();
    QDialog::closeEvent(event);
}

void TFormPicGet::ToolButtonLoadClick()
{
    const QString path = AskPictureFile(false);
    if (path.isEmpty())
        return;
    const QString ext = PictureFileExtension(path);
    // Only bitmaps and JPEG images are shown; the file of any other kind is
    // still what "图像保存到系统中" stores into a multi-format box.
    const QImage image = DecodeBitmapOrJpeg(ReadPictureFile(path), ext);
    PicGetFileName = path;
    SetPicture(image);
}

void TFormPicGet::ToolButtonSaveAsClick()
{
    if (Picture.isNull()) {
        SayNoPictureToSave();
        return;
    }
    const QString path = AskPictureFile(true);
    if (path.isEmpty())
        return;
    const QString ext = PictureFileExtension(path);
    // The extension of the chosen name selects the format, and the bitmap and JPEG branches encode
    // the shown Picture, including one not yet stored.
    if (IsBitmapExtension(ext)) {
        WritePictureFile(path, BitmapFileOfImage(Picture));
    } else if (IsJpegExtension(ext)) {
        WritePictureFile(path, JpegFileOfImage(Picture));
    } else {
        // Any other name takes the stored picture as it is.
        TField* f = component() && IsPictureBox(component()) ? PictureBoxField(component()) : nullptr;
        if (!f || f->IsNull()) {
            SayNoPictureToSave();
            return;
        }
        WritePictureFile(path, f->AsBytes());
    }
}

void TFormPicGet::ToolButtonSelectClick()
{
    TScanSourceManager::Instance().SelectSource(this);
}

void TFormPicGet::ToolButtonGetClick()
{
    QImage image;
    if (!TScanSourceManager::Instance().Acquire(this, image))
        return;
    SetPicture(image);
    // Without this, saving after a scan would store the file loaded earlier instead of the scanned
    // image.
    PicGetFileName.clear();
}

// Stores into the pop-up picture box by one of two routes. A loaded file is stored from its own
// bytes and the window closes; otherwise the shown Picture is encoded and the window stays open.
// Without a picture box it returns silently.
void TFormPicGet::ToolButtonSaveClick()
{
    TControl* c = component();
    if (!c || !IsPictureBox(c) || !input_)
        return;
    if (!PicGetFileName.isEmpty()) {
        const QByteArray bytes = ReadPictureFile(PicGetFileName);
        if (IsPictureBoxEx(c)) {
            StorePictureBox(*input_, c, PictureTypeDetection(bytes), bytes);
        } else {
            // A plain box takes bitmap data only; a null result means that the file cannot be
            // turned into it.
            const QByteArray bitmap = PlainBoxFileOf(bytes, PictureFileExtension(PicGetFileName));
            if (bitmap.isNull())
                EditPictureBox(c);  // other kinds load nothing
            else
                StorePictureBox(*input_, c, QStringLiteral("TBitmap"), bitmap);
        }
        close();
        return;
    }
    // A multi-format box gets the picture as JPEG, a plain one as a bitmap. A null Picture passes
    // an empty type and empty bytes in both cases.
    if (IsPictureBoxEx(c))
        StorePictureBox(*input_, c, Picture.isNull() ? QString() : QStringLiteral("TJPEGImage"),
                        Picture.isNull() ? QByteArray() : JpegFileOfImage(Picture));
    else
        StorePictureBox(*input_, c, Picture.isNull() ? QString() : QStringLiteral("TBitmap"),
                        Picture.isNull() ? QByteArray() : BitmapFileOfImage(Picture));
}

void TFormPicGet::ToolButtonExitClick()
{
    close();
}
