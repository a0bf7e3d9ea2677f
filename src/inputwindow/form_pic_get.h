#pragma once
// TFormPicGet ("图片处理", global FormPicGet): the picture window of the input
// window's picture boxes. It shows the picture of the input window's pop-up
// component, loads a BMP or JPEG file into it, saves it to a file, acquires
// one from a scanner and stores the shown picture (or the loaded file) into
// the pop-up component. Created for each opening with the input window as
// owner; it releases itself when it closes.
#include <QDialog>
#include <QImage>
#include <QPointer>

class QLabel;
class QScrollArea;
class QToolBar;
class QToolButton;
class TControl;
class TFormInput;

class TFormPicGet : public QDialog {
    Q_OBJECT
public:
    explicit TFormPicGet(TFormInput* owner);
    ~TFormPicGet() override;

    QToolBar* ToolBar = nullptr;
    QToolButton* ToolButtonLoad = nullptr;    // "读入图像文件"
    QToolButton* ToolButtonSaveAs = nullptr;  // "导出图像为文件"
    QToolButton* ToolButtonSelect = nullptr;  // "选择获取图像的设备"
    QToolButton* ToolButtonGet = nullptr;     // "从设备中读入图像"
    QToolButton* ToolButtonSave = nullptr;    // "图像保存到系统中"
    QToolButton* ToolButtonExit = nullptr;    // "放弃退出"
    QScrollArea* ScrollBox = nullptr;
    QLabel* Image = nullptr;  // shows Picture at its own size

    // The window's picture (a bitmap); null when it shows none.
    QImage Picture;
    // The file last loaded with ToolButtonLoad, for the picture shown now.
    QString PicGetFileName;

    void FormCreate();
    // Takes the pop-up component's picture; `viewOnly` (a picture-path
    // control) leaves only the exit button usable.
    void FormShow(bool viewOnly = false);
    void FormClose();
    void FormDestroy();
    void ToolButtonLoadClick();
    void ToolButtonSaveAsClick();
    void ToolButtonSelectClick();
    void ToolButtonGetClick();
    void ToolButtonSaveClick();
    void ToolButtonExitClick();

    // Shows an image as the window's picture.
    void SetPicture(const QImage& image);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Every event of the application passes the scanner's filter while the window exists.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TControl* component() const;
    QPointer<TFormInput> input_;
    bool started_ = false;
};

// The open picture window, nullptr when none is open.
extern TFormPicGet* FormPicGet;
