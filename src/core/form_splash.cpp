/*
 * Fills a borderless window with one picture and fits the window to it. FormCreate has to run
 * before the window is shown: it checks the colour depth and gives Image1 a picture from disk or a
 * drawn one. Showing the window then leads through showEvent to FormShow, which takes its size
 * from that pixmap, and closing it leads through closeEvent to FormClose.
 */
#include "core/form_splash.h"

#include "core/app_paths.h"
#include "platform/dialogs/dialog_service.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

TFormSplash* FormSplash = nullptr;
const char* const kColourDepthMessage = "The System Must Run before 256cColors!";
const char* const kColourDepthCaption = "Run Hints";

TFormSplash::TFormSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormSplash"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setWindowOpacity(0.92);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture is set by FormCreate: the built-in one is drawn only for a
    // splash that shows it (its text is what loads the fonts).
    layout->addWidget(Image1);
}

TFormSplash::~TFormSplash()
{
    // The global is cleared only while it still points here, so destroying this window leaves
    // another splash's pointer alone.
    if (FormSplash == this)
        FormSplash = nullptr;
}

QPixmap TFormSplash::BuiltInPicture()
{
    QPixmap picture(420, 240);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QColor(0x1f, 0x4e, 0x8c));
    QFont font = painter.font();
    font.setPointSize(36);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("Qelor"));
    font.setPointSize(11);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(picture.rect().adjusted(0, 120, 0, 0), Qt::AlignCenter, QStringLiteral("信息库应用系统"));
    return picture;
}

bool TFormSplash::FormCreate(int colourDepth)
{
    // 8 bits per pixel give 256 colours and pass; 4 bits give 16 and end the start.
    if (colourDepth < 8) {
        MessageBox(QString::fromUtf8(kColourDepthMessage), QString::fromUtf8(kColourDepthCaption), MB_OK);
        return false;
    }
    const bool jpg = ExeFileExists(QStringLiteral("Splash.Jpg"));
    const bool jpeg = ExeFileExists(QStringLiteral("Splash.Jpeg"));
    auto load = [this](const QString& name) {
        // Pictures are read by their content, whatever the extension says.
        QImageReader reader(ExeFile(name));
        reader.setDecideFormatFromContent(true);
        const QImage image = reader.read();
        // An unreadable file leaves the label as it was. With both files present the Jpeg replaces
        // the Jpg, unless the Jpeg cannot be decoded.
        if (!image.isNull())
            Image1->setPixmap(QPixmap::fromImage(image));
    };
    if (jpg)
        load(QStringLiteral("Splash.Jpg"));
    if (jpeg)
        load(QStringLiteral("Splash.Jpeg"));
    if (HasStartArgument() && !jpg && !jpeg) {
        PictureVisible = false;
        Image1->setVisible(false);
    }
    // Also reached when a file exists but could not be read.
    if (PictureVisible && Image1->pixmap().isNull())
        Image1->setPixmap(BuiltInPicture());
    return true;
}

void TFormSplash::FormShow()
{
    const QSize size = Image1->pixmap().size();
    resize(size);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        // A 420x240 picture on a 1920x1040 desktop has its corner at (959-210, 519-120) = (749,
        // 399).
        move(desktop.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

void TFormSplash::FormClose()
{
    showMinimized();
    if (FormSplash == this)
        FormSplash = nullptr;
}

void TFormSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TFormSplash::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}
