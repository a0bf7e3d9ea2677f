#pragma once
// The OLE container of designed windows: its object is an embedded file (a
// name and its bytes) kept in a blob field in the container's stream form.
// Opening the object hands a temporary copy of the file to the desktop's
// handler; when the copy is saved there, the changed file becomes the
// container's object again (modified) and the container reports it as its
// deactivation, on which the window stores it.
#include "platform/components/views.h"

#include <QByteArray>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;
class QTemporaryDir;
class QTimer;

struct TOleObject {
    QString FileName;  // the file's own name, without folders
    QByteArray Data;
    bool operator==(const TOleObject&) const = default;
};

// The stream form: the signature "QOLE", a 16-bit version (1), then the file
// name (UTF-8) and the file's bytes, each after its 32-bit length (all
// little-endian).
QByteArray WriteOleObjectStream(const TOleObject& object);
// nullopt when the bytes are not in that form or their lengths do not fit.
std::optional<TOleObject> ReadOleObjectStream(const QByteArray& stream);

class TOleContainerView : public QFrame, public TRunView {
    Q_OBJECT
public:
    TOleContainerView(TControl* control, QWidget* parent);
    ~TOleContainerView() override;

    // The container holds an object (also one whose stored form is not ours).
    bool HasObject() const { return object_.has_value() || !foreign_.isEmpty(); }
    const std::optional<TOleObject>& Object() const { return object_; }
    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }
    // Empties the container (its temporary copy goes too).
    void DestroyObject();
    // Loads a stored object. Bytes not in the stream form are kept as they
    // are: the container shows an object it cannot open and saves those bytes.
    void LoadFromStream(const QByteArray& stream);
    QByteArray SaveToStream() const;
    // Makes a file the container's object (modified).
    void SetObject(const TOleObject& object);

    // The insert-object dialog: the user picks a file, which becomes the
    // object; false when cancelled or the file cannot be read (reported).
    bool InsertObjectDialog();
    // The primary verb: the temporary copy opens with the desktop's handler;
    // false when it could not be opened (reported).
    bool DoVerb();
    // The temporary copy, empty while none is out.
    QString CopyPath() const;
    // Takes the temporary copy back when it differs from the object; true
    // when it did (the object is then modified and OnDeactivate has run).
    bool CheckCopy();

    // The object came back changed from its handler.
    std::function<void()> OnDeactivate;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void dropCopy();
    QPointer<TControl> control_;
    std::optional<TOleObject> object_;
    QByteArray foreign_;
    bool modified_ = false;
    std::unique_ptr<QTemporaryDir> copyDir_;
    QString copyPath_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* settle_ = nullptr;
};

// Registers the run-time view of TOleContainer.
void RegisterOleContainerView();
