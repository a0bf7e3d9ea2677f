// The library classes a stored script makes and uses: one script per class,
// checking the members it relies on from inside the script (a failed check
// raises, and the run shows the "代码异常" box the test then reports).
#include "script_host_fixture.h"

#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/script/script_engine.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintDialog>

namespace {

// The routine every case script starts with.
const char* const kCheck =
    "procedure Check(Ok: Boolean; const What: String);\n"
    "begin\n"
    "  if not Ok then raise Exception.Create('failed: ' + What);\n"
    "end;\n";

// An input window whose panel holds a grid and a picture control.
struct GridWindow {
    // Members are destroyed in reverse order, so the panel and its controls go before the window.
    QWidget window;
    std::unique_ptr<TComponent> panel;
    GridWindow()
    {
        window.setObjectName(QStringLiteral("FormInput"));
        // Created without an owner, so the unique_ptr is what frees it. The grid and the picture
        // control are created with the panel as their owner, which is why info() and find() can
        // reach them through the panel's component list.
        panel.reset(CreateComponent(QStringLiteral("TPanel"), nullptr));
        panel->SetName(QStringLiteral("PanelInputDesign"));
        CreateComponent(QStringLiteral("TDBGrid"), panel.get())->SetName(QStringLiteral("Grid1"));
        CreateComponent(QStringLiteral("TImage"), panel.get())->SetName(QStringLiteral("Image1"));
    }
    ScriptInputWindow info()
    {
        ScriptInputWindow w;
        w.kind = ScriptInputWindow::InputWindow;
        w.window = &window;
        // Passes on raw pointers to the owned controls. The GridWindow therefore has to stay alive
        // for as long as a script or the provider may use the result.
        for (int i = 0; i < panel->ComponentCount(); ++i) w.panelComponents << panel->Components(i);
        return w;
    }
    TComponent* find(const char* name) const { return panel->FindComponent(QString::fromLatin1(name)); }
};

} // namespace

// Adds to the fixture a folder for the files that scripts read and write, and a run() that puts
// the check routine in front of a script. A script and the C++ code after it meet in this folder:
// the script saves a file, and the test opens it with Qt classes, so a mistake shared by a class's
// own save and load would still show.
class ScriptLibrary : public ScriptHostFixture {
protected:
    // Removed with its contents when the test object is destroyed, so files do not carry over from
    // one TEST_F to the next. Cases inside the same test do share it.
    QTemporaryDir files;
    QString file(const char* name) const { return files.filePath(QString::fromLatin1(name)); }

    // Runs one case script (the Check routine before it) and expects it to
    // compile and finish without an error.
    void run(const QString& body)
    {
        const QString text = QString::fromLatin1(kCheck) + body;
        // EXPECT rather than ASSERT: a failing script is reported with the boxes it showed, and
        // the caller still goes on to its C++ checks and to the next case.
        EXPECT_TRUE(dm->RunScript(text)) << dialogs->messages().join('\n').toStdString();
    }
};

