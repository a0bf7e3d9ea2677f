// Field placeholders of rich texts and expressions, and the word wrap of
// printed values: values holding marks, quotes and line breaks are put in
// once and never scanned again.
#include "report_fixture.h"

#include "platform/rtf/rtf.h"
#include "reports/report_placeholders.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Checks how placeholders are filled with field values and how printed values are broken to a
// width. The fixture stores one row in a table Odd, whose text itself holds marks, quotes and
// break codes, and opens a query on it. That query is offered through PlaceholderData both for
// names without a table part and for the table "odd", so both kinds of lookup end at the same row.
// The earlier tests call the replacing functions directly with that data; others store a whole
// report and read the texts from the preview or from the prepared pages.
class Placeholders : public ReportLibrary {
protected:
    std::unique_ptr<TADOQuery> odd;
    PlaceholderData data;

    void SetUp() override
    {
        ReportLibrary::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the lines below would go on to use a database that may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().Execute("CREATE TABLE Odd (ID INTEGER PRIMARY KEY, Txt varchar(80), Num int, Price float, Memo text)");
        // The texts go in as parameters, so their quotes need no escaping. The #13#10 in Txt is
        // six plain characters, whereas the memo holds a real line break and blanks at both ends.
        db().Execute("INSERT INTO Odd VALUES (1, :T, 7, 2.5, :M)",
                     {{"T", QStringLiteral("a{[Num]}b[Num]\"'x#13#10y")}, {"M", QStringLiteral("  line1\r\nline2  ")}});
        odd = std::make_unique<TADOQuery>();
        odd->setName(QStringLiteral("OddData"));
        odd->setConnection(&db());
        odd->SQL.setText(QStringLiteral("SELECT * FROM Odd"));
        odd->Open();
        data.plain = odd.get();
        // Resolves the table part of a name such as Odd.Price, without regard to case for this
        // table. The null returned for other names is what the Nobody.Num case runs into.
        data.table = [this](const QString& table) -> TDataSet* {
            if (table.compare(QLatin1String("odd"), Qt::CaseInsensitive) == 0)
                return odd.get();
            if (table == QStringLiteral("(主表)"))
                return &doc();
            return nullptr;
        };
    }
    static QStringList blocks(const QTextDocument& d)
    {
        QStringList out;
        // Gives one entry per text block, so the expected lists show exactly where a paragraph
        // break is left.
        for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
            out << b.text();
        return out;
    }
};

