// The program's own modules: each one the tree builds loads with every
// symbol bound and gives the function the program takes from it; a module
// that is not there, or a function it lacks, comes back empty with the
// reason. (The chart module takes the chart classes from the program, so it
// loads only into one that has them: the chart tests make its views.)
#include "platform/program_module.h"

#include <gtest/gtest.h>

TEST(ProgramModule, EveryModuleLoadsAndExportsItsEntry)
{
    struct Case {
        const char* module;
        const char* symbol;
    };
    for (const Case& c : {Case{"editor", "qelorCreateCodeEditor"}, Case{"metafile", "qelorMetafileToSvg"},
                          Case{"access", "qelorOpenAccessFile"}, Case{"tls", "qelorCreateTlsSocket"},
                          Case{"expr", "qelorCreateExpressionEngine"}, Case{"svg", "qelorReadSvg"},
                          Case{"svg", "qelorWriteSvg"}}) {
        QString why;
        EXPECT_NE(ProgramModuleSymbol(c.module, c.symbol, &why), nullptr) << c.module << " " << c.symbol << ": "
                                                                           << why.toStdString();
    }
}

TEST(ProgramModule, AMissingModuleOrFunctionSaysWhy)
{
    struct Case {
        const char* module;
        const char* symbol;
        const char* reason;  // part of the reason given
    };
    for (const Case& c : {Case{"nosuchmodule", "qelorAnything", "libqelor_nosuchmodule.so"},
                          Case{"metafile", "qelorNoSuchFunction", "qelorNoSuchFunction"}}) {
        QString why;
        EXPECT_EQ(ProgramModuleSymbol(c.module, c.symbol, &why), nullptr) << c.module;
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.reason))) << why.toStdString();
        // Asked again, the module is not looked for again and says the same.
        QString again;
        EXPECT_EQ(ProgramModuleSymbol(c.module, c.symbol, &again), nullptr);
        EXPECT_EQ(again, why);
    }
}