// Runs a table of cases against one data module and one files folder. A case may prepare the
// library, then runs its script, then may check from C++ what the script left behind. The cases
// share state, so one that changes Tabledoc has to restore it: the blob case switches it to
// another table, and the field definition case further down counts the three fields of Docs.
TEST_F(ScriptLibrary, EachClassWorksFromAScript)
{
    struct Case {
        // Shown through SCOPED_TRACE with a failure, since the cases all fail from the same lines
        // of the loop.
        const char* name;
        std::function<void()> prepare;  // may be empty
        QString script;                               // %1: a folder for files
        std::function<void()> after;     // may be empty
    };
    // The first case can be followed by hand. Writing 4 bytes of 'abcdef' leaves 'abcd' with size
    // and position 4. Seeking -3 from the end gives position 1, and a read of 10 returns the 3
    // bytes left, 'bcd'. Two more bytes make the size 6, and reading one past that raises
    // EReadError. A CopyFrom count of 0 means the whole source, hence the result 6, although the
    // source stood at its end.
    const Case cases[] = {
        {"TMemoryStream", nullptr, QStringLiteral(
             "var M, C: TMemoryStream; S: String; N: Integer;\n"
             "begin\n"
             "  M := TMemoryStream.Create;\n"
             "  Check(M.Write('abcdef', 4) = 4, 'write count');\n"
             "  Check((M.Size = 4) and (M.Position = 4), 'size and position');\n"
             "  Check(M.Seek(-3, soFromEnd) = 1, 'seek from end');\n"
             "  N := M.Read(S, 10);\n"
             "  Check((N = 3) and (S = 'bcd'), 'read the rest: ' + S);\n"
             "  M.WriteBuffer(#0#255, 2);\n"
             "  M.Position := 4; M.ReadBuffer(S, 2);\n"
             "  Check((S = #0#255) and (M.Size = 6), 'bytes 0 and 255 kept');\n"
             "  try M.ReadBuffer(S, 1); Check(False, 'reading past the end'); except on E: EReadError do ; end;\n"
             "  C := TMemoryStream.Create;\n"
             "  Check(C.CopyFrom(M, 0) = 6, 'copy all');\n"
             "  M.SaveToFile('m.bin');  // relative: in the engine's base folder\n"
             "  M.Clear; Check(M.Size = 0, 'cleared');\n"
             "  M.LoadFromFile('%1/m.bin');\n"
             "  M.Position := 0; M.Read(S, 3); Check(S = 'abc', 'loaded from file');\n"
             "  C.SetSize(2); C.Position := 0; C.Read(S, 9); Check(S = 'ab', 'set size');\n"
             "  M.Free; C.Free;\n"
             "end."),
         [this] {
             // The script saves with the relative name 'm.bin' and loads with the full path, so
             // finding the file here also shows that the relative name was resolved against
             // BaseFolder.
             QFile f(file("m.bin"));
             // ASSERT returns from this lambda and not from the test, so a file that does not open
             // ends the checks of this case while the later cases still run.
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             // The length is given because the data holds a zero byte at index 4. Without it the
             // array would end there, at 'abcd', and the comparison would miss the last two bytes.
             EXPECT_EQ(f.readAll(), QByteArray("abcd\0\xff", 6));
         }},
        {"TFileStream", nullptr, QStringLiteral(
             "var F: TFileStream; S: String;\n"
             "begin\n"
             "  F := TFileStream.Create('%1/f.txt', fmCreate);\n"
             "  F.Write('hello', 5); F.Free;\n"
             "  F := TFileStream.Create('%1/f.txt', fmOpenReadWrite or fmShareDenyNone);\n"
             "  Check(F.Size = 5, 'size of the file');\n"
             "  F.Seek(0, soFromEnd); F.Write('!', 1);\n"
             "  F.Position := 1; F.Read(S, 3); Check(S = 'ell', 'read from the file');\n"
             "  F.Free;\n"
             "  try\n"
             "    F := TFileStream.Create('%1/missing.txt', fmOpenRead);\n"
             "    Check(False, 'a missing file opened');\n"
             "  except on E: EStreamError do Check(Pos('missing.txt', E.Message) > 0, E.Message); end;\n"
             "end."),
         [this] {
             QFile f(file("f.txt"));
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             // The second open uses fmOpenReadWrite, which keeps the 5 bytes of 'hello'. The '!'
             // written after seeking to the end makes 6. The later move to position 1 only reads
             // 'ell' and leaves the file as it is.
             EXPECT_EQ(f.readAll(), QByteArray("hello!"));
         }},
        {"TADOBlobStream",
         [this] {
             // A separate query creates and fills the table, so Tabledoc is touched only to be
             // pointed at it.
             TADOQuery q;
             q.setConnection(dm->ADOConnection);
             q.SQL.setText(QStringLiteral("CREATE TABLE Pics (ID INTEGER PRIMARY KEY, Data BLOB, Note TEXT)"));
             q.ExecSQL();
             // The blob is the bytes 0, 255 and 65, the last being 'A'. The leading zero byte
             // would make the value look empty to code that treats it as a C string. The note
             // starts as one non-ASCII character, so the text stream has to keep the encoding
             // right when it appends.
             q.SQL.setText(QStringLiteral("INSERT INTO Pics (ID, Data, Note) VALUES (1, X'00FF41', '旧')"));
             q.ExecSQL();
             // The data set is closed before its SQL changes and opened again after, so the script
             // finds the columns of Pics under the name DataMdl_Tabledoc.
             dm->Tabledoc->Close();
             dm->Tabledoc->SQL.setText(QStringLiteral("SELECT * FROM Pics"));
             dm->Tabledoc->Open();
         },
         QStringLiteral(
             "var B: TADOBlobStream; S: String;\n"
             "begin\n"
             "  B := TADOBlobStream.Create(DataMdl_Tabledoc.FieldByName('Data'), bmRead);\n"
             "  Check(B.Size = 3, 'blob size');\n"
             "  B.Read(S, 3); Check(S = #0#255'A', 'blob bytes');\n"
             "  B.Free;\n"
             "  DataMdl_Tabledoc.Edit;\n"
             "  B := TADOBlobStream.Create(DataMdl_Tabledoc.FieldByName('Data'), bmWrite);\n"
             "  Check(B.Size = 0, 'bmWrite starts empty');\n"
             "  B.Write(#1#2#3#4, 4); B.Free;\n"
             "  B := TADOBlobStream.Create(DataMdl_Tabledoc.FieldByName('Note'), bmReadWrite);\n"
             "  B.Seek(0, soFromEnd); B.Write('x', 1); B.Free;\n"
             "  DataMdl_Tabledoc.Post;\n"
             "  DataMdl_Tabledoc.FieldByName('Data').SaveToFile('sub\\blob.bin');\n"
             "end."),
         [this] {
             // bmWrite starts from an empty stream, so the four new bytes replace the old three
             // and nothing of 00 FF 41 is left. The script frees both writing streams before Post,
             // so the field values are complete when the record is saved.
             EXPECT_EQ(readValue(QStringLiteral("SELECT Data FROM Pics")).toByteArray(), QByteArray("\x01\x02\x03\x04"));
             // bmReadWrite starts from the existing text. Seeking to the end before writing 'x'
             // therefore appends to it instead of replacing it.
             EXPECT_EQ(readValue(QStringLiteral("SELECT Note FROM Pics")).toString(), QStringLiteral("旧x"));
             // The script names the file sub\blob.bin with a backslash and without a folder in
             // front. It is expected under the files folder with the separator translated, which
             // on a system that separates with '/' would otherwise be one odd file name.
             QFile saved(file("sub/blob.bin"));
             EXPECT_TRUE(saved.open(QIODevice::ReadOnly) && saved.readAll() == QByteArray("\x01\x02\x03\x04"));
             // Puts Tabledoc back on the query SetUp gave it, because later cases use it again.
             dm->Tabledoc->Close();
             dm->Tabledoc->SQL.setText(QStringLiteral("SELECT * FROM Docs ORDER BY ID"));
             dm->Tabledoc->Open();
         }},
        {"TBits", nullptr, QStringLiteral(
             "var B: TBits;\n"
             "begin\n"
             "  B := TBits.Create;\n"
             "  B[0] := True; B[1] := True; B[3] := True;\n"
             "  Check(B.Size = 4, 'writing past the end grows');\n"
             "  Check(B.OpenBit = 2, 'first clear bit');\n"
             "  Check(B.Bits[3] and not B[2], 'bits read back');\n"
             "  B.Size := 2; Check(B.OpenBit = 2, 'shrunk');\n"
             "  try B[-1] := True; Check(False, 'negative index'); except Check(True, ''); end;\n"
             "  B.Free;\n"
             "end."),
         nullptr},
        {"TParser", nullptr, QStringLiteral(
             "var M: TMemoryStream; P: TParser; T: String;\n"
             "begin\n"
             "  M := TMemoryStream.Create;\n"
             "  T := 'object Form1: TForm1' + #10 + 'Left = -12 Ratio = 1.5e2 Caption = ''It''''s''#33 Hex = $1F end';\n"
             "  M.Write(T, Length(T)); M.Position := 0;\n"
             "  P := TParser.Create(M);\n"
             "  Check(P.TokenSymbolIs('OBJECT'), 'first symbol');\n"
             "  P.NextToken; Check(P.TokenComponentIdent = 'Form1', 'component name');\n"
             "  Check(P.NextToken = ':', 'colon');\n"
             "  P.NextToken; P.CheckToken(toSymbol); Check(P.TokenString = 'TForm1', 'class name');\n"
             "  P.NextToken; Check(P.SourceLine = 2, 'second line');\n"
             "  P.CheckTokenSymbol('Left'); P.NextToken; P.NextToken;\n"
             "  Check((P.Token = toInteger) and (P.TokenInt = -12), 'negative integer');\n"
             "  P.NextToken; P.NextToken; P.NextToken;\n"
             "  Check((P.Token = toFloat) and (P.TokenFloat = 150), 'float');\n"
             "  P.NextToken; P.NextToken; P.NextToken;\n"
             "  Check((P.Token = toString) and (P.TokenString = 'It''s!'), 'string: ' + P.TokenString);\n"
             "  P.NextToken; P.NextToken; P.NextToken; Check(P.TokenInt = 31, 'hex');\n"
             "  P.NextToken; P.NextToken; Check(P.Token = toEOF, 'end of text');\n"
             "  try P.CheckToken(toString); Check(False, 'no error'); except on E: EParserError do Check(Pos('line 2', E.Message) > 0, E.Message); end;\n"
             "  P.Free; M.Free;\n"
             "end."),
         nullptr},
        {"TParams and TParam (a collection of items)", nullptr, QStringLiteral(
             "var L, M: TParams; P: TParam; C: TCollection;\n"
             "begin\n"
             "  L := TParams.Create(nil);\n"
             "  P := L.CreateParam(ftInteger, 'Qty', ptInput);\n"
             "  P.AsInteger := 7;\n"
             "  L.CreateParam(ftString, 'Name', ptInput).AsString := 'x';\n"
             "  P := TParam(L.Add); P.Name := 'When'; P.AsDateTime := EncodeDate(2024, 2, 29);\n"
             "  Check(L.Count = 3, 'three parameters');\n"
             "  Check(L.ParamByName('qty').Value = 7, 'by name, any case');\n"
             "  Check(L.Items[1].Index = 1, 'index of an item');\n"
             "  Check(L.ParamByName('When').DataType = ftDateTime, 'type set by AsDateTime');\n"
             "  L.ParamValues['Name'] := 'y'; Check(L[1].AsString = 'y', 'ParamValues');\n"
             "  Check(L.FindParam('None') = nil, 'FindParam of an unknown name');\n"
             "  try L.ParamByName('None'); Check(False, 'unknown name'); except on E: EDatabaseError do ; end;\n"
             "  Check(L.Items[0].Collection = L, 'item knows its list');\n"
             "  L.Items[0].Clear; Check(L[0].IsNull and L[0].Bound, 'cleared value');\n"
             "  C := L; C.Delete(0); Check((C.Count = 2) and (L[0].Name = 'Name'), 'deleted through TCollection');\n"
             "  M := TParams.Create(nil); M.CreateParam(ftString, 'name', ptInput).AsString := 'z';\n"
             "  M.CreateParam(ftInteger, 'Other', ptInput).AsInteger := 1;\n"
             "  L.AssignValues(M); Check((L.ParamByName('Name').AsString = 'z') and (L.Count = 2), 'values by name');\n"
             "  P := M.ParamByName('Other'); L.AddParam(P);\n"
             "  Check((L.Count = 3) and (M.Count = 1) and (P.Collection = L), 'a parameter moves lists');\n"
             "  M.Free;\n"
             "  L.Clear; Check(L.Count = 0, 'cleared');\n"
             "  Check(L.ParseSQL('SELECT * FROM T WHERE A=:A AND B='':x'' AND C=x::int OR D=:a', True) =\n"
             "        'SELECT * FROM T WHERE A=? AND B=? AND C=x::int OR D=?', 'markers replaced');\n"
             "  Check((L.Count = 2) and (L[0].Name = 'A') and (L[1].Name = 'x'), 'one parameter per name');\n"
             "  L.Free;\n"
             "end."),
         nullptr},
        {"TFieldDefs and TIndexDefs", nullptr, QStringLiteral(
             "var D: TFieldDefs; I: TIndexDefs;\n"
             "begin\n"
             "  D := DataMdl_Tabledoc.FieldDefs;\n"
             "  Check(D.Count = 3, 'three fields');\n"
             "  Check((D[0].Name = 'ID') and (D[0].FieldNo = 1), 'first field');\n"
             "  Check(D.IndexOf('qty') = 2, 'IndexOf');\n"
             "  Check(D.Find('Name').Size = 50, 'size of a text field');\n"
             "  Check(D.Find('Qty').DataType = ftInteger, 'type of Qty');\n"
             "  try D.Find('None'); Check(False, 'unknown field'); except on E: EDatabaseError do ; end;\n"
             "  try D.Add; Check(False, 'defs changed'); except on E: EDatabaseError do ; end;\n"
             "  I := DataMdl_Tabledoc.IndexDefs;\n"
             "  I.Update;\n"
             "  Check(I.Count = 1, 'one key');\n"
             "  Check((I[0].Fields = 'ID') and (ixPrimary in I[0].Options), 'primary key on ID');\n"
             "  DataMdl_Tabledoc.Close;\n"
             "  Check(D.Count = 0, 'a closed data set has no definitions');\n"
             "  DataMdl_Tabledoc.Open;\n"
             "  Check(D.Count = 3, 'read again after opening');\n"
             "end."),
         nullptr},
        {"TBitmap, TCanvas and TPicture", nullptr, QStringLiteral(
             "var B: TBitmap; P: TPicture; M: TMemoryStream;\n"
             "begin\n"
             "  B := TBitmap.Create;\n"
             "  Check(B.Empty, 'a new bitmap is empty');\n"
             "  B.Width := 40; B.Height := 20;\n"
             "  Check(B.Canvas.Pixels[5, 5] = clWhite, 'white at first');\n"
             "  B.Canvas.Brush.Color := clRed; B.Canvas.Pen.Color := clRed;\n"
             "  B.Canvas.Rectangle(0, 0, 10, 10);\n"
             "  Check(B.Canvas.Pixels[5, 5] = clRed, 'filled rectangle');\n"
             "  Check(B.Canvas.Pixels[12, 5] = clWhite, 'outside the rectangle');\n"
             "  B.Canvas.Pen.Color := clBlue; B.Canvas.Pen.Width := 1;\n"
             "  B.Canvas.MoveTo(0, 15); B.Canvas.LineTo(39, 15);\n"
             "  Check(B.Canvas.Pixels[20, 15] = clBlue, 'line');\n"
             "  B.Canvas.Pixels[39, 0] := clLime; Check(B.Canvas.Pixels[39, 0] = clLime, 'pixel');\n"
             "  Check(B.Canvas.TextWidth('WW') > B.Canvas.TextWidth('W'), 'text width');\n"
             "  B.Canvas.Font.Size := 20; Check(B.Canvas.TextHeight('A') > 20, 'font size');\n"
             "  B.SaveToFile('%1/b.bmp');\n"
             "  P := TPicture.Create;\n"
             "  P.LoadFromFile('%1/b.bmp');\n"
             "  Check((P.Width = 40) and (P.Height = 20), 'picture size');\n"
             "  Check(P.Bitmap.Canvas.Pixels[5, 5] = clRed, 'picture content');\n"
             "  P.Bitmap.Canvas.Pixels[30, 2] := clBlack;\n"
             "  Check(P.Bitmap.Canvas.Pixels[30, 2] = clBlack, 'drawing on the picture''s bitmap');\n"
             "  M := TMemoryStream.Create; B.SaveToStream(M); M.Position := 0;\n"
             "  B.Width := 0; Check(B.Empty, 'emptied');\n"
             "  B.LoadFromStream(M); Check(B.Width = 40, 'loaded from a stream');\n"
             "  P.Assign(nil); Check(P.Graphic = nil, 'cleared picture');\n"
             "  try P.LoadFromFile('%1/m.bin'); Check(False, 'not a picture'); except on E: EInvalidGraphic do ; on E: EStreamError do ; end;\n"
             "  B.Free; P.Free; M.Free;\n"
             "end."),
         [this] {
             // Qt reads the file here, independently of the script's own picture classes. The
             // script saved it before it painted a black pixel on the loaded picture and before it
             // set the bitmap's width to 0, so neither change belongs to the file.
             const QImage img(file("b.bmp"));
             ASSERT_FALSE(img.isNull());
             EXPECT_EQ(img.size(), QSize(40, 20));
             // The point (5, 5) lies inside the rectangle drawn from (0, 0) to (10, 10) with red
             // pen and brush.
             EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::red));
             // The blue line runs along y = 15 from x = 0 towards 39, so x = 20 is well inside it
             // and does not depend on how the end points are drawn.
             EXPECT_EQ(img.pixelColor(20, 15), QColor(Qt::blue));
         }},
    };
    // Relative file names resolve against the engine's base folder (the
    // program's folder in use), never the process's current folder.
    dm->Script->BaseFolder = files.path();
    // Made before the loop for the blob case, which saves into this subfolder.
    QDir(files.path()).mkdir(QStringLiteral("sub"));
    // The order matters to the last step of the bitmap case, which tries to load the m.bin saved
    // by the first case as a picture. It accepts either a graphic error or a stream error, so it
    // also passes when that file is absent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->asked.clear();
        // Calling an empty std::function throws, so cases given nullptr have to be skipped here
        // and after the run.
        if (c.prepare) c.prepare();
        // replace() puts the folder in for each %1 and leaves a script without one unchanged,
        // where arg() would log a warning about a missing argument.
        run(QString(c.script).replace(QStringLiteral("%1"), files.path()));
        if (c.after) c.after();
    }
}