TEST_F(Placeholders, RichTextGetsValueTextsInPlace)
{
    // A single break between paragraphs disappears, while two or three in a row leave one. An
    // unknown name loses its marks but keeps its table part, so {[Odd.Missing]} becomes
    // Odd.Missing. A mark without its partner stays in the text as it is.
    const struct {
        const char* what;
        QString text;  // paragraphs separated by "\n"
        QStringList after;
    } cases[] = {
        {"a field of the report's data set", "Count: {[Num]} pcs", {"Count: 7 pcs"}},
        {"names match without regard to case", "{[num]}/{[ODD.NUM]}", {"7/7"}},
        {"a table part", "{[Odd.Price]}", {"2.5"}},
        {"the master data set by (主表)", "{[(主表).Name]}", {"Apple"}},
        {"a value holding marks, quotes and #13#10 is not scanned again", "<{[Txt]}>", {"<a{[Num]}b[Num]\"'x#13#10y>"}},
        {"a memo's full text, trimmed, its line break kept", "[{[Memo]}]", {"[line1", "line2]"}},
        {"unknown names keep the bare name", "{[Missing]} {[Nobody.Num]} {[Odd.Missing]}",
         {"Missing Nobody.Num Odd.Missing"}},
        {"a closing mark before the first opening one", "]} then {[Num]}", {"]} then 7"}},
        {"an opening mark without a closing one", "{[Num]} and {[Num", {"7 and {[Num"}},
        {"an empty name", "x{[]}y", {"xy"}},
        {"one line break joins the paragraphs", "one\ntwo", {"onetwo"}},
        {"a blank line leaves one break", "one\n\ntwo", {"one", "two"}},
        {"three breaks leave one", "one\n\n\ntwo", {"one", "two"}},
        {"#13#10 written in the text becomes a line break", "{[Num]}#13#10next", {"7", "next"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        // setPlainText makes one block per line, so "one\n\ntwo" starts as three blocks with an
        // empty one in the middle.
        doc.setPlainText(c.text);
        ReplaceRichTextPlaceholders(doc, data);
        EXPECT_EQ(blocks(doc), c.after);
    }
}

TEST_F(Placeholders, ReplacementsTakeThePlaceholdersFormatting)
{
    QTextDocument doc;
    // RTF needs the braces of the placeholder escaped. Only the placeholder is in the bold group,
    // so bold on the 7 can come from nowhere else.
    ReadRtf(QByteArray("{\\rtf1 plain {\\b \\{[Num]\\}} tail}"), doc);
    ReplaceRichTextPlaceholders(doc, data);
    ASSERT_EQ(blocks(doc), QStringList{"plain 7 tail"});
    QTextCursor c(&doc);
    // A cursor's charFormat is that of the character before it. "plain " takes six characters, so
    // position 7 reads the 7, and position 3 reads the "a" of "plain".
    c.setPosition(7);  // after the "7"
    EXPECT_TRUE(c.charFormat().fontWeight() >= QFont::Bold);
    c.setPosition(3);
    EXPECT_FALSE(c.charFormat().fontWeight() >= QFont::Bold);
}

TEST_F(Placeholders, ExpressionNamesAreBoundAsValues)
{
    QHash<QString, QVariant> bound;
    // A name runs from an opening bracket to the next closing one, so "[x[y]" gives "x[y", and the
    // lone "]" before it gives nothing. The second [Num] is not reported again, which leaves seven
    // names.
    BindExpressionPlaceholders(QStringLiteral("[Num]*2 + [Price] + [Odd.Txt] + [Txt] + [Missing] + [Odd.Num] ] [x[y] [Num]"),
                               data, [&](const QString& n, const QVariant& v) {
                                   EXPECT_FALSE(bound.contains(n)) << n.toStdString();  // each name once
                                   bound.insert(n, v);
                               });
    EXPECT_EQ(bound.value(QStringLiteral("Num")), QVariant(7.0));
    EXPECT_EQ(bound.value(QStringLiteral("Price")), QVariant(2.5));
    EXPECT_EQ(bound.value(QStringLiteral("Txt")), QVariant(QStringLiteral("a{[Num]}b[Num]\"'x#13#10y")));
    EXPECT_EQ(bound.value(QStringLiteral("Odd.Txt")), QVariant(QStringLiteral("a{[Num]}b[Num]\"'x#13#10y")));
    EXPECT_EQ(bound.value(QStringLiteral("Odd.Num")), QVariant(7.0));
    // value() also returns an invalid variant for a key that is absent. This check first proves
    // that the unknown name was reported at all, and the next one that it came without a value.
    EXPECT_TRUE(bound.contains(QStringLiteral("Missing")));
    EXPECT_FALSE(bound.value(QStringLiteral("Missing")).isValid());
    EXPECT_TRUE(bound.contains(QStringLiteral("x[y")));
    EXPECT_EQ(bound.size(), 7);
}

TEST_F(Placeholders, ReportsWithoutDetailBandPrintExpressionsOfTheCurrentRecord)
{
    // Title band: the master's current record (Apple) in expressions and a rich text.
    TControl* title = band(TQRBandType::rbTitle, 60);
    // Apple has the quantity 3, so this prints 6.
    expr(title, QStringLiteral("[Qty] * 2"));
    expr(title, QStringLiteral("[Name] + '!'"), 300);
    TControl* rich = add(title, "TQRRichText", QString(), 0, 300);
    rich->SetBounds(0, 20, 300, 20);
    SetPropValue(rich, QStringLiteral("Lines.Strings"), QStringList{QStringLiteral("{\\rtf1 Good: \\{[Name]\\}}")});
    store();
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog& dialog) {
        auto& w = static_cast<TFormRptShow&>(dialog);
        EXPECT_EQ(previewTexts(w), (QStringList{"6", "Apple!"}));
        const TReportPage* page = w.QRPreview->CurrentPage();
        bool richShown = false;
        // The text list checked above has no entry for the rich text, so its item is looked for by
        // kind.
        for (const TPageItem& it : page->items)
            richShown = richShown || (it.kind == TPageItem::RichText && it.text == QStringLiteral("Good: Apple"));
        EXPECT_TRUE(richShown);
        // The stored report is not changed.
        return int(mrOk);
    });
    // The preview is modal: the callback registered above, with its checks, runs inside this call.
    form->MenuInfoDocShowClick();
    NewQuickReportPrv();
    ASSERT_TRUE(QuickReportPrv->LoadQRRep(CurrentStoredReport()));
    TControl* reloaded = ReportBand(QuickReportPrv->Report(), TQRBandType::rbTitle);
    bool kept = false;
    // FindProp is asked first because not every control on the band has Lines. The text searched
    // for stops before the closing brace, since the RTF source has a backslash there.
    for (int i = 0; i < reloaded->ControlCount(); ++i)
        kept = kept || (reloaded->Controls(i)->FindProp(QStringLiteral("Lines")) &&
                        GetPropValue(reloaded->Controls(i), QStringLiteral("Lines.Strings"))
                           .toStringList()
                           .join(QString())
                           .contains(QStringLiteral("{[Name]")));
    EXPECT_TRUE(kept);
}

