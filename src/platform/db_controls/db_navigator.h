#pragma once
// The record navigator TDBNavigator: ten buttons (nbFirst ... nbRefresh) that
// move, insert, delete, edit, post, cancel and refresh the data set of its
// data source. VisibleButtons chooses the buttons shown. Every button acts
// through the data set, so the data set's own checks (rights, read-only)
// apply to it as to the grid.
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QToolBar>
#include <functional>

class QAction;
class TDataSource;
class TDataSet;

class TDBNavigator : public QToolBar {
    Q_OBJECT
public:
    enum Button { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
    static constexpr int ButtonCount = 10;
    // "nbFirst" ... "nbRefresh", in button order.
    static QString ButtonName(Button b);

    explicit TDBNavigator(QWidget* parent = nullptr);

    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const;

    // The buttons shown, as a bit set of (1 << Button).
    unsigned VisibleButtons() const { return visible_; }
    void SetVisibleButtons(unsigned buttons);
    bool ButtonVisible(Button b) const { return visible_ & (1u << b); }
    void SetButtonVisible(Button b, bool visible);
    static unsigned AllButtons() { return (1u << ButtonCount) - 1; }

    // Deleting asks first ("删除记录吗?").
    bool ConfirmDelete = true;
    // Editing buttons are disabled (the node's rights); the data set checks again.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }

    // The shown buttons share the navigator's width, as a navigator placed
    // at a designed size needs: none goes behind the tool bar's overflow
    // button. Off by default (a navigator in a layout takes its natural size).
    void SetFitButtonsToWidth(bool fit);

    QAction* Action(Button b) const { return actions_[b]; }
    // Runs a button as a click does (errors go to the application's handler).
    void BtnClick(Button b);
    // Called before a button's action and after it has run.
    std::function<void(Button)> BeforeAction;
    std::function<void(Button)> OnClick;
    void UpdateButtons();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitButtons();
    TDataSet* dataSet() const;
    QPointer<TDataSource> source_;
    QMetaObject::Connection stateConnection_, dataConnection_, setConnection_;
    QAction* actions_[ButtonCount] = {};
    unsigned visible_ = AllButtons();
    bool readOnly_ = false;
    bool fitToWidth_ = false;
};

// The program's own picture of a navigator button, with its faded disabled
// form: the buttons show it when the desktop has no icon theme.
QIcon NavigatorButtonPicture(TDBNavigator::Button b);
