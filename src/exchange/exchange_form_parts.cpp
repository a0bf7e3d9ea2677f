/*
 * Builds controls that exchange windows share and drives their progress display. AddStepDisplay
 * creates the status text and bar hidden, the callback from StepDisplayReport fills and shows
 * them, and StepDisplayScope hides them when the work returns or throws.
 */
#include "exchange/exchange_form_parts.h"

#include "core/form_helpers.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

void AddDestinationRow(QWidget* form, QVBoxLayout* layout, const QString& label, const QString& buttonCaption,
                       QLineEdit*& edit, QPushButton*& button, bool disabled)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, form));
    edit = Named(new QLineEdit(form), "Editdestination");
    edit->setReadOnly(true);
    edit->setEnabled(!disabled);
    row->addWidget(edit, 1);
    button = Named(new QPushButton(buttonCaption, form), "ButtonSelectLib");
    row->addWidget(button);
    layout->addLayout(row);
}

void AddStepDisplay(QWidget* form, QVBoxLayout* layout, QLabel*& status, QProgressBar*& bar)
{
    status = Named(new QLabel(form), "StaticTextTable");
    bar = Named(new QProgressBar(form), "ProgressBar");
    layout->addWidget(status);
    layout->addWidget(bar);
    status->hide();
    bar->hide();
}

StepReport StepDisplayReport(QLabel* status, QProgressBar* bar)
{
    return [status, bar](const QString& text, int position, int count) {
        // Qt turns a bar with the range 0 to 0 into a busy indicator, so a count of 0 gives the
        // range 0 to 1.
        bar->setRange(0, qMax(1, count));
        bar->setValue(position);
        bar->show();
        status->setText(text);
        status->show();
        // Clicks and keys stay queued here, so they cannot start a second action inside the
        // running one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

StepDisplayScope::~StepDisplayScope()
{
    bar_->hide();
    status_->clear();
    status_->hide();
}
