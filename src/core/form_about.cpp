/*
 * Shows a picture in a borderless window that a left click closes. The constructor builds the
 * label and ends with FormCreate, which picks the picture; FormShow then takes the window's size
 * from that picture, so it has to run later. The global AboutBox points to the newest window until
 * FormClose or the destructor clears it.
 */
#include "core/form_about.h"

#include "core/app_paths.h"
#include "core/form_splash.h"
#include "core/system_info.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

TAboutBox* AboutBox = nullptr;

QString AboutPictureFolder()
{
    return SystemInfo.LibPath.isEmpty() ? ExecutableFolder() : FolderPart(SystemInfo.LibPath);
}

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so its mouse events go through eventFilter.
    Image1->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image1);
    AboutBox = this;
    FormCreate();
}

TAboutBox::~TAboutBox()
{
    // If a second window was made meanwhile, the global points to that one and must be kept.
    if (AboutBox == this)
        AboutBox = nullptr;
}

void TAboutBox::FormCreate()
{
    FilePicture = false;
    const QString file = QDir(AboutPictureFolder()).filePath(QStringLiteral("Splash.Jpg"));
    if (QFileInfo(file).isFile()) {
        // Pictures are read by their content, whatever the extension says.
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        const QImage image = reader.read();
        // An unreadable file gives a null image; FilePicture then stays false and the built-in
        // picture is used.
        if (!image.isNull()) {
            Image1->setPixmap(QPixmap::fromImage(image));
            FilePicture = true;
        }
    }
    if (!FilePicture)
        Image1->setPixmap(TFormSplash::BuiltInPicture());
}

void TAboutBox::FormShow()
{
    const QSize size = Image1->pixmap().size();
    Image1->setFixedSize(size);
    setFixedSize(size);
    // On a 1920x1080 screen at 0,0 a 400x300 picture gives 959,539 less 199,149, so the corner
    // goes to 760,390.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TAboutBox::Image1Click()
{
    close();
}

void TAboutBox::FormClose()
{
    if (AboutBox == this)
        AboutBox = nullptr;
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Image1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
