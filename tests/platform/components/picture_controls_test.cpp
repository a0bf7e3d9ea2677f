// The data-aware picture controls over a library table: the picture box
// (its writes with the record, the paint rules, keys and clipboard), the
// picture-path control, and the control grid that repeats its panel per record.
#include "platform/components/ctrl_grid_view.h"
#include "platform/components/data_views.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Draws a single-colour image and encodes it in memory. A format name that Qt has no writer for
// gives an empty array, since the result of save is not looked at here. JPEG is lossy, so tests
// compare its stored bytes or its class and not its pixels.
QByteArray encoded(const char* format, int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return out;
}

using ControlPtr = std::unique_ptr<TControl>;

// Gives each test its own library file with one table, and one query and data source that the
// controls share. The member order matters: members are destroyed in reverse, so the query and the
// connection are gone before the temporary directory is removed.
class PictureControls : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterDataViews();
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Lib.Qel"));
        CreateEmptyLibrary(path);
        conn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path));
        conn.Open();
        // The identity column numbers rows from 1 in the order of the addRow calls, so stored(1)
        // is the first row added, and the ORDER BY in open() shows the rows in that same order.
        conn.Execute(QStringLiteral("CREATE TABLE Pics (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Name varchar(50) NULL, "
                                    "Path varchar(255) NULL, Pic image NULL)"));
        errors.clear();
        // This handler and the path base below capture the fixture, so TearDown has to replace
        // both before the fixture is destroyed.
        SetDataViewErrorHandler([this](const QString& m) { errors << m; });
        SetPicturePathBase([this] { return dir.path(); });
    }
    void TearDown() override
    {
        SetDataViewErrorHandler({});
        SetPicturePathBase({});
    }

    // A null pic or path is stored as SQL NULL, while an empty but non-null string is passed on as
    // an empty value. The path test needs that difference for its "" row.
    void addRow(const QString& name, const QByteArray& pic, const QString& path = {})
    {
        conn.Execute(QStringLiteral("INSERT INTO Pics (Name, Path, Pic) VALUES (:N, :P, :B)"),
                     {{QStringLiteral("N"), name}, {QStringLiteral("P"), path.isNull() ? QVariant() : QVariant(path)},
                      {QStringLiteral("B"), pic.isNull() ? QVariant() : QVariant(pic)}});
    }
    void open()
    {
        q.setConnection(&conn);
        q.SQL.setText(QStringLiteral("SELECT * FROM Pics ORDER BY ID"));
        q.Open();
        source.setDataSet(&q);
    }
    // Builds a control by class name and binds it through its published properties. Without an
    // owner the returned pointer owns the control; with one, the caller must release() it.
    ControlPtr control(const char* cls, const char* field, TComponent* owner = nullptr)
    {
        ControlPtr c(dynamic_cast<TControl*>(CreateComponent(QLatin1String(cls), owner)));
        SetPropValue(c.get(), QStringLiteral("DataSource"), QVariant::fromValue<QObject*>(&source));
        SetPropValue(c.get(), QStringLiteral("DataField"), QLatin1String(field));
        return c;
    }
    // Reads the picture through a second query, so the answer comes from the table and not from
    // the record buffer of q, where a change may still be pending.
    QByteArray stored(int id)
    {
        TADOQuery r;
        r.setConnection(&conn);
        r.SQL.setText(QStringLiteral("SELECT Pic FROM Pics WHERE ID = %1").arg(id));
        r.Open();
        return r.Fields[0]->AsBytes();
    }

    QTemporaryDir dir;
    TADOConnection conn;
    TADOQuery q;
    TDataSource source;
    QStringList errors;
};

}  // namespace

