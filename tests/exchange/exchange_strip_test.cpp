// Running a group from outside the exchange window: the "自动交换" menu, the
// "@E" command link, an auto task's link; the progress strip, the user's
// exchange right and unknown groups.
#include "core/system_info.h"
#include "exchange/form_data_exchange.h"
#include "exchange_fixture.h"
#include "rules/form_auto_hints.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Notes how the strip looked when a box came up during its run.
class StripWatch : public ScriptedDialogs {
public:
    // True once a message box came up while the exchange window existed. It stays false when the
    // run showed no box or showed it after the window had gone.
    bool seen = false;
    QSize size;
    bool onlyProgress = false;
    bool tool = false;

    // Samples the strip before passing the request on, because the box is raised in the middle of
    // the run and the window is gone when the run returns.
    int message(const MessageRequest& request) override
    {
        if (TFormDataExchange* f = FormDataExchange) {
            seen = true;
            size = f->size();
            tool = f->windowFlags().testFlag(Qt::Tool);
            // isVisible() needs the parents shown too, while isHidden() is true only for a widget
            // hidden itself, so the test tells a real strip from a window that is merely not
            // shown.
            onlyProgress = f->ProgressBar->isVisible() && f->GroupBoxDataset->isHidden() &&
                           f->ComboBoxDataExchangeGroup->isHidden() && f->ButtonExe->isHidden() &&
                           f->ButtonExeGroup->isHidden();
        }
        return ScriptedDialogs::message(request);
    }
};

class ExchangeFromOutside : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // A fatal failure or a skip in the base only returns from its own SetUp; without this
        // check the lines below would use databases that were not set up.
        if (HasFatalFailure() || IsSkipped())
            return;
        SystemInfo.UserAutoExchange = true;
        makeGoods(library(), "A");
        for (const char* code : {"K1", "K2", "K3"})
            addGoods(library(), "A", code, QStringLiteral("goods ") + code, 1);
        makeGoods(*other, "B");
        // Name is NOT NULL here, which lets a test make the second exchange fail on a single
        // source row.
        other->Execute("CREATE TABLE D ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(20), "
                       "[Name] varchar(50) NOT NULL)");
        // The exchange table must exist before define() adds rows to it.
        CreateOrUpgradeDataExchange(library());
        define("nightly", "to B", "B");
        define("nightly", "to D", "D");
    }
    // Adds an exchange from the library's A to a table of the other database. The empty connection
    // means the library itself, and 0 marks a table rather than a statement. No field map is
    // saved, so fields pair by name.
    void define(const QString& group, const QString& caption, const QString& target)
    {
        ExchangeStore store(library());
        ExchangeRow row = store.AddExchange(group, caption);
        store.SaveSide(row, true, {QString(), "A", 0});
        store.SaveSide(row, false, {otherConnection, target, 0});
    }
};

struct Entry {
    const char* name;
    std::function<void(TMainForm&, const QString& group)> run;
};

const Entry entries[] = {
    {"link", [](TMainForm& f, const QString& g) { f.URLOptions(QStringLiteral("@E:") + g); }},
    {"auto task", [](TMainForm&, const QString& g) { RunAutoTaskLink(QStringLiteral("@E:") + g, nullptr); }},
    {"menu",
     [](TMainForm& f, const QString& g) {
         // Fills the menu first, since the loop looks for the group among its actions.
         f.AppendAutoExchMenu();
         for (QAction* a : f.MenuAutoExchangeItems->actions())
             if (a->text().compare(g.trimmed(), Qt::CaseInsensitive) == 0)
                 a->trigger();
     }},
};

TEST_P(ExchangeFromOutside, EveryEntryRunsTheGroupInTheStrip)
{
    // Running total over the entries: the exchanges append the three goods again, so both targets
    // hold 3, then 6, then 9 rows.
    int expected = 0;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        StripWatch d;
        d.expectMessage(QStringLiteral("数据交换完毕"), IDOK, QStringLiteral("数据交换"));
        // The link's group is found whatever its case and blanks.
        e.run(*form, std::string(e.name) == "menu" ? QStringLiteral("nightly") : QStringLiteral(" NIGHTLY"));
        expected += 3;
        EXPECT_EQ(count(*other, "B"), expected);
        EXPECT_EQ(count(*other, "D"), expected);
        EXPECT_TRUE(d.seen);
        EXPECT_EQ(d.size, QSize(400, 50));
        EXPECT_TRUE(d.onlyProgress);
        EXPECT_TRUE(d.tool);
        // The global pointer is null again, so the next entry starts without a window left over.
        EXPECT_EQ(FormDataExchange, nullptr);
    }
}

TEST_P(ExchangeFromOutside, RefusedWithoutTheRightAndForAnUnknownGroup)
{
    SystemInfo.UserAutoExchange = false;
    {
        // The link and the auto task stop silently; the entry itself refuses.
        ScriptedDialogs d;
        form->URLOptions(QStringLiteral("@E:nightly"));
        RunAutoTaskLink(QStringLiteral("@E:nightly"), nullptr);
        // Registered after the two silent calls, so this box belongs to the direct call below.
        d.expectMessage(QStringLiteral("没有执行数据交换的权限"));
        form->RunExchangeGroup(QStringLiteral("nightly"), false);
    }
    EXPECT_EQ(count(*other, "B"), 0);

    SystemInfo.UserAutoExchange = true;
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("没有找到数据交换组“weekly”"));
    form->URLOptions(QStringLiteral("@E:weekly"));
    EXPECT_FALSE(d.messages().join("|").contains(QStringLiteral("数据交换完毕")));
    EXPECT_EQ(FormDataExchange, nullptr);
}

TEST_P(ExchangeFromOutside, FailingExchangeIsReportedAndTheGroupStops)
{
    // B takes the NULL name, D refuses it at the third row.
    library().Execute("UPDATE A SET Name=NULL WHERE Code='K3'");
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("第3行"));
    form->URLOptions(QStringLiteral("@E:nightly"));
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(d.messages().size(), 1);
    const QString m = d.messages()[0];
    EXPECT_TRUE(m.contains(QStringLiteral("数据交换“to D”没有完成"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("to B"))) << m.toStdString();
    // The first exchange went in, the failing one wrote nothing.
    EXPECT_EQ(count(*other, "B"), 3);
    // K1 and K2 were valid for D as well, yet their rows do not stay after K3 fails.
    EXPECT_EQ(count(*other, "D"), 0);
    EXPECT_EQ(FormDataExchange, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, ExchangeFromOutside,
                         testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL), LibraryBackendName);

}  // namespace