TEST_F(Placeholders, ReportsWithADetailBandKeepTheirExpressions)
{
    TControl* title = band(TQRBandType::rbTitle, 20);
    // The expression is a quoted string, so left alone it prints the characters [Qty] themselves
    // and not the quantity 3.
    expr(title, QStringLiteral("'[Qty]'"));
    dbText(band(TQRBandType::rbDetail), field("Name"), &doc());
    store();
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog& dialog) {
        EXPECT_EQ(previewTexts(static_cast<TFormRptShow&>(dialog)).first(), QStringLiteral("[Qty]"));
        return int(mrOk);
    });
    form->MenuInfoDocShowClick();
}

TEST(WordWrap, ValuesAreBrokenIntoTheLinesOfTheObjectsWidth)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    const QFontMetrics fm(font);
    // The width is measured with the same font the wrapping uses, so the cases hold whichever font
    // the system really supplies. Ten letters fit, and the 26-letter word cannot.
    const int width = fm.horizontalAdvance(QStringLiteral("abcdefghij"));
    const struct {
        const char* what;
        QString value;
        int lines;  // 1: unchanged, 0: two or more
    } cases[] = {
        {"fits", "short", 1},
        {"empty", "", 1},
        {"words wrap", "alpha beta gamma delta epsilon", 0},
        {"a long word breaks anywhere", "abcdefghijklmnopqrstuvwxyz", 0},
        {"Chinese breaks between characters", "中文字符中文字符中文字符中文字符中文字符", 0},
        {"a line break in the value starts a line", "ab\r\ncd", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString wrapped = WrapToWidth(c.value, font, width);
        if (c.lines == 1) {
            EXPECT_EQ(wrapped, c.value);
            continue;
        }
        // Lines are separated by a lone carriage return, so "ab\r\ncd" comes back as "ab\rcd" and
        // splits into two.
        EXPECT_FALSE(wrapped.contains(QLatin1Char('\n')));
        const QStringList lines = wrapped.split(QLatin1Char('\r'));
        if (c.lines > 1) {
            EXPECT_EQ(lines.size(), c.lines);
        } else {
            EXPECT_GE(lines.size(), 2);
        }
        // Blanks at the ends of a line are left out of the measurement, as a line may keep the
        // space it was broken at.
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line.trimmed()), width) << line.toStdString();
        // Wrapping may change only blanks and breaks. With both removed, the two sides must hold
        // the same characters in the same order.
        EXPECT_EQ(QString(wrapped).remove(QLatin1Char('\r')).remove(QLatin1Char(' ')),
                  QString(c.value).remove(QStringLiteral("\r\n")).remove(QLatin1Char(' ')));
    }
}

TEST_F(Placeholders, DataTextsWithoutAutoSizeWrapWhenPrinted)
{
    TControl* title = band(TQRBandType::rbTitle, 60);
    TControl* wrapped = dbText(title, field("Name"), &doc());
    // Twelve pixels are too narrow for "Apple", so the value has to be broken. The second text
    // shows the same field with AutoSize on and must stay in one piece.
    wrapped->SetBounds(0, 0, 12, 17);
    TControl* autoSized = dbText(title, field("Name"), &doc(), 100);
    SetPropValue(autoSized, QStringLiteral("AutoSize"), true);
    store();
    NewQuickReportPrv();
    ASSERT_TRUE(QuickReportPrv->LoadForPrinting(CurrentStoredReport()));
    // The pages read below are laid out by this call, so it has to come after loading.
    QuickReportPrv->Prepare();
    QStringList texts;
    for (const TPageItem& it : QuickReportPrv->Pages().pages.at(0).items)
        if (it.kind == TPageItem::Text)
            texts << it.text;
    // Stops the test here if an item is missing, because the next lines index both entries.
    ASSERT_EQ(texts.size(), 2);
    // On the page the lines are separated by a line feed, not by the carriage return that
    // WrapToWidth gives.
    EXPECT_GT(texts[0].count(QLatin1Char('\n')), 0);  // broken into lines
    EXPECT_EQ(texts[1], QStringLiteral("Apple"));
    FreeQuickReportPrv();
}

} // namespace