// A pasted picture goes through two stages: first it is only shown and marks the link as modified,
// and then the post asks the control to write it to the field.
TEST_F(PictureControls, AChangedPictureReachesTheFieldWithThePostInItsOwnFormat)
{
    const QByteArray jpeg = encoded("JPEG", 8, 6, Qt::red);
    addRow("a", jpeg);
    open();
    auto image = control("TDBImageEx", "Pic");
    TDBImageExView view(image.get(), nullptr);
    EXPECT_EQ(view.Picture()->GraphicClassName(), "TJPEGImage");
    EXPECT_TRUE(view.PictureLoaded());

    QApplication::clipboard()->setImage(QImage(5, 4, QImage::Format_RGB32));
    // The 5 x 4 image replaces an 8 x 6 one, so the width alone tells later which picture is
    // shown.
    view.PasteFromClipboard();
    EXPECT_EQ(view.Picture()->GraphicClassName(), "TBitmap");
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_TRUE(view.DataLink()->IsModified());
    EXPECT_EQ(q.FieldByName("Pic")->AsBytes(), jpeg);  // not written before the post
    q.Post();
    // BM is the signature at the start of a bitmap file, so the field now holds the pasted format
    // and not a JPEG converted from it.
    EXPECT_TRUE(q.FieldByName("Pic")->AsBytes().startsWith("BM"));
    EXPECT_TRUE(stored(1).startsWith("BM"));
    EXPECT_EQ(view.Picture()->Width(), 5);

    // Esc drops a pending change: the field's picture is shown again.
    QApplication::clipboard()->setImage(QImage(9, 9, QImage::Format_RGB32));
    view.PasteFromClipboard();
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.DataLink()->IsModified());
    // The width is 5, the posted picture, and not 9, the one that was pending.
    EXPECT_EQ(view.Picture()->Width(), 5);
    // Ctrl+Delete clears the picture, and the post clears the field.
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(view.Picture()->IsEmpty());
    q.Post();
    EXPECT_TRUE(q.FieldByName("Pic")->IsNull());
}

TEST_F(PictureControls, AFailedPictureWriteKeepsTheOldPictureAndStopsThePost)
{
    const QByteArray jpeg = encoded("JPEG", 8, 6, Qt::red);
    addRow("a", jpeg);
    open();
    auto image = control("TDBImageEx", "Pic");
    TDBImageExView view(image.get(), nullptr);
    TField* pic = q.FieldByName("Pic");
    // The handler sees the new value already in the field and refuses only bitmaps. The JPEG check
    // below therefore proves that the field went back to its old value after the exception.
    pic->OnChange = [](TField* f) {
        if (f->AsBytes().startsWith("BM"))
            throw EDatabaseError(QStringLiteral("the picture is refused"));
    };
    QApplication::clipboard()->setImage(QImage(5, 4, QImage::Format_RGB32));
    view.PasteFromClipboard();
    EXPECT_THROW(q.Post(), EDatabaseError);
    // The record stays in edit state, so the user can try again or cancel without losing other
    // changes.
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(pic->AsBytes(), jpeg);
    EXPECT_EQ(view.Picture()->GraphicClassName(), "TBitmap");  // still pending
    EXPECT_TRUE(view.DataLink()->IsModified());
    // Leaving the control tries the write again and keeps the focus on failure.
    EXPECT_FALSE(view.CommitEdit());
    // Just one message is expected: Post passed its exception to the caller, while CommitEdit
    // caught its own, returned false and reported it through the handler.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "the picture is refused");
    pic->OnChange = nullptr;
    // The picture was still pending, so the same Post now succeeds without another paste.
    q.Post();
    EXPECT_TRUE(stored(1).startsWith("BM"));
}

TEST_F(PictureControls, TheLabelShowsUntilThePictureIsAskedForAndAReadOnlyRecordKeepsIt)
{
    addRow("a", encoded("PNG", 4, 4, Qt::green));
    open();
    auto image = control("TDBImageEx", "Pic");
    // Set before the view is made, so that the view never loads the picture by itself.
    SetPropValue(image.get(), "AutoDisplay", false);
    TDBImageExView view(image.get(), nullptr);
    EXPECT_FALSE(view.PictureLoaded());
    EXPECT_TRUE(view.Picture()->IsEmpty());
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_TRUE(view.PictureLoaded());
    EXPECT_EQ(view.Picture()->GraphicClassName(), "TPNGGraphic");
    // Moving to another record drops the picture until it is asked for again.
    q.Requery();
    EXPECT_FALSE(view.PictureLoaded());
    QTest::mouseDClick(&view, Qt::LeftButton);
    EXPECT_TRUE(view.PictureLoaded());

    q.ReadOnly = true;
    // With a read-only query the key must neither clear the picture nor put the record into edit
    // state.
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(view.Picture()->IsEmpty());
    EXPECT_EQ(q.State(), dsBrowse);

    // A paste before the picture was asked for is a change all the same.
    q.ReadOnly = false;
    // Requery drops the loaded picture again, which sets up a paste over a picture that was never
    // loaded.
    q.Requery();
    EXPECT_FALSE(view.PictureLoaded());
    QApplication::clipboard()->setImage(QImage(3, 3, QImage::Format_RGB32));
    view.PasteFromClipboard();
    q.Post();
    // The row held a PNG, so BM here shows that the paste was written though the old picture was
    // not loaded.
    EXPECT_TRUE(stored(1).startsWith("BM"));
}

