#pragma once
// The settings of a grid placed on an input window design ("当前表格界面设置"):
// TFormGridEHStyleSetForInput for a TDBGridEh, TFormGridStyleSetForInput for
// a plain TDBGrid. Both share the column page ("列属性") and the input-help
// page ("辅助录入", the help of the grid's fields in the design's input-help
// tree); each has its own grid page ("表格属性"). Every edit acts on the grid
// at once; the only button, "确定", closes.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class TControl;
class TDataSet;
class TFormInputDesign;
class TPersistent;
class TTreeNode;

class GridStyleSetForInput : public QDialog {
    Q_OBJECT
public:
    GridStyleSetForInput(TFormInputDesign* designer, const char* gridClass, int width);

    TControl* Grid() const { return grid_; }

    QTabWidget* PageControlGridStyleSet = nullptr;
    QWidget* TabSheetGridSet = nullptr;
    QWidget* TabSheetColsSet = nullptr;
    QWidget* TabSheetHelpInput = nullptr;
    QPushButton* ButtonOK = nullptr;

    // Column page
    QComboBox* FieldComb = nullptr;  // "当前设定列(字段):"
    QPushButton* ButtonColColor = nullptr;
    QCheckBox* CheckBoxColReadOnly = nullptr;
    QLineEdit* EditColWidth = nullptr;
    QLineEdit* EditColCaption = nullptr;
    QPushButton* ButtonTitleColor = nullptr;
    QPushButton* ButtonColFont = nullptr;
    QPushButton* ButtonColTitleFont = nullptr;
    QPushButton* ButtonColProReset = nullptr;
    QPlainTextEdit* MemoPickList = nullptr;

    // Input-help page
    QComboBox* ComboBoxHlpField = nullptr;  // "辅助字段:"
    QComboBox* ComboBoxSelTable = nullptr;  // "信息表:"
    QPlainTextEdit* MemoSQL = nullptr;      // "SQL:"
    QPushButton* ButtonUseSQL = nullptr;    // "▼"
    QComboBox* ComboBoxSelField = nullptr;  // "推测字段："
    QListWidget* CheckListBoxFields = nullptr;  // "附带字段："
    QTableWidget* StringGridFieldsRep = nullptr;  // "字段替换关系："
    QComboBox* ComboBoxFieldsRep = nullptr;
    QPushButton* ButtonSaveCurFieldHlp = nullptr;  // "保存当前辅助"
    QPushButton* ButtonRemoveHlp = nullptr;        // "撤销当前辅助"

    // Shows the designer's selected control when it is exactly of this dialog's class.
    void FormShow();
    virtual void ReadCurDbGridPro();

    // The first column whose field name equals `FieldName` exactly, or nullptr.
    TPersistent* FindMainGridCurCol(const QString& FieldName) const;
    void FieldCombChange();
    void ButtonColColorClick();
    void CheckBoxColReadOnlyClick();
    void EditColWidthChange();
    void EditColCaptionChange();
    void ButtonTitleColorClick();
    void ButtonColFontClick();
    void ButtonColTitleFontClick();
    void ButtonColProResetClick();
    void MemoPickListExit();

    // The grid's data set (nullptr without a data source or data set) and its
    // key in the input-help tree.
    TDataSet* GridDataSet() const;
    QString GridDataSetName() const;

    // The help tree under a data-set name: the root is found, or appended when missing.
    TTreeNode* GetNodeOfTableORSQL(const QString& Name);
    int GetCurDetailTablesInputHelpFieldsCount(const QString& Name);
    QString GetCurDetailTablesInputHelpFieldName(const QString& Name, int Index);
    QString GetCurDetailTablesInputHelpFieldHelpTableName(const QString& Name, const QString& Field);
    QString GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& Name, const QString& Field);
    int GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& Name, const QString& Field);
    QString GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& Name, const QString& Field, int Index);
    int GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& Name, const QString& Field);
    QString GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& Name, const QString& Field, int Index);
    QString GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& Name, const QString& Field,
                                                              const QString& Replaced);
    void DelCurDetailTablesInputHelpFieldName(const QString& Name, const QString& Field);
    void AddCurDetailTablesInputHelpFieldName(const QString& Name, const QString& Field);
    void SetCurDetailTablesInputHelpFieldHelpTableName(const QString& Name, const QString& Field, const QString& Source);
    void SetCurDetailTablesInputHelpFieldHelpFieldName(const QString& Name, const QString& Field, const QString& Key);
    void AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& Name, const QString& Field,
                                                               const QString& Shown);
    void AddCurDetailTablesInputHelpFieldReplaceFieldName(const QString& Name, const QString& Field,
                                                         const QString& Replaced);
    void AddCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& Name, const QString& Field,
                                                           const QString& Replacing, const QString& Replaced);

    void TabSheetHelpInputEnter();
    void ComboBoxHlpFieldChange();
    void ComboBoxSelTableDropDown();
    void ComboBoxSelTableChange();
    void ButtonUseSQLClick();
    void ComboBoxSelFieldChange();
    void StringGridFieldsRepSelectCell(int Col, int Row);
    void ComboBoxFieldsRepDropDown();
    void ComboBoxFieldsRepChange();
    void ButtonSaveCurFieldHlpClick();
    void ButtonRemoveHlpClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The column page's controls of this dialog's own (the footer group).
    virtual void columnChosen(TPersistent*) {}
    void chooseColor(TPersistent* holder, const char* property);
    void chooseFont(TPersistent* holder, const char* property);
    // Runs a handler unless the dialog is being filled; errors are shown.
    std::function<void()> handler(std::function<void()> action);
    QVBoxLayout* colsLayout_ = nullptr;
    QVBoxLayout* gridLayout_ = nullptr;
    TFormInputDesign* designer_;
    TControl* grid_ = nullptr;
    bool filling_ = false;

