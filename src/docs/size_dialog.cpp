/*
 * Asks for a horizontal and a vertical size rule and returns them as item indexes. The dialog
 * changes no boxes itself; Execute passes the two choices to its caller.
 */
#include "docs/size_dialog.h"
#include "docs/graph_dialog_parts.h"

#include "platform/dialogs/dialog_service.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

TSizeDialog::TSizeDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SizeDialog"));
    setWindowTitle(QStringLiteral("Size"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // Both columns share this list, and its order defines the numbers returned by Execute: "Grow
    // to largest" is 2.
    const QStringList items{QStringLiteral("No Change"), QStringLiteral("Shrink to smallest"),
                            QStringLiteral("Grow to largest")};
    HorzSize = RadioColumn(*this, row, QStringLiteral(" Horizontal "), items, "HorzSize");
    VertSize = RadioColumn(*this, row, QStringLiteral(" Vertical "), items, "VertSize");
    layout->addLayout(row);
    layout->addLayout(DialogButtons(*this, {}));
}

bool TSizeDialog::Execute(int& horizontal, int& vertical)
{
    TSizeDialog dialog;
    // On cancel the caller's two variables keep their previous values.
    if (Dialogs().showModal(dialog) != mrOk)
        return false;
    horizontal = dialog.HorzSize->checkedId();
    vertical = dialog.VertSize->checkedId();
    return true;
}
