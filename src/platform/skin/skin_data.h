#pragma once
// The main window's skin: a skin file (".skn") beside the executable holds a
// Qt style sheet that restyles the window and every control on it. The
// component keeps the file name and the on/off switch; applying it to a
// window sets that window's style sheet, so controls created later take the
// skin as well.
#include <QString>

class QWidget;

class TSkinData {
public:
    // Whether a skin is switched on, and its file (an absolute path).
    bool Active() const { return active_; }
    const QString& SkinFile() const { return skinFile_; }

    // Loads the skin file and switches the skin on. A file that cannot be
    // read is reported through the dialog service; the skin then stays off
    // and its file is empty. Returns whether the skin is on.
    bool LoadFromFile(const QString& path);
    // Switches the skin off and clears its file.
    void Deactivate();

    // Gives Window the skin when it is on, or takes an earlier skin away when
    // it is off. Applying the same skin again to the same window only touches
    // controls that appeared since (their style follows the window's sheet).
    void Apply(QWidget* Window);

    // The style sheet text of the loaded skin.
    const QString& StyleSheet() const { return sheet_; }

private:
    bool active_ = false;
    QString skinFile_;
    QString sheet_;
};

// Whether a skin name taken from library data may name a file of Folder: a
// bare file name, no separators and no "..", so the name cannot reach outside
// the folder. Returns the file's absolute path, or an empty text.
QString SkinFileInFolder(const QString& Folder, const QString& Name);