TEST_F(PictureControls, AMetafileTravelsOnTheClipboardAsAMetafile)
{
    // A bare enhanced metafile header with its end record: kept even though it draws nothing.
    QByteArray emf(88, '\0');
    // The header is record type 1 with its size, 88, at offset 4, both little-endian. The
    // signature goes to offset 40, and the end record adds 20 bytes, so the whole file has 108.
    emf[0] = 1;
    emf[4] = 88;
    emf.replace(40, 4, " EMF");
    emf += QByteArray::fromHex("0e000000" "14000000" "00000000" "10000000" "14000000");
    addRow("a", {});
    addRow("b", {});
    open();
    auto image = control("TDBImageEx", "Pic");
    TDBImageExView view(image.get(), nullptr);
    // Assigned directly, so that the first use of the clipboard is the copy under test.
    ASSERT_TRUE(view.AssignPicture("TMetafile", emf));
    q.Post();
    view.CopyToClipboard();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("image/x-emf"));
    // No raster image may be offered next to the metafile, or the paste could pick it and store a
    // bitmap.
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasImage());
    q.Next();
    view.PasteFromClipboard();
    q.Post();
    // Row 2 started as NULL, so equal bytes mean that the metafile came through copy, paste and
    // post unchanged.
    EXPECT_EQ(stored(2), emf);
}

TEST_F(PictureControls, PicturesAreShrunkZoomedOrPlacedByTheFittingFlags)
{
    // All cases use a 100 x 100 box. For 400 x 100 the shrink factor is 100/400, giving 100 x 25
    // with a top of (100 - 25) / 2 = 37 in whole pixels. Unshrunk and centred, its left edge is
    // (100 - 400) / 2 = -150.
    struct Case {
        int w, h;
        bool shrink, zoom, center;
        TRect rect;
    } cases[] = {
        {400, 100, true, false, true, {0, 37, 100, 62}},    // shrunk, aspect kept
        {400, 100, false, false, true, {-150, 0, 250, 100}},  // natural size, centred, clipped
        {50, 20, false, true, true, {0, 30, 100, 70}},      // zoomed to 100 x 40
        {50, 20, true, false, true, {25, 40, 75, 60}},      // smaller than the box: not shrunk
        {50, 20, false, false, false, {0, 0, 50, 20}},      // top-left corner
    };
    addRow("a", {});
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " shrink " << c.shrink << " zoom " << c.zoom);
        auto image = control("TDBImageEx", "Pic");
        // Without a border the whole 100 x 100 widget is available to the picture, which the
        // expected rectangles assume.
        SetPropValue(image.get(), "BorderStyle", QStringLiteral("bsNone"));
        SetPropValue(image.get(), "ShrinkToFit", c.shrink);
        SetPropValue(image.get(), "ZoomToFit", c.zoom);
        SetPropValue(image.get(), "Center", c.center);
        TDBImageExView view(image.get(), nullptr);
        view.resize(100, 100);
        ASSERT_TRUE(view.AssignPicture("TBitmap", encoded("BMP", c.w, c.h, Qt::blue)));
        EXPECT_EQ(view.DrawRect(), c.rect);
        const QImage shot = view.grab().toImage();
        // Samples just inside the picture's corner. A clipped picture starts outside the widget,
        // so the point is clamped: for a left edge of -150, x becomes 0.
        const int inX = std::clamp(c.rect.Left + 1, 0, 99), inY = std::clamp(c.rect.Top + 1, 0, 99);
        EXPECT_EQ(shot.pixelColor(inX, inY), QColor(Qt::blue));
        if (c.rect.Top > 0) {
            EXPECT_EQ(shot.pixelColor(50, c.rect.Top - 1), QColor(Qt::white));  // the margin keeps the background
        }
        // AssignPicture left a pending change on the shared query; cancelling it here, while the
        // view still exists, lets the next case start from the unchanged record.
        q.Cancel();
    }
}

