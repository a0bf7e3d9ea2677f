// Picture boxes, the picture window (with a scan from SANE's test device) and
// OLE fields of the input window, on a library file: what reaches the record
// and the files, and what a failure leaves in place.
#include "designed_node_fixture.h"

#include "inputwindow/form_pic_get.h"
#include "platform/components/data_views.h"
#include "platform/components/ole_container.h"
#include "platform/scan/scan_settings_dialog.h"
#include "platform/scan/scan_source.h"

#include <QAction>
#include <QBuffer>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QImageReader>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <functional>

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&b, format));
    return out;
}

QImage sample()
{
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    img.setPixel(0, 0, qRgb(0, 0, 255));
    return img;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stands in for the desktop's handler of local files: records what it was asked to open.
class DesktopHandler : public QObject {
    Q_OBJECT
public:
    DesktopHandler() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~DesktopHandler() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

class PictureFields : public DesignedNode {
protected:
    void SetUp() override
    {
        useSaneTestDevice();
        DesignedNode::SetUp();
        if (IsSkipped())
            return;
        installNode("CREATE TABLE Items (ID INTEGER PRIMARY KEY, Name varchar(50), Pic blob, PicEx blob, "
                    "Path varchar(250), Obj blob)",
                    "INSERT INTO Items (Name) VALUES ('Apple'),('Pear')",
                    {{"TDBImage", "DTDBImage0", "Pic", 10, 10, 100, 100},
                     {"TDBImageEx", "DTDBImageEx0", "PicEx", 120, 10, 100, 100},
                     {"TDBEditImage", "DTDBEditImage0", "Path", 230, 10, 100, 100},
                     {"TOleContainer", "DTOleContainer0", "Obj", 340, 10, 100, 100}});
        files = exeFile("pictures");
        QDir().mkpath(files);
    }

    // Scanners come from a configuration of our own that loads SANE's test
    // backend only. SANE reads where its configuration is once per process,
    // so this is set before any picture window starts it and stays.
    static void useSaneTestDevice()
    {
        static QTemporaryDir conf;
        static bool written = [] {
            QFile f(conf.filePath("dll.conf"));
            return f.open(QIODevice::WriteOnly) && f.write("test\n") > 0;
        }();
        ASSERT_TRUE(written);
        qputenv("SANE_CONFIG_DIR", conf.path().toLocal8Bit());
    }

    // Opens the picture menu on a box and runs one of its items.
    static void menu(TFormInput& w, TControl* box, QAction* item)
    {
        w.PopupComponent = box;
        w.PopupMenuPicPopup();
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }
    QString file(const QString& name, const QByteArray& bytes = {})
    {
        const QString path = files + QLatin1Char('/') + name;
        if (!bytes.isNull()) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        return path;
    }
    QByteArray field(const char* name) { return doc().FieldByName(QLatin1String(name))->AsBytes(); }

    QString files;
};

}  // namespace

// Import stores the file into the record as each box keeps pictures; export
// writes what the box holds, and the bytes come back as they went in.
TEST_F(PictureFields, ImportAndExportRoundTripEachPictureKind)
{
    const QByteArray bmp = encoded(sample(), "BMP"), jpg = encoded(sample(), "JPEG"),
                     png = encoded(sample(), "PNG"), tif = encoded(sample(), "TIFF");
    struct Case {
        const char* box;
        const char* fieldName;
        const char* fileName;
        QByteArray bytes;
        QByteArray stored;   // what the field holds after the post (null: nothing stored)
        const char* exportKind;  // the format of the exported file
    };
    const QList<Case> cases = {
        {"DTDBImageEx0", "PicEx", "a.bmp", bmp, bmp, "bmp"},
        {"DTDBImageEx0", "PicEx", "a.jpg", jpg, jpg, "jpeg"},
        {"DTDBImageEx0", "PicEx", "a.png", png, png, "png"},
        {"DTDBImageEx0", "PicEx", "a.tif", tif, tif, "tiff"},
        {"DTDBImage0", "Pic", "b.bmp", bmp, bmp, "bmp"},
        // The plain box holds bitmaps: a JPEG file becomes one, other kinds load nothing.
        {"DTDBImage0", "Pic", "b.jpeg", jpg, QByteArray("BM"), "bmp"},
        {"DTDBImage0", "Pic", "b.png", png, QByteArray(), "bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        doc().Edit();
        doc().FieldByName("Pic")->Clear();
        doc().FieldByName("PicEx")->Clear();
        doc().Post();
        const QString in = file(QLatin1String(c.fileName), c.bytes);
        const QString out = file(QStringLiteral("out.") + QLatin1String(c.exportKind));
        withWindow([&](TFormInput& w, ScriptedDialogs& d) {
            TControl* box = control(w, c.box);
            ASSERT_NE(box, nullptr);
            d.expectOpenFile(in);
            menu(w, box, w.ImPortPic);
            EXPECT_EQ(doc().State(), dsEdit);  // also when nothing was loaded
            doc().Post();
            d.expectSaveFile(out);
            menu(w, box, w.ExPortPic);
        });
        doc().Refresh();
        const QByteArray stored = field(c.fieldName);
        if (c.stored.isNull()) {
            EXPECT_TRUE(doc().FieldByName(c.fieldName)->IsNull());
        } else if (c.stored == "BM") {
            ASSERT_TRUE(stored.startsWith("BM"));
            EXPECT_EQ(QImage::fromData(stored).size(), sample().size());
        } else {
            EXPECT_EQ(stored, c.stored);
        }
        const QByteArray exported = readFile(out);
        if (!c.stored.isNull() && c.stored != "BM") {
            EXPECT_EQ(exported, c.bytes);
        }
        QImageReader reader(out);
        EXPECT_EQ(reader.format(), QByteArray(c.exportKind)) << "exported as " << reader.format().constData();
        QFile::remove(out);
    }
}

// A file that cannot be read as its kind, or a file that cannot be written,
// is reported; the record keeps its picture and an existing file stays.
TEST_F(PictureFields, AFailedPictureWriteKeepsTheStoredPicture)
{
    const QByteArray bmp = encoded(sample(), "BMP");
    doc().Edit();
    doc().FieldByName("Pic")->setAsBytes(bmp);
    doc().Post();
    const QString damaged = file("damaged.bmp", QByteArray("BM this is no bitmap"));
    const QString existing = file("keep.bmp", QByteArray("old content"));
    withWindow([&](TFormInput& w, ScriptedDialogs& d) {
        TControl* box = control(w, "DTDBImage0");
        d.expectOpenFile(damaged).expectMessage("Bitmap image is not valid");
        menu(w, box, w.ImPortPic);
        d.expectSaveFile(files + "/missing/folder/x.bmp").expectMessage("无法写入文件");
        menu(w, box, w.ExPortPic);
    });
    doc().Refresh();
    EXPECT_EQ(field("Pic"), bmp);
    EXPECT_EQ(readFile(existing), QByteArray("old content"));
    EXPECT_FALSE(QFile::exists(files + "/missing/folder/x.bmp"));
}

// Import and clear are offered only where the record may take a picture;
// clearing empties the field.
TEST_F(PictureFields, TheMenuOffersImportAndClearOnlyOnWritableBoxes)
{
    doc().Edit();
    doc().FieldByName("PicEx")->setAsBytes(encoded(sample(), "PNG"));
    doc().Post();
    struct Case {
        bool readOnly;
        TLockType lock;
        bool enabled;
    };
    for (const Case& c : {Case{false, ltOptimistic, true}, Case{true, ltOptimistic, false},
                          Case{false, ltReadOnly, false}}) {
        withWindow([&](TFormInput& w, ScriptedDialogs&) {
            TControl* box = control(w, "DTDBImageEx0");
            SetPropValue(box, "ReadOnly", c.readOnly);
            const TLockType old = doc().LockType();
            doc().setLockType(c.lock);
            w.PopupComponent = box;
            w.PopupMenuPicPopup();
            EXPECT_EQ(w.ImPortPic->isEnabled(), c.enabled);
            EXPECT_EQ(w.ClearPic->isEnabled(), c.enabled);
            EXPECT_TRUE(w.ExPortPic->isEnabled());
            doc().setLockType(old);
        });
    }
    withWindow([&](TFormInput& w, ScriptedDialogs&) { menu(w, control(w, "DTDBImageEx0"), w.ClearPic); });
    doc().Refresh();
    EXPECT_TRUE(doc().FieldByName("PicEx")->IsNull());
}

// The picture window: a loaded file is what it stores (once, and only in the
// opening that loaded it); the shown picture is stored as JPEG into the
// multi-format box; "dat" exports the stored bytes, "jpg" a JPEG of the picture.
TEST_F(PictureFields, ThePictureWindowLoadsSavesAndStores)
{
    const QByteArray png = encoded(sample(), "PNG");
    const QByteArray bmp = encoded(sample(), "BMP");
    doc().Edit();
    doc().FieldByName("PicEx")->setAsBytes(png);
    doc().Post();
    const QString bmpFile = file("load.bmp", bmp);
    withWindow([&](TFormInput& w, ScriptedDialogs& d) {
        TControl* box = control(w, "DTDBImageEx0");
        d.expectModal("FormPicGet", [&](QDialog& dlg) {
            auto& p = static_cast<TFormPicGet&>(dlg);
            EXPECT_EQ(p.windowTitle(), QStringLiteral("图片处理"));
            EXPECT_EQ(p.Picture.size(), sample().size());  // the box's picture
            d.expectSaveFile(file("shown.jpg"));
            p.ToolButtonSaveAs->click();
            d.expectSaveFile(file("stored.dat"));
            p.ToolButtonSaveAs->click();
            d.expectOpenFile(bmpFile);
            p.ToolButtonLoad->click();
            EXPECT_EQ(p.PicGetFileName, bmpFile);
            p.ToolButtonSave->click();  // stores the file and closes
            EXPECT_EQ(FormPicGet, nullptr);
            return int(mrOk);
        });
        QTest::mouseDClick(w.ViewOf(box), Qt::LeftButton);
        EXPECT_EQ(w.PopupComponent, box);
    });
    EXPECT_EQ(QImageReader(file("shown.jpg")).format(), "jpeg");
    EXPECT_EQ(readFile(file("stored.dat")), png);
    doc().Refresh();
    EXPECT_EQ(field("PicEx"), bmp);

    // A new opening has forgotten the file: storing takes the shown picture as JPEG.
    withWindow([&](TFormInput& w, ScriptedDialogs& d) {
        d.expectModal("FormPicGet", [&](QDialog& dlg) {
            auto& p = static_cast<TFormPicGet&>(dlg);
            EXPECT_TRUE(p.PicGetFileName.isEmpty());
            p.ToolButtonSave->click();
            EXPECT_TRUE(p.isVisible() || FormPicGet == &p);  // stays open
            p.ToolButtonExit->click();
            return int(mrOk);
        });
        w.PopupComponent = control(w, "DTDBImageEx0");
        w.PopMenuItemImageOption->trigger();
    });
    doc().Refresh();
    EXPECT_TRUE(field("PicEx").startsWith("\xFF\xD8"));
    EXPECT_EQ(QImage::fromData(field("PicEx")).size(), sample().size());

    // Without a picture nothing is saved.
    doc().Edit();
    doc().FieldByName("Pic")->Clear();
    doc().Post();
    withWindow([&](TFormInput& w, ScriptedDialogs& d) {
        d.expectModal("FormPicGet", [&](QDialog& dlg) {
            d.expectMessage("没有图像，无法保存！", IDOK, "保存图像到文件");
            static_cast<TFormPicGet&>(dlg).ToolButtonSaveAs->click();
            return int(mrOk);
        });
        w.DBImageDblClick(control(w, "DTDBImage0"));
    });
}

// Opened from a picture-path control the window only shows the picture.
TEST_F(PictureFields, FromAPicturePathControlTheWindowOnlyShows)
{
    const QString path = file("shown.bmp", encoded(sample(), "BMP"));
    doc().Edit();
    doc().FieldByName("Path")->setAsString(path);
    doc().Post();
    withWindow([&](TFormInput& w, ScriptedDialogs& d) {
        d.expectModal("FormPicGet", [&](QDialog& dlg) {
            auto& p = static_cast<TFormPicGet&>(dlg);
            EXPECT_EQ(p.Picture.size(), sample().size());
            for (QToolButton* b : {p.ToolButtonLoad, p.ToolButtonSaveAs, p.ToolButtonSelect, p.ToolButtonGet,
                                   p.ToolButtonSave})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            EXPECT_TRUE(p.ToolButtonExit->isEnabled());
            return int(mrOk);
        });
        w.DBEditImageDblClick(control(w, "DTDBEditImage0"));
    });
}

// A scan from SANE's test device replaces the shown picture (and a loaded
// file) and is stored into the multi-format box as JPEG; a failed or
// cancelled scan leaves the picture.
TEST_F(PictureFields, AScanFromTheTestDeviceLandsInTheField)
{
    if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1")) &&
        !QFile::exists(QStringLiteral("/usr/lib/sane/libsane-test.so.1")))
        GTEST_SKIP() << "SANE's test device is not installed (package sane-utils / libsane1)";
    const QString bmpFile = file("before.bmp", encoded(sample(), "BMP"));
    QSize scanned;
    withWindow([&](TFormInput& w, ScriptedDialogs& d) {
        d.expectModal("FormPicGet", [&](QDialog& dlg) {
            auto& p = static_cast<TFormPicGet&>(dlg);
            d.expectOpenFile(bmpFile);
            p.ToolButtonLoad->click();
            d.expectModal("FormScanSelect", [](QDialog& s) {
                auto* list = s.findChild<QListWidget*>("ListSources");
                EXPECT_GE(list->count(), 1);
                EXPECT_TRUE(list->item(0)->data(Qt::UserRole).toString().startsWith("test:"));
                list->setCurrentRow(0);
                return int(mrOk);
            });
            p.ToolButtonSelect->click();
            d.expectModal("FormScanSettings", [](QDialog& s) {
                auto& settings = static_cast<TScanSettingsDialog&>(s);
                EXPECT_TRUE(settings.SetOption("mode", QStringLiteral("Color")));
                EXPECT_TRUE(settings.SetOption("resolution", 20.0));
                EXPECT_TRUE(settings.SetOption("test-picture", QStringLiteral("Color pattern")));
                return int(mrOk);
            });
            p.ToolButtonGet->click();
            EXPECT_FALSE(p.Picture.isNull());
            EXPECT_TRUE(p.PicGetFileName.isEmpty());
            scanned = p.Picture.size();
            p.ToolButtonSave->click();
            // A failing scan says why and leaves the picture; a cancelled one says nothing.
            const QImage before = p.Picture;
            d.expectModal("FormScanSettings", [](QDialog& s) {
                EXPECT_TRUE(static_cast<TScanSettingsDialog&>(s).SetOption("read-return-value",
                                                                          QStringLiteral("SANE_STATUS_JAMMED")));
                return int(mrOk);
            });
            d.expectMessage("扫描失败");
            p.ToolButtonGet->click();
            d.expectModal("FormScanSettings", [](QDialog&) { return int(mrCancel); });
            p.ToolButtonGet->click();
            EXPECT_EQ(p.Picture, before);
            // A transfer stopped while the source sends (slowly here) ends
            // at once, says nothing and leaves the picture.
            d.expectModal("FormScanSettings", [](QDialog& s) {
                auto& settings = static_cast<TScanSettingsDialog&>(s);
                EXPECT_TRUE(settings.SetOption("read-return-value", QStringLiteral("Default")));
                EXPECT_TRUE(settings.SetOption("read-delay", true));
                EXPECT_TRUE(settings.SetOption("read-delay-duration", 200000.0));
                EXPECT_TRUE(settings.SetOption("read-limit", true));
                EXPECT_TRUE(settings.SetOption("read-limit-size", 64.0));
                return int(mrOk);
            });
            QTimer::singleShot(300, [] { TScanSourceManager::Instance().CancelAcquire(); });
            QElapsedTimer stopping;
            stopping.start();
            p.ToolButtonGet->click();
            EXPECT_LT(stopping.elapsed(), 5000);
            EXPECT_FALSE(TScanSourceManager::Instance().Acquiring());
            EXPECT_EQ(p.Picture, before);
            p.ToolButtonExit->click();
            return int(mrOk);
        });
        w.DBImageExDblClick(control(w, "DTDBImageEx0"));
    });
    doc().Refresh();
    const QByteArray stored = field("PicEx");
    ASSERT_TRUE(stored.startsWith("\xFF\xD8")) << "the scan is stored as JPEG";
    EXPECT_EQ(QImage::fromData(stored).size(), scanned);
    EXPECT_GT(scanned.width(), 20);  // the test device's page at 20 dpi
}

// The stored form of an OLE object: name and bytes come back; anything else
// is not taken for one.
TEST(OleObjectStream, RoundTripsAndRejectsOtherBytes)
{
    for (const TOleObject& o : {TOleObject{"a.txt", "hello"}, TOleObject{QStringLiteral("报告.doc"), QByteArray(3, '\0')},
                                TOleObject{"", ""}}) {
        const auto back = ReadOleObjectStream(WriteOleObjectStream(o));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, o);
    }
    const QByteArray good = WriteOleObjectStream({"a.txt", "hello"});
    for (const QByteArray& bad : {QByteArray(), QByteArray("QOLE"), good.left(good.size() - 1), good + "x",
                                  QByteArray("XOLE") + good.mid(4), good.left(6) + QByteArray("\xFF\xFF\xFF\x7F") + good.mid(10)})
        EXPECT_FALSE(ReadOleObjectStream(bad).has_value()) << bad.toHex().constData();
}

