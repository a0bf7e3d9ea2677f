#pragma once
// TFormParaSetup ("面板属性", global FormParaSetup): the panel settings of the
// parameter-window designer: auto size, width and height, bevels, border,
// panel colour and font, and the background picture. It acts at once on the
// open designer's design panel and background picture. The start-up
// designer's twin is TFormStartParaSetup (global FormStartParaSetup).
#include <QDialog>

class DesignPanelSettings;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TFormParaInputDesign;

class TFormParaSetup : public QDialog {
    Q_OBJECT
public:
    explicit TFormParaSetup(TFormParaInputDesign* designer);
    ~TFormParaSetup() override;

    QGroupBox* GroupBox1 = nullptr;  // "面板属性"
    DesignPanelSettings* Settings = nullptr;
    QCheckBox* CheckBoxPanelAutoSize = nullptr;
    QLineEdit* MaskEditPanelWidth = nullptr;
    QLineEdit* MaskEditPanelHeight = nullptr;
    QComboBox* ComboBoxBevelInner = nullptr;
    QComboBox* ComboBoxBevelOuter = nullptr;
    QLineEdit* MaskEditBevelWidth = nullptr;
    QComboBox* ComboBoxBorderType = nullptr;
    QLineEdit* MaskEditBorderWidth = nullptr;
    QPushButton* ButtonFont = nullptr;
    QPushButton* ButtonPaneColor = nullptr;
    QPushButton* ButtonInsBackPic = nullptr;
    QPushButton* OKBtn = nullptr;  // "确定"

    // Shows the design panel's values.
    void FormShow();

private:
    TFormParaInputDesign* designer_;
};

// The start-up designer's panel settings dialog.
class TFormStartParaSetup : public TFormParaSetup {
    Q_OBJECT
public:
    explicit TFormStartParaSetup(TFormParaInputDesign* designer);
    ~TFormStartParaSetup() override;
};

// The open dialogs, nullptr when none is open.
extern TFormParaSetup* FormParaSetup;
extern TFormStartParaSetup* FormStartParaSetup;

// Opens the designer's panel settings dialog (its start-up twin for the
// start-up designer) modally, centred on the main window, and releases it
// when it closes.
void ShowFormParaSetup(TFormParaInputDesign* designer);