TEST_F(PictureControls, APathControlShowsThePictureItsFieldNames)
{
    // The ASSERT inside the lambda marks the test as failed but returns only from the lambda, not
    // from the test.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("red.png", encoded("PNG", 6, 3, Qt::red));
    write("bad.jpg", "not a picture at all");
    // The content is a valid PNG, so the expected error can come only from the extension.
    write("note.xyz", encoded("PNG", 2, 2, Qt::red));
    struct Case {
        const char* path;
        QString cls;  // of the shown picture, empty for none
        QString error;
    } cases[] = {
        {"red.png", "TPNGGraphic", ""},
        {"", "", ""},
        {"missing.png", "", ""},
        {"bad.jpg", "", "Bitmap image is not valid"},
        {"note.xyz", "", "Unknown picture file extension (.xyz)"},
    };
    // The paths are stored relative to the test directory and are found through the base set in
    // SetUp.
    for (const Case& c : cases)
        addRow(QLatin1String(c.path), {}, QLatin1String(c.path));
    open();
    auto edit = control("TDBEditImage", "Path");
    std::unique_ptr<QWidget> view(CreateControlView(edit.get(), TViewMode::Run));
    auto* path = view->findChild<QLineEdit*>();
    auto* button = view->findChild<QPushButton*>();
    ASSERT_TRUE(path && button);
    // The picture belongs to the control and not to its widget, so it is looked up on the control.
    auto* picture = SubObject<TPicture>(edit.get(), "Picture");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(path->text(), QLatin1String(c.path));  // the path stays shown
        EXPECT_EQ(picture->GraphicClassName(), c.cls);
        // An empty path and a missing file both show no picture without a message; an unreadable
        // file and an unknown extension report one message each.
        if (c.error.isEmpty()) {
            EXPECT_TRUE(errors.isEmpty());
        } else {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].contains(c.error)) << errors[0].toStdString();
        }
        // Cleared before Next, because moving to the next record loads its picture and may already
        // add the message that the next pass checks.
        errors.clear();
        q.Next();
    }
    EXPECT_EQ(edit->Caption(), QString());
    // A double click on the picture is the control's, once.
    int doubleClicks = 0;
    edit->Events().OnDblClick = [&](TControl*) { ++doubleClicks; };
    // The click goes to the child widget at that point and not to the outer view, so this checks
    // that the part passes it on exactly once.
    QWidget* picturePart = view->childAt(40, 20);
    ASSERT_NE(picturePart, nullptr);
    QTest::mouseDClick(picturePart, Qt::LeftButton);
    EXPECT_EQ(doubleClicks, 1);

    // The button picks a file: its full path goes into the field and the picture shows.
    q.First();
    q.Next();  // the empty path
    EXPECT_TRUE(button->isEnabled());
    // The answer must be queued before the click, as the file dialog runs inside it.
    ScriptedDialogs dialogs;
    dialogs.expectOpenFile(dir.filePath("red.png"));
    button->click();
    EXPECT_EQ(q.State(), dsEdit);
    // The field takes the absolute path even though the file lies under the base directory.
    EXPECT_EQ(q.FieldByName("Path")->AsString(), QFileInfo(dir.filePath("red.png")).absoluteFilePath());
    EXPECT_EQ(picture->GraphicClassName(), "TPNGGraphic");
    q.Cancel();

    // The button follows ReadOnly, and stays off for a field without a data set.
    SetPropValue(edit.get(), "ReadOnly", true);
    EXPECT_FALSE(button->isEnabled());
    SetPropValue(edit.get(), "ReadOnly", false);
    EXPECT_TRUE(button->isEnabled());
    // This control has a DataField but no DataSource, so there is no record the button could edit.
    ControlPtr unbound(dynamic_cast<TControl*>(CreateComponent("TDBEditImage", nullptr)));
    SetPropValue(unbound.get(), "DataField", QStringLiteral("Path"));
    std::unique_ptr<QWidget> unboundView(CreateControlView(unbound.get(), TViewMode::Run));
    EXPECT_FALSE(unboundView->findChild<QPushButton*>()->isEnabled());
}

