#include "core/progress_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressWindow::ProgressWindow(QWidget* owner, const QString& caption, const QString& text) : QDialog(owner)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(text, this);
    // Its texts name nodes, tables and files: shown as they are, never as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setMinimumWidth(360);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 0);  // a moving bar: the step does not say how far it is
    bar_->setTextVisible(false);
    layout->addWidget(label_);
    layout->addWidget(bar_);
}

void ProgressWindow::setText(const QString& text)
{
    label_->setText(text);
}

QString ProgressWindow::text() const
{
    return label_->text();
}

void ProgressWindow::showNow()
{
    show();
    raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

QString FileSizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}
