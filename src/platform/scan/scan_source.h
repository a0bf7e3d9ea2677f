#pragma once
// Scanner acquisition over SANE: starting the source manager, the
// source-selection dialog, acquiring one image through the source's own
// settings dialog, and the event filter that a window doing acquisitions
// hands every event of the application to. Failures are reported here, with
// the scanner's own texts, through the dialog service; the caller's picture
// is left as it was.
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>

class QEvent;
class QWidget;

struct TScanSource {
    QString Name;    // the SANE device name ("test:0")
    QString Vendor;
    QString Model;
    QString Type;
    // "Vendor Model (name)" as the selection lists it.
    QString Caption() const;
};

class TScanSourceManager : public QObject {
    Q_OBJECT
public:
    static TScanSourceManager& Instance();

    // Starts the source manager (once; later calls only count).
    // `appWindow` is the window the manager's dialogs belong to.
    bool Start(QWidget* appWindow);
    // Ends one Start; after the last one the manager's dialogs belong to no
    // window (SANE itself stays initialised until the program ends).
    void Stop();
    bool Started() const { return starts_ > 0; }

    // The sources now attached (asks the backends; may take a moment).
    QList<TScanSource> Sources();
    // The source acquisitions use: the one chosen last, else the first found.
    QString SelectedSource() const { return selected_; }
    void SetSelectedSource(const QString& name) { selected_ = name; }

    // The source-selection dialog ("FormScanSelect"), preset to the selected
    // source (or the first one); true when the user chose one.
    bool SelectSource(QWidget* parent);
    // Acquires one image from the selected source: its settings dialog
    // ("FormScanSettings", "扫描" starts) and the transfer into `image`.
    // False when cancelled or failed (reported); `image` is then untouched.
    bool Acquire(QWidget* parent, QImage& image);

    // The filter of the application's events while acquisitions may run:
    // Escape cancels a running transfer. True when the event was handled.
    bool FilterEvent(QObject* watched, QEvent* event);
    // A transfer is running.
    bool Acquiring() const { return acquiring_.load(); }
    // Asks a running transfer to stop.
    void CancelAcquire();

private:
    TScanSourceManager() = default;
    void report(const QString& text) const;
    int starts_ = 0;
    bool initialised_ = false;
    QWidget* appWindow_ = nullptr;
    QString selected_;
    std::atomic<bool> acquiring_{false};
    // The process reading a running transfer, and whether it was asked to stop.
    std::atomic<int> child_{0};
    std::atomic<bool> cancelRequested_{false};
};