TEST_F(PictureControls, TheControlGridRepeatsItsPanelPerRecord)
{
    // Each record gets its own colour, so one pixel tells which record a panel shows.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    for (int i = 0; i < 5; ++i)
        addRow(QString::number(i), encoded("BMP", 50, 30, colours[i]));
    open();
    RegisterStreamClasses({"TDBCtrlGrid", "TDBImageEx"});
    ControlPtr grid(dynamic_cast<TControl*>(CreateComponent("TDBCtrlGrid", nullptr)));
    // Three panels for five records force the grid to scroll.
    SetPropValue(grid.get(), "RowCount", 3);
    SetPropValue(grid.get(), "PanelHeight", 40);
    SetPropValue(grid.get(), "PanelWidth", 60);
    SetPropValue(grid.get(), "PanelBorder", QStringLiteral("gbNone"));
    auto* panel = dynamic_cast<TDBCtrlGrid*>(grid.get())->Panel();
    // The grid is the owner of this control. Without release() the temporary pointer would delete
    // it at the end of this statement.
    TControl* image = control("TDBImageEx", "Pic", grid.get()).release();
    SetPropValue(image, "BorderStyle", QStringLiteral("bsNone"));
    // The image covers x 5 to 55 and y 5 to 35 of a 60 x 40 panel. The sample at (30, 20) is its
    // middle, and (2, 2) lies in the margin, where the panel colour shows.
    image->SetBounds(5, 5, 50, 30);
    image->SetParent(panel);
    std::unique_ptr<QWidget> widget(CreateControlView(grid.get(), TViewMode::Run));
    auto* view = qobject_cast<TDBCtrlGridView*>(widget.get());
    ASSERT_TRUE(view);
    widget->show();
    EXPECT_EQ(view->PanelCount(), 3);
    EXPECT_EQ(grid->Height(), 3 * 40 + 2 * view->frameWidth());  // sized to its panels

    // Each panel shows its own record; the live one is the current record's.
    auto shown = [&](int panelIndex) {
        const QRect r = view->PanelRect(panelIndex);
        return widget->grab().toImage().pixelColor(r.left() + 30, r.top() + 20);
    };
    // One live host widget moves to the current record's panel, so its geometry must match that
    // panel's rectangle.
    auto livePanel = [&] { return view->PanelHost()->geometry(); };
    EXPECT_EQ(view->CurrentPanel(), 0);
    EXPECT_EQ(livePanel(), view->PanelRect(0));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown(i), colours[i]) << i;
    q.Next();
    EXPECT_EQ(view->CurrentPanel(), 1);
    EXPECT_EQ(livePanel(), view->PanelRect(1));
    // The last record scrolls the panels: records 3 to 5 are shown.
    q.Last();
    // TopRecord counts from 0: with 5 records and 3 panels the last page starts at 5 - 3 = 2.
    EXPECT_EQ(view->TopRecord(), 2);
    EXPECT_EQ(view->CurrentPanel(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown(i), colours[2 + i]) << i;
    // The scroll bar holds the current record counted from 0, here 4 for the fifth, and not the
    // top record.
    EXPECT_EQ(view->ScrollBar()->value(), 4);

    // Keys, clicks and the scroll bar move the current record.
    QTest::keyClick(widget.get(), Qt::Key_Up);
    EXPECT_EQ(q.RecNo(), 4);
    QTest::mouseClick(widget.get(), Qt::LeftButton, {}, view->PanelRect(0).center());
    // RecNo counts from 1. The top record is still index 2, so a click in the first panel selects
    // record 3.
    EXPECT_EQ(q.RecNo(), 3);
    view->ScrollBar()->setValue(0);
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(view->TopRecord(), 0);
    QTest::keyClick(widget.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(q.RecNo(), 5);

    // A chosen selected colour marks the current record's panel.
    SetPropValue(grid.get(), "SelectedColor", QStringLiteral("clYellow"));
    SetPropValue(grid.get(), "Color", QStringLiteral("clWhite"));
    const QImage shot = widget->grab().toImage();
    const QPoint corner(2, 2);
    // Ctrl+End left record 5 current in the last panel, so panel 2 has the selected colour and
    // panel 0 keeps the normal one.
    EXPECT_EQ(shot.pixelColor(view->PanelRect(2).topLeft() + corner), QColor(Qt::yellow));
    EXPECT_EQ(shot.pixelColor(view->PanelRect(0).topLeft() + corner), QColor(Qt::white));
}
