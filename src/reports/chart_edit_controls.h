#pragma once
// Controls of the chart designer's pages: a radio group (a group box of
// radio buttons in columns whose item index is the value it edits).
#include <QGroupBox>
#include <QList>
#include <QStringList>
#include <functional>

class QRadioButton;

class TChartRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TChartRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

    // The chosen item (-1 none).
    int ItemIndex() const;
    // Chooses an item without running OnClick.
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const { return buttons_.value(index); }
    int Count() const { return int(buttons_.size()); }

    // Runs when the user (or a test, through Click) chooses an item.
    std::function<void()> OnClick;
    // Chooses an item as a click does.
    void Click(int index);

private:
    QList<QRadioButton*> buttons_;
};