// A script edits the columns of a grid and the picture of an image control, and the test then
// reads the same components through their published properties. This shows that sub-objects such
// as Columns, Title and Picture are the control's own and not copies handed to the script.
TEST_F(ScriptLibrary, GridColumnsAndPicturesOfDesignedControls)
{
    GridWindow w;
    // The lambda refers to the local window. TearDown clears the provider before it destroys the
    // form, when w is already gone.
    ScriptInputWindowProvider = [&] { return w.info(); };
    QImage source(8, 6, QImage::Format_RGB32);
    // One plain colour, so the single pixel the script paints is the one difference to look for
    // afterwards.
    source.fill(Qt::green);
    ASSERT_TRUE(source.save(file("g.png")));
    // The script adds two columns, reads the first one back through the grid rather than through
    // C, then deletes the second. By that time C refers to the column being deleted, and it is not
    // used again.
    run(QStringLiteral(
            "var C: TColumn;\n"
            "begin\n"
            "  C := FormInput_Grid1.Columns.Add;\n"
            "  C.FieldName := 'Qty'; C.Width := 80; C.Alignment := taRightJustify;\n"
            "  C.Title.Caption := '数量'; C.Title.Font.Size := 12;\n"
            "  C.PickList.Add('1'); C.PickList.Add('2');\n"
            "  C := FormInput_Grid1.Columns.Add; C.FieldName := 'Name';\n"
            "  Check(FormInput_Grid1.Columns.Count = 2, 'two columns');\n"
            "  Check(FormInput_Grid1.Columns[1].Index = 1, 'column index');\n"
            "  Check(FormInput_Grid1.Columns[0].PickList.Count = 2, 'pick list');\n"
            "  Check(FormInput_Grid1.Columns[0].Alignment = taRightJustify, 'alignment');\n"
            "  FormInput_Grid1.Columns.Delete(1);\n"
            "  FormInput_Image1.Picture.LoadFromFile('%1/g.png');\n"
            "  Check(FormInput_Image1.Picture.Width = 8, 'picture of the control');\n"
            "  FormInput_Image1.Picture.Bitmap.Canvas.Pixels[0, 0] := clRed;\n"
            "end.")
            .arg(files.path()));
    // Object-valued properties are fetched by name and cast to the wanted type. The null checks
    // stop the test before a missing property would be dereferenced.
    auto* columns = SubObject<TCollection>(w.find("Grid1"), QStringLiteral("Columns"));
    ASSERT_NE(columns, nullptr);
    // Two columns were added and index 1 was deleted, so the 'Qty' column is left at index 0.
    ASSERT_EQ(columns->Count(), 1);
    TCollectionItem* col = columns->Items(0);
    EXPECT_EQ(GetPropValue(col, QStringLiteral("FieldName")).toString(), QStringLiteral("Qty"));
    EXPECT_EQ(GetPropValue(col, QStringLiteral("Width")).toInt(), 80);
    // Enumerated properties read as their ordinal. taRightJustify is 1, after taLeftJustify at 0.
    EXPECT_EQ(GetPropValue(col, QStringLiteral("Alignment")).toInt(), 1);
    auto* title = SubObject<TPersistent>(col, QStringLiteral("Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(GetPropValue(title, QStringLiteral("Caption")).toString(), QStringLiteral("数量"));
    // The two Add calls in the script must appear as two lines in the same order.
    EXPECT_EQ(SubObject<TStrings>(col, QStringLiteral("PickList"))->Lines(), QStringList({"1", "2"}));
    auto* picture = SubObject<TPicture>(w.find("Image1"), QStringLiteral("Picture"));
    ASSERT_NE(picture, nullptr);
    const QImage shown = picture->Image();
    // Asking for the picture's Bitmap in order to draw on it must keep the 8 by 6 size of the
    // loaded PNG.
    ASSERT_EQ(shown.size(), QSize(8, 6));
    // The script painted (0, 0) red after loading. Its neighbour at (1, 1) must still be green,
    // which shows that the drawing went onto the loaded image and not onto a blank bitmap put in
    // its place.
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::green));
}

