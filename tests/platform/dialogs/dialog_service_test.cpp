// The production dialog service: a box it shows is also written to standard
// error, so a run without a screen to look at sees what it waits for.
#include "platform/dialogs/dialog_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

TEST(QtDialogs, EveryBoxShownIsAlsoWrittenToStandardError)
{
    const struct {
        unsigned flags;
        const char* kind;
    } cases[] = {
        {MB_OK | MB_ICONERROR, "error"},
        {MB_OK | MB_ICONWARNING, "warning"},
        {MB_YESNO | MB_ICONQUESTION, "question"},
        {MB_OK, "message"},
    };
    QtDialogService service;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Answers the box as soon as it shows.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    box->defaultButton() ? box->defaultButton()->click() : box->buttons().value(0)->click();
        });
        answer.start(20);
        testing::internal::CaptureStderr();
        service.message({QStringLiteral("信息库“/tmp/x.Qel”打不开：file is not a database"), QStringLiteral("打开信息库"), c.flags});
        const QString err = QString::fromLocal8Bit(testing::internal::GetCapturedStderr().c_str());
        EXPECT_TRUE(err.contains(QStringLiteral("qelor: %1 [打开信息库]: 信息库“/tmp/x.Qel”打不开：file is not a database\n")
                                     .arg(QString::fromLatin1(c.kind))))
            << err.toStdString();
    }
}

// A long title is shown whole: the box is wider than the title's text.
TEST(QtDialogs, ABoxIsWideEnoughForItsTitle)
{
    const QString caption = QStringLiteral("系统不承认当前修改，请确定是否字段名称或序号重复");
    QtDialogService service;
    int boxWidth = 0, titleWidth = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                boxWidth = box->width();
                titleWidth = box->fontMetrics().horizontalAdvance(caption);
                box->buttons().value(0)->click();
            }
    });
    answer.start(20);
    testing::internal::CaptureStderr();
    service.message({QStringLiteral("好"), caption, MB_OK});
    testing::internal::GetCapturedStderr();
    EXPECT_GT(titleWidth, 0);
    EXPECT_GT(boxWidth, titleWidth);
}

// A caption that ends with its own patterns is not given them twice.
TEST(QtDialogs, FilterCaptionsShowTheirPatternsOnce)
{
    EXPECT_EQ(QtFilterFromPipeFilter(QStringLiteral("信息库(*.Qel)|*.Qel|所有文件(*.*)|*.*")),
              QStringLiteral("信息库(*.Qel);;所有文件(*.*)"));
    // Captions whose parentheses say less than the patterns get the list.
    EXPECT_EQ(QtFilterFromPipeFilter(QStringLiteral("信息库(*.Qel)或连接文件(*.Dcn)|*.Qel;*.Dcn|图片|*.bmp;*.jpg")),
              QStringLiteral("信息库(*.Qel)或连接文件(*.Dcn) (*.Qel *.Dcn);;图片 (*.bmp *.jpg)"));
    EXPECT_EQ(QtFilterFromPipeFilter(QStringLiteral("两种(*.a;*.b)|*.a;*.b")), QStringLiteral("两种(*.a *.b)"));
}
