#include "params/command_link.h"

#include <gtest/gtest.h>

TEST(CommandLinkPart, FindsTheLinkAfterTheLibraryFolderIsTakenOut)
{
    const struct {
        const char* name;
        QString text;
        QString library;
        QString link;  // null: an ordinary address
    } cases[] = {
        {"bare link", "@T:12:G", "/srv/lib/Shop.Qel", "@T:12:G"},
        {"link made a file address by the browser", "file:///srv/lib/@T:12:I:7", "/srv/lib/Shop.Qel", "@T:12:I:7"},
        {"link in a sub-folder page", "file:///srv/lib/pages/@F:日结", "/srv/lib/Shop.Qel", "@F:日结"},
        {"fields after the first @ are kept as written", "x@O:a@b c ", "/srv/lib/Shop.Qel", "@O:a@b c "},
        {"lower-case command is still a link", "@t:12:G", "", "@t:12:G"},
        {"ordinary page", "http://example.com/a.htm", "/srv/lib/Shop.Qel", QString()},
        {"empty text", "", "/srv/lib/Shop.Qel", QString()},
        // The library's own folder may hold an "@": its pages are no links.
        {"page of a library folder holding @", "file:///home/a@b/lib/page.htm", "/home/a@b/lib/Shop.Qel", QString()},
        {"folder found without regard to case", "FILE:///HOME/A@B/LIB/page.htm", "/home/a@b/lib/Shop.Qel", QString()},
        {"folder written with backslashes", "\\home\\a@b\\lib\\page.htm", "/home/a@b/lib/Shop.Qel", QString()},
        {"link in a page of such a folder", "file:///home/a@b/lib/@E:sync", "/home/a@b/lib/Shop.Qel", "@E:sync"},
        {"no library open: nothing is taken out", "file:///home/a@b/lib/page.htm", "", "@b/lib/page.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = CommandLinkPart(c.text, c.library);
        EXPECT_EQ(link, c.link);
        EXPECT_EQ(link.isNull(), c.link.isNull());
    }
}