// An OLE field: an empty container offers to insert a file (cancel changes
// nothing); a held file opens as a temporary copy with the desktop's handler,
// and a change saved to the copy is stored back into the record.
TEST_F(PictureFields, AnOleFieldOpensACopyAndStoresItsChange)
{
    DesktopHandler handler;
    const QString txt = file("note.txt", "first text");
    withWindow([&](TFormInput& w, ScriptedDialogs& d) {
        QWidget* view = w.ViewOf(control(w, "DTOleContainer0"));
        ASSERT_NE(dynamic_cast<TOleContainerView*>(view), nullptr);
        d.expectOpenFile(QString());
        QTest::mousePress(view, Qt::LeftButton);
        EXPECT_TRUE(doc().FieldByName("Obj")->IsNull());
        d.expectOpenFile(txt);
        QTest::mousePress(view, Qt::LeftButton);
        EXPECT_TRUE(handler.opened.isEmpty());
    });
    doc().Refresh();
    auto stored = ReadOleObjectStream(field("Obj"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, (TOleObject{"note.txt", "first text"}));

    withWindow([&](TFormInput& w, ScriptedDialogs&) {
        auto* view = dynamic_cast<TOleContainerView*>(w.ViewOf(control(w, "DTOleContainer0")));
        ASSERT_TRUE(view->HasObject());
        QTest::mousePress(view, Qt::LeftButton);
        ASSERT_EQ(handler.opened.size(), 1);
        const QString copy = handler.opened.first();
        EXPECT_EQ(QFileInfo(copy).fileName(), "note.txt");
        EXPECT_EQ(readFile(copy), QByteArray("first text"));
        {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("changed text");
        }
        // The handler's save is noticed and the changed file reaches the record.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ReadOleObjectStream(field("Obj")).value_or(TOleObject{}).Data == "changed text"; }, 5000));
        EXPECT_EQ(doc().State(), dsEdit);
    });
    doc().Refresh();
    EXPECT_EQ(ReadOleObjectStream(field("Obj"))->Data, QByteArray("changed text"));
}

// An embedded program, script or desktop entry opens only when the user says so.
TEST_F(PictureFields, AnOleFieldAsksBeforeOpeningARunnableFile)
{
    DesktopHandler handler;
    for (const char* name : {"start.desktop", "setup.sh"}) {
        SCOPED_TRACE(name);
        handler.opened.clear();
        doc().Edit();
        doc().FieldByName("Obj")->setAsBytes(WriteOleObjectStream({QLatin1String(name), "[Desktop Entry]"}));
        doc().Post();
        withWindow([&](TFormInput& w, ScriptedDialogs& d) {
            QWidget* view = w.ViewOf(control(w, "DTOleContainer0"));
            d.expectMessage("是可执行的程序或脚本", IDNO);
            QTest::mousePress(view, Qt::LeftButton);
            EXPECT_TRUE(handler.opened.isEmpty());
            d.expectMessage("是可执行的程序或脚本", IDYES);
            QTest::mousePress(view, Qt::LeftButton);
            ASSERT_EQ(handler.opened.size(), 1);
            EXPECT_EQ(QFileInfo(handler.opened.first()).fileName(), QLatin1String(name));
        });
    }
}

#include "picture_fields_test.moc"
