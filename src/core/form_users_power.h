#pragma once
// The users-and-rights window TFormUsersPower ("权限设置", global
// FormUsersPower): starts and stops power management, creates, copies and
// deletes users, changes passwords and sets the eight powers per node.
//
// The powers of the chosen user are edited in a working copy held by the
// window (the user's `UserPower` rows, the node's `Template` columns where
// the user has none); "应用权限" and "复制" write it to `UserPower`. The
// `Template` columns, the defaults of users without rows, are never changed
// by browsing or editing users.
#include "core/node_power.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFormUsersPower : public QDialog {
    Q_OBJECT
public:
    explicit TFormUsersPower(QWidget* owner = nullptr);
    ~TFormUsersPower() override;

    QPushButton* ButtonStartupPower = nullptr;  // "启动权限管理"
    QPushButton* ButtonStopPower = nullptr;     // "撤销权限管理"
    QGroupBox* GroupBoxPowerSet = nullptr;      // "操作者及其权限设置"
    QComboBox* ComboBoxUsers = nullptr;
    QPushButton* ButtonNewUser = nullptr;       // "新建"
    QPushButton* ButtonDelUser = nullptr;       // "删除"
    QPushButton* ButtonUserCopy = nullptr;      // "复制"
    QGroupBox* GroupBoxPassWord = nullptr;      // "口令设置"
    QLineEdit* EditOldPass = nullptr;
    QLineEdit* EditNewPass = nullptr;
    QLineEdit* EditVerifyPass = nullptr;
    QPushButton* ButtonPassWord = nullptr;      // "修改"
    QGroupBox* GroupBoxUserPower = nullptr;     // "权限"
    QTreeWidget* TreeTemplate = nullptr;
    QCheckBox* DBCheckBoxNodeVisible = nullptr;
    QGroupBox* GroupBoxPower = nullptr;         // "当前信息操作权限"
    QCheckBox* DBCheckBoxGridVisible = nullptr;
    QCheckBox* DBCheckBoxGridReadOnly = nullptr;
    QCheckBox* DBCheckBoxPanel = nullptr;
    QCheckBox* DBCheckBoxPanelReadOnly = nullptr;
    QCheckBox* DBCheckBoxReplort = nullptr;
    QCheckBox* DBCheckBoxChart = nullptr;
    QCheckBox* DBCheckBoxChartCanEdit = nullptr;
    QCheckBox* CheckBoxOption = nullptr;
    QCheckBox* CheckBoxOptionCanEdit = nullptr;
    QCheckBox* CheckBoxAutoExchange = nullptr;
    QCheckBox* CheckBoxAutoExchangeClient = nullptr;
    QPushButton* ButtonApply = nullptr;         // "应用权限"

    // The power check box of a right.
    QCheckBox* PowerCheckBox(NodeRight right) const;

    void FormShow();
    // The user list as the drop-down shows it.
    void ComboBoxUsersDropDown();
    void ComboBoxUsersChange();
    // Chooses a user of the list by name and runs ComboBoxUsersChange; false when not listed.
    bool ChooseUser(const QString& name);
    void TreeTemplateChange(QTreeWidgetItem* node);
    // Selects the node of that ID in the window's tree; false when absent.
    bool SelectNode(int nodeId);
    // A click of a power check box (its new state already set).
    void PowerCheckBoxClick(NodeRight right);
    void ButtonApplyClick();
    void ButtonNewUserClick();
    void ButtonUserCopyClick();
    void ButtonDelUserClick();
    void ButtonPassWordClick();
    void ButtonStartupPowerClick();
    void ButtonStopPowerClick();
    void FormClose();

    // The chosen user ("" when none) and the working copy of its powers.
    QString ChosenUser() const { return chosen_; }
    NodePowers WorkingPowers(int nodeId) const { return work_.value(nodeId); }

private:
    bool hasUsers() const;
    void fillUsers();
    void loadWorkingCopy();
    void buildTree();
    // TableTemplate's filter as it was before the tree was first built.
    void restoreTemplate();
    void showNodePowers();
    void writeUserPowers(const QString& userName);
    // The stored name of a user (exact, else the one match without regard to case); "" when none.
    QString findUser(const QString& name) const;

    QString chosen_;
    int currentNode_ = -1;
    // Node IDs in Template order with the working powers.
    QList<int> nodes_;
    QMap<int, NodePowers> work_;
    bool templateSaved_ = false;
    bool templateOpened_ = false;
    QString savedFilter_;
    bool savedFiltered_ = false;
};

extern TFormUsersPower* FormUsersPower;

// Creates the window when needed (owner: `owner`), runs FormShow, shows it
// modally through the dialog service (object name "FormUsersPower"), then
// FormClose and release. Returns the modal result.
int ShowFormUsersPower(QWidget* owner);
