// The reader is a static image-format plugin of the program keyed "png": Qt
// takes the plugin of a file's suffix before asking the others. Its handler
// reads through a QImageReader told the format and not to look further,
// which is Qt's own PNG reader; while it reads, the plugin claims nothing, so
// that reader does not come back to it.
#define QT_STATICPLUGIN
#include "platform/icons/png_reader.h"

#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QtPlugin>

namespace {

thread_local bool reading = false;

QByteArray pngSignature()
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8);
}

class PngHandler : public QImageIOHandler {
public:
    bool canRead() const override
    {
        if (done_ || !device())
            return false;
        return device()->peek(8) == pngSignature();
    }
    bool read(QImage* image) override
    {
        // One picture per file: a second read ends the reader's loop.
        if (done_)
            return false;
        done_ = true;
        reading = true;
        QImageReader reader(device(), "png");
        reader.setAutoDetectImageFormat(false);
        *image = reader.read();
        reading = false;
        return !image->isNull();
    }

private:
    bool done_ = false;
};

}  // namespace

class QelorPngReaderPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "png_reader.json")
public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override
    {
        // A file named ".png" that holds another format is left to Qt's
        // search, as before.
        if (reading || format.toLower() != "png" || !device || !device->isReadable() ||
            device->peek(8) != pngSignature())
            return {};
        return CanRead;
    }
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override
    {
        auto* handler = new PngHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

// Made by moc (below) from the plugin's metadata.
extern const QStaticPlugin qt_static_plugin_QelorPngReaderPlugin();

void InstallPngReader()
{
    static const bool installed = [] {
        qRegisterStaticPluginFunction(qt_static_plugin_QelorPngReaderPlugin());
        return true;
    }();
    (void)installed;
}

#include "png_reader.moc"
