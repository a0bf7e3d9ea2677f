/*
 * Lays radio buttons out column by column in one exclusive group and turns the checked button's
 * position into the edited value and back.
 */
#include "reports/chart_edit_controls.h"

#include "platform/exception_path.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TChartRadioGroup::TChartRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent)
{
    auto* layout = new QGridLayout(this);
    auto* group = new QButtonGroup(this);
    // Keeps the division below from meeting a zero column count.
    columns = qMax(1, columns);
    // Rounds up: 5 items in 2 columns give 3 rows, and since items fill downwards, item 3 lands at
    // row 0, column 1.
    const int rows = int((items.size() + columns - 1) / columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group->addButton(button, i);
        layout->addWidget(button, i % rows, i / rows);
        buttons_ << button;
    }
    // idClicked follows a click, including the one Click makes, but not setChecked, so
    // SetItemIndex leaves OnClick alone.
    connect(group, &QButtonGroup::idClicked, this, [this](int) {
        if (OnClick)
            GuardedCall([this] { OnClick(); });
    });
}

int TChartRadioGroup::ItemIndex() const
{
    for (int i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return i;
    return -1;
}

void TChartRadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < buttons_.size()) {
        buttons_[index]->setChecked(true);
        return;
    }
    // No choice: the exclusive group lets no button go unchecked on its own.
    if (QRadioButton* chosen = Button(ItemIndex())) {
        chosen->group()->setExclusive(false);
        chosen->setChecked(false);
        chosen->group()->setExclusive(true);
    }
}

void TChartRadioGroup::Click(int index)
{
    if (QRadioButton* button = Button(index))
        button->click();
}
