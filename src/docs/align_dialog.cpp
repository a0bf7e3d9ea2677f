/*
 * Asks for a horizontal and a vertical alignment with two columns of radio buttons. Execute builds
 * a temporary dialog, shows it modally and hands back the chosen button ids only after OK.
 */
#include "docs/align_dialog.h"
#include "docs/graph_dialog_parts.h"

#include "platform/dialogs/dialog_service.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

TAlignDialog::TAlignDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AlignDialog"));
    setWindowTitle(QStringLiteral("Alignment"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Horz = RadioColumn(*this, row, QStringLiteral(" Horizontal "),
                       {QStringLiteral("No change"), QStringLiteral("Left sides"), QStringLiteral("Centers"),
                        QStringLiteral("Right sides"), QStringLiteral("Space equally")},
                       "Horz");
    Vert = RadioColumn(*this, row, QStringLiteral(" Vertical "),
                       {QStringLiteral("No change"), QStringLiteral("Tops"), QStringLiteral("Centers"),
                        QStringLiteral("Bottoms"), QStringLiteral("Space equally")},
                       "Vert");
    layout->addLayout(row);
    // No callback is passed here; the choices leave the dialog solely through Execute's reference
    // parameters.
    layout->addLayout(DialogButtons(*this, {}));
}

bool TAlignDialog::Execute(int& horizontal, int& vertical)
{
    TAlignDialog dialog;
    // Any result other than OK returns before the assignments, so the caller's two values stay as
    // they were.
    if (Dialogs().showModal(dialog) != mrOk)
        return false;
    horizontal = dialog.Horz->checkedId();
    vertical = dialog.Vert->checkedId();
    return true;
}
