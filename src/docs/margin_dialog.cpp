/*
 * Edits four margins in spin boxes and hands them back as one rectangle. Execute fills the dialog
 * from the caller's rectangle and replaces it after OK; on any other result the caller's values
 * stay untouched.
 */
#include "docs/margin_dialog.h"
#include "docs/graph_dialog_parts.h"

#include "platform/dialogs/dialog_service.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

TMarginDialog::TMarginDialog(const TMarginRect& margins, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("MarginDialog"));
    setWindowTitle(QStringLiteral("Background Margins"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" Enter Margins in Percent "), this);
    auto* form = new QFormLayout(box);
    // The range must be set before the value: a new QSpinBox runs from 0 to 99, so a margin of -20
    // would be clamped to 0.
    auto spin = [&](const char* caption, int value) {
        auto* s = new QSpinBox(box);
        s->setRange(-100, 100);
        s->setValue(value);
        form->addRow(QString::fromLatin1(caption), s);
        return s;
    };
    LeftMargin = spin("Left:", margins.Left);
    TopMargin = spin("Top:", margins.Top);
    RightMargin = spin("Right:", margins.Right);
    BottomMargin = spin("Bottom:", margins.Bottom);
    layout->addWidget(box);
    layout->addLayout(DialogButtons(*this, {}));
}

TMarginRect TMarginDialog::Margins() const
{
    // The values are matched to TMarginRect by position, so they must follow the order of its
    // fields.
    return {LeftMargin->value(), TopMargin->value(), RightMargin->value(), BottomMargin->value()};
}

bool TMarginDialog::Execute(TMarginRect& margins)
{
    TMarginDialog dialog(margins);
    if (Dialogs().showModal(dialog) != mrOk)
        return false;
    margins = dialog.Margins();
    return true;
}
