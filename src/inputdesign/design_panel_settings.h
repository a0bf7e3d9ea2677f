#pragma once
// The settings every designer's panel dialog offers for its design panel:
// auto size, width and height, the inner and outer bevel and the bevel width,
// the border and its width, the panel's colour and font (the default of the
// controls on it) and its background picture. The editors are made here and
// laid out by the dialog; every edit acts at once on the panel, there is no
// cancel.
#include <QObject>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TControl;
class TPicture;

class DesignPanelSettings : public QObject {
    Q_OBJECT
public:
    // The editors become children of `parent`.
    explicit DesignPanelSettings(QWidget* parent);

    QCheckBox* CheckBoxPanelAutoSize = nullptr;  // "自动大小"
    QLineEdit* MaskEditPanelWidth = nullptr;     // "宽度："
    QLineEdit* MaskEditPanelHeight = nullptr;    // "高度："
    QComboBox* ComboBoxBevelInner = nullptr;     // "内斜面": "无", "下陷", "凸起", "空白"
    QComboBox* ComboBoxBevelOuter = nullptr;     // "外斜面"
    QLineEdit* MaskEditBevelWidth = nullptr;     // "斜面宽度"
    QComboBox* ComboBoxBorderType = nullptr;     // "无", "单框"
    QLineEdit* MaskEditBorderWidth = nullptr;    // "边框宽度"
    QPushButton* ButtonFont = nullptr;           // "字体"
    QPushButton* ButtonPaneColor = nullptr;      // "面板颜色"
    QPushButton* ButtonInsBackPic = nullptr;     // "背景"

    // What the editors act on; set before Fill.
    TControl* Panel = nullptr;
    TControl* Background = nullptr;
    // Run after the panel's size changed (the designer fits its scroll area).
    std::function<void()> PanelResized;
    // The caption of the message about a file that is no picture.
    QString Caption;

    // Shows the panel's values.
    void Fill();

    void CheckBoxPanelAutoSizeClick();
    void ComboBoxBevelInnerChange();
    void ComboBoxBevelOuterChange();
    void ComboBoxBorderTypeChange();
    // Applies a number edit's value when it was changed since it was filled;
    // a text that is no integer raises the conversion error.
    void NumberEditExit(QLineEdit* edit);
    void ButtonPaneColorClick();
    void ButtonFontClick();
    void ButtonInsBackPicClick();

private:
    bool filling_ = false;
};

// The designers' picture-open dialog ("打开图像"); an empty name when cancelled.
QString AskDesignPictureFile();
// Loads a picture file into `picture`; false, with the picture untouched,
// when the file cannot be read or holds no picture.
bool LoadDesignPictureFile(const QString& file, TPicture* picture);
// Asks for a picture file with the shared picture-open dialog and loads it
// into the image; cancelling removes the image's picture, a file that is no
// picture keeps the one there was and says so (caption `caption`).
void LoadDesignPicture(TControl* image, const QString& caption);
