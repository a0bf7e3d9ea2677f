#pragma once
// The data-set procedure editor TFormPostProcSetup ("触发器存储过程", global
// FormPostProcSetup): for one data set of the current node ("(主表)" or a
// detail table) and one of five moments it edits the procedure text, the
// trigger fields and the data sets refreshed afterwards.
//
// The master's procedures are written into the node's Template row whenever
// the shown procedure is saved (moving to the data-set choice or the moment
// choice, and "确  定"). A detail table's go into the node's detail-table tree
// and reach the library only with "确  定", which stores the whole tree;
// closing the window otherwise drops them (the tree is read again).
#include "core/dataset_proc_settings.h"

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class TCodeEditor;
class ScriptEditorCompletion;
class TDataSet;

class TFormPostProcSetup : public QDialog {
    Q_OBJECT
public:
    explicit TFormPostProcSetup(QWidget* owner = nullptr);
    ~TFormPostProcSetup() override;

    QComboBox* ComboBoxDataSet = nullptr;          // "数据源(集)："
    QGroupBox* RadioGroupSQLProc = nullptr;        // "过程触发状态："
    QButtonGroup* Moments = nullptr;               // its five choices, ids in moment order
    QListWidget* CheckListBoxTouchFields = nullptr;  // "触发字段：", ticked = trigger field
    QListWidget* CheckListBoxRefresh = nullptr;      // "数据源(集)刷新：", ticked = refreshed
    TCodeEditor* MemoProc = nullptr;             // the procedure text
    ScriptEditorCompletion* MemoProcCompletion = nullptr;
    QPushButton* ButtonDelProc = nullptr;          // "清空/删除当前过程"
    QPushButton* ButtonOK = nullptr;               // "确  定"

    void FormCreate();
    void FormShow();
    // Without "确  定" the detail tables' changes are dropped.
    void FormClose();
    void ComboBoxDataSetEnter() { SaveProc(); }
    void RadioGroupSQLProcEnter() { SaveProc(); }
    void ComboBoxDataSetClick() { ReadProc(); }
    void RadioGroupSQLProcClick() { ReadProc(); }
    void MemoProcKeyPress();
    void ButtonDelProcClick();
    void ButtonOkClick();

    // Shows the procedure of the chosen data set and moment.
    void ReadProc();
    // Stores the procedure shown (of the data set and moment it was read for).
    void SaveProc();
    void ShowCheckListBoxTouchFields(const QStringList& ticked, TDataSet* dataSet);
    void ShowCheckListBoxRefresh(const QStringList& ticked);

    // The moment chosen.
    DataSetProcMoment ChosenMoment() const;
    void ChooseMoment(DataSetProcMoment moment);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the window shows: read for this data set and moment.
    QString shownDataSet_;
    bool shown_ = false;
    bool shownMaster_ = false;
    DataSetProcMoment shownMoment_ = DataSetProcMoment::AfterPost;
    // The stored trigger fields of what is shown, and whether the field list
    // could show them (the data set is open).
    QString storedFields_;
    bool fieldsListed_ = false;
    bool saved_ = false;
    bool closed_ = false;
};

extern TFormPostProcSetup* FormPostProcSetup;

// The moments' captions in the order of the choice.
const QStringList& DataSetProcMomentCaptions();
