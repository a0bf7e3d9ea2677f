#pragma once
// The source's own settings dialog ("FormScanSettings"): one control per
// active option the source lets the user set (named after the option),
// grouped as the source groups them; a change goes to the source at once and
// the controls are rebuilt when the source says its options changed. "扫描"
// accepts, "取消" rejects.
#include <QDialog>
#include <QVariant>

class QFormLayout;
class QScrollArea;

class TScanSettingsDialog : public QDialog {
    Q_OBJECT
public:
    TScanSettingsDialog(void* handle, const QString& deviceName, QWidget* parent = nullptr);

    // The option's value (bool, int, double or text); invalid when the
    // source has no such active option.
    QVariant Option(const QString& name) const;
    // Sets an option as its control would; false (reported) when the source refuses it.
    bool SetOption(const QString& name, const QVariant& value);

private:
    int find(const QString& name) const;
    void rebuild();
    void rebuildLater();
    void* handle_;
    QScrollArea* area_ = nullptr;
    bool rebuildQueued_ = false;
};
