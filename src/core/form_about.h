#pragma once
// The about window TAboutBox ("关于", global AboutBox): borderless, on top,
// centred on the screen, showing "Splash.Jpg" of the open library's folder
// (of the executable's folder while no library is open) or the built-in
// picture, sized to the picture. A click on the picture closes it.
#include <QDialog>

class QLabel;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);
    ~TAboutBox() override;

    QLabel* Image1 = nullptr;
    // Whether Image1 shows a "Splash.Jpg" (false: the built-in picture).
    bool FilePicture = false;

    void FormCreate();
    void FormShow();
    void Image1Click();
    void FormClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TAboutBox* AboutBox;

// The folder whose "Splash.Jpg" the about window shows.
QString AboutPictureFolder();