// Runs one script for each kind of common dialog, with the reply queued beforehand, so no real
// dialog waits for a user. Execute must return True or False according to the reply, and the
// dialog's properties must take the answer or, when cancelled, keep what the script had set.
TEST_F(ScriptLibrary, CommonDialogsAskTheDialogService)
{
    struct Case {
        const char* name;
        // Queues the reply, or two of them for the replace dialog, and is called just before the
        // script runs.
        std::function<void(ScriptedDialogs&)> answer;
        QString script;
    };
    // No case creates this file. The service just hands the name back, so the scripts test how the
    // name is passed on and not whether it exists.
    const QString picked = file("chosen.txt");
    // The first case answers with filter 2 although the script set none, so FilterIndex has to
    // come from the reply. A cancelled open is queued as an empty name and must leave FileName at
    // 'keep'. A cancelled colour is queued as nullopt and must leave clRed.
    const Case cases[] = {
        {"open, answered",
         [&](ScriptedDialogs& d) { d.expectOpenFile(picked, 2); },
         QStringLiteral("var D: TOpenDialog; begin D := TOpenDialog.Create(nil);\n"
                        "  D.Title := 'Pick'; D.Filter := 'Text|*.txt|All|*.*'; D.Options := [ofReadOnly];\n"
                        "  Check(D.Execute, 'answered');\n"
                        "  Check((D.FileName = '%1') and (D.FilterIndex = 2) and (D.Files.Count = 1), D.FileName);\n"
                        "  Check(not (ofReadOnly in D.Options), 'read-only box not ticked'); D.Free; end.")
             .arg(picked)},
        {"open, cancelled",
         [](ScriptedDialogs& d) { d.expectOpenFile(QString()); },
         QStringLiteral("var D: TOpenDialog; begin D := TOpenDialog.Create(nil); D.FileName := 'keep';\n"
                        "  Check(not D.Execute, 'cancelled'); Check(D.FileName = 'keep', 'name kept'); end.")},
        {"save",
         [&](ScriptedDialogs& d) { d.expectSaveFile(picked); },
         QStringLiteral("var D: TSaveDialog; begin D := TSaveDialog.Create(Application); D.DefaultExt := 'txt';\n"
                        "  Check(D.Execute and (D.FileName = '%1'), 'saved as'); end.")
             .arg(picked)},
        {"open picture",
         [&](ScriptedDialogs& d) { d.expectOpenFile(picked); },
         QStringLiteral("var D: TOpenPictureDialog; begin D := TOpenPictureDialog.Create(nil);\n"
                        "  Check(Pos('*.bmp', D.Filter) > 0, 'picture filter'); Check(D.Execute, 'answered'); end.")},
        {"save text file",
         [&](ScriptedDialogs& d) { d.expectSaveFile(picked); },
         QStringLiteral("var D: TSaveTextFileDialog; begin D := TSaveTextFileDialog.Create(nil);\n"
                        "  Check(D.Execute and (D.FileName = '%1'), 'text file'); end.")
             .arg(picked)},
        {"font",
         [](ScriptedDialogs& d) { d.expectFont(QFont(QStringLiteral("Serif"), 14)); },
         QStringLiteral("var D: TFontDialog; begin D := TFontDialog.Create(nil); D.Font.Size := 9;\n"
                        "  Check(D.Execute, 'answered'); Check((D.Font.Size = 14) and (D.Font.Name = 'Serif'), D.Font.Name); end.")},
        {"colour",
         [](ScriptedDialogs& d) { d.expectColor(QColor(0, 0, 255)); },
         QStringLiteral("var D: TColorDialog; begin D := TColorDialog.Create(nil); D.Color := clRed;\n"
                        "  Check(D.Execute and (D.Color = clBlue), 'blue'); end.")},
        {"colour, cancelled",
         [](ScriptedDialogs& d) { d.expectColor(std::nullopt); },
         QStringLiteral("var D: TColorDialog; begin D := TColorDialog.Create(nil); D.Color := clRed;\n"
                        "  Check(not D.Execute and (D.Color = clRed), 'kept'); end.")},
        {"print",
         [](ScriptedDialogs& d) {
             // The print dialogs are queued as modal windows found by name, so the handler gets
             // the dialog object itself and its return value stands for the button pressed.
             d.expectModal(QStringLiteral("PrintDialog"), [](QDialog& dlg) {
                 EXPECT_NE(qobject_cast<QPrintDialog*>(&dlg), nullptr);
                 // The value becomes the modal result. mrOk makes Execute return True here, and
                 // mrCancel makes it return False in the printer set-up case.
                 return int(mrOk);
             });
         },
         QStringLiteral("var D: TPrintDialog; begin D := TPrintDialog.Create(nil); Check(D.Execute, 'printed'); end.")},
        {"printer set-up, cancelled",
         [](ScriptedDialogs& d) { d.expectModal(QStringLiteral("PrinterSetupDialog"), [](QDialog&) { return int(mrCancel); }); },
         QStringLiteral("var D: TPrinterSetupDialog; begin D := TPrinterSetupDialog.Create(nil); Check(not D.Execute, 'cancelled'); end.")},
        {"find",
         [](ScriptedDialogs& d) { d.expectInput(QStringLiteral("查找"), QStringLiteral("Beta")); },
         QStringLiteral("var D: TFindDialog; begin D := TFindDialog.Create(nil); D.FindText := 'A';\n"
                        "  Check(D.Execute and (D.FindText = 'Beta'), D.FindText); end.")},
        {"replace",
         [](ScriptedDialogs& d) {
             // The replace dialog asks for two texts one after the other, so the replies are
             // queued in that order: the text to find, then its replacement. The script then
             // expects 'a' in FindText and 'b' in ReplaceText.
             d.expectInput(QStringLiteral("查找内容"), QStringLiteral("a"));
             d.expectInput(QStringLiteral("替换为"), QStringLiteral("b"));
         },
         QStringLiteral("var D: TReplaceDialog; begin D := TReplaceDialog.Create(nil);\n"
                        "  Check(D.Execute and (D.FindText = 'a') and (D.ReplaceText = 'b'), 'both texts'); end.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the requests of the previous case, so the check after the run counts this case
        // alone.
        dialogs->asked.clear();
        c.answer(*dialogs);
        run(c.script);
        // The cancelled cases need this check. A dialog whose Execute returned False without
        // asking the service would satisfy their scripts.
        EXPECT_FALSE(dialogs->asked.isEmpty());
    }
}

// The form made by CreateMessageDialog is shown as a message box through the dialog service. The
// test follows the caption and buttons from the script to the box, and the answer back into the
// form.
TEST_F(ScriptLibrary, CreateMessageDialogIsShownAndAnswered)
{
    // The expected caption is the one the script sets after creating the form, not the default
    // 'Confirm' that it checks first. The answer IDNO must come back as mrNo, both from ShowModal
    // and in ModalResult.
    dialogs->expectMessage(QStringLiteral("Save the record?"), IDNO, QStringLiteral("保存"));
    run(QStringLiteral(
        "var F: TForm; R: Integer;\n"
        "begin\n"
        "  F := CreateMessageDialog('Save the record?', mtConfirmation, [mbYes, mbNo, mbCancel]);\n"
        "  Check(F.Caption = 'Confirm', 'default caption');\n"
        "  F.Caption := '保存';\n"
        "  R := F.ShowModal;\n"
        "  Check((R = mrNo) and (F.ModalResult = mrNo), 'answered No');\n"
        "  F.Free;\n"
        "end."));
    ASSERT_EQ(dialogs->asked.size(), 1);
    // The low four bits of the Win32 message box flags select the buttons, so masking with 0xF
    // compares the button set without the icon. The set [mbYes, mbNo, mbCancel] has to become
    // MB_YESNOCANCEL.
    EXPECT_EQ(dialogs->asked[0].flags & 0xF, unsigned(MB_YESNOCANCEL));
    // The next four bits hold the icon, and mtConfirmation maps to the question mark.
    EXPECT_EQ(dialogs->asked[0].flags & 0xF0, unsigned(MB_ICONQUESTION));
}