private:
    void buildColumnPage();
    void showColumn(const TPersistent* col);
    void buildHelpPage();
    TTreeNode* helpFieldNode(const QString& Name, const QString& Field);
    TTreeNode* helpFieldKey(const QString& Name, const QString& Field, const char* key);
    const char* gridClass_;
    int repCol_ = 1;
    int repRow_ = 1;
};

class TFormGridEHStyleSetForInput : public GridStyleSetForInput {
    Q_OBJECT
public:
    explicit TFormGridEHStyleSetForInput(TFormInputDesign* designer);

    QCheckBox* CheckBoxDBGridVisible = nullptr;
    QCheckBox* CheckBoxGridBorder = nullptr;
    QCheckBox* CheckBoxShowNo = nullptr;
    QCheckBox* CheckBoxShowColLines = nullptr;
    QCheckBox* CheckBoxShowRowLines = nullptr;
    QCheckBox* CheckBoxDBGridReadOnly = nullptr;
    QCheckBox* CheckBoxMultTitle = nullptr;
    QSpinBox* SpinEditFrozenCols = nullptr;
    QSpinBox* SpinEditTitleHeight = nullptr;
    QSpinBox* SpinEditTitleLines = nullptr;
    QSpinBox* SpinEditRowHeight = nullptr;
    QSpinBox* SpinEditFooterRowCount = nullptr;
    QPushButton* PanelGridFont = nullptr;
    QPushButton* PanelGridTitleFont = nullptr;
    QPushButton* PanelFooterFont = nullptr;
    QPushButton* PanelGridColor = nullptr;
    QPushButton* PanelGridFixedColor = nullptr;
    QPushButton* PanelOddRowColor = nullptr;
    QPushButton* PanelEvenRowColor = nullptr;
    QPushButton* PanelFooterColor = nullptr;
    QListWidget* CheckListBoxShowFields = nullptr;

    QGroupBox* GroupBoxFooters = nullptr;
    QComboBox* ComboBoxFooterRowNo = nullptr;
    QComboBox* ComboBoxValueType = nullptr;
    QLineEdit* EditStringValue = nullptr;
    QLineEdit* EditFootersEditMaskDisp = nullptr;
    QCheckBox* CheckBoxEndEllipsis = nullptr;
    QCheckBox* CheckBoxWordWrap = nullptr;
    QComboBox* ComboBoxFootersAlignment = nullptr;
    QPushButton* PanelFootersFont = nullptr;
    QPushButton* ShapeFootersColor = nullptr;
    QComboBox* ComboBoxSepcFieldName = nullptr;

    void ReadCurDbGridPro() override;
    void SpinEditFooterRowCountChange();
    void CheckListBoxShowFieldsClickCheck(int Index);
    void ComboBoxFooterRowNoChange();
    // The chosen column's footer item for the chosen row, or nullptr.
    TPersistent* CurFooter() const;

protected:
    void columnChosen(TPersistent* column) override;

private:
    void showSwatches();
};

class TFormGridStyleSetForInput : public GridStyleSetForInput {
    Q_OBJECT
public:
    explicit TFormGridStyleSetForInput(TFormInputDesign* designer);

    QCheckBox* CheckBoxGridBorder = nullptr;
    QCheckBox* CheckBoxShowColLines = nullptr;
    QCheckBox* CheckBoxShowRowLines = nullptr;
    QCheckBox* CheckBoxDBGridReadOnly = nullptr;
    QCheckBox* CheckBoxDBGridVisible = nullptr;
    QPushButton* ButtonGridFont = nullptr;
    QPushButton* ButtonGridTitleFont = nullptr;
    QPushButton* ButtonGridColor = nullptr;
    QPushButton* ButtonGridFixedColor = nullptr;
    QListWidget* CheckListBoxShowFields = nullptr;
    QCheckBox* CheckBoxShowHorizontal = nullptr;  // "显示为水平滚动条"

    void ReadCurDbGridPro() override;
    void CheckListBoxShowFieldsClickCheck(int Index);
    void CheckBoxShowHorizontalClick();
    bool GetCurDetailTablesShowHorizontal(const QString& Name);
    void SetCurDetailTablesShowHorizontal(const QString& Name, bool Flag);
};

// The open dialogs, nullptr when none is open.
extern TFormGridEHStyleSetForInput* FormGridEHStyleSetForInput;
extern TFormGridStyleSetForInput* FormGridStyleSetForInput;
