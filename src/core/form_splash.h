#pragma once
// The splash window TFormSplash (global FormSplash, nullptr when absent):
// borderless, white, slightly transparent, centred on the desktop, showing
// one picture Image1 ("Splash.Jpg"/"Splash.Jpeg" beside the executable, or
// the built-in picture).
#include <QWidget>

class QLabel;

class TFormSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFormSplash(QWidget* parent = nullptr);
    ~TFormSplash() override;

    QLabel* Image1 = nullptr;
    bool PictureVisible = true;  // Image1's visibility: false when the splash is not shown

    // Returns false when the program must end (the colour-depth message was
    // shown; exit code 1). `colourDepth` is the desktop's bits per pixel.
    bool FormCreate(int colourDepth);
    void FormShow();   // window size := picture size, centred
    void FormClose();  // minimizes and clears the global

    static QPixmap BuiltInPicture();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

extern TFormSplash* FormSplash;

extern const char* const kColourDepthMessage;  // "The System Must Run before 256cColors!"
extern const char* const kColourDepthCaption;  // "Run Hints"
