#pragma once
// Run-time views of the data-aware design controls: each follows its
// control's DataSource and DataField and shows and edits the field of the
// data set's current record. Typing puts the data set into edit mode (as the
// data source allows) and writes the value into the field as soon as it is a
// valid value; leaving a control whose text is not a valid value shows the
// error and keeps the focus there. A changed picture of TDBImage and
// TDBImageEx is written into its field, in the picture's own file format,
// when the data set asks its controls for their pending values (before a
// post or a move) or when the control is left.
#include "platform/components/picture_load.h"
#include "platform/components/views.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>

class TDataSource;
class TDataSet;
class TField;

// A control's link to one field of a data source.
class TFieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit TFieldDataLink(QObject* parent = nullptr);
    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return source_; }
    void SetFieldName(const QString& name);
    QString FieldName() const { return fieldName_; }
    TDataSet* DataSet() const;
    // The bound field of the open data set, nullptr when there is none.
    TField* Field() const;
    bool ReadOnly = false;
    // The data set is in edit or insert state.
    bool Editing() const;
    // The field may be changed (not read-only, data set can be modified).
    bool CanModify() const;
    // Puts the data set into edit state as the data source allows; true when it may be changed now.
    bool Edit();

    // The record, the field's value or the binding changed.
    std::function<void()> OnDataChange;
    std::function<void()> OnStateChange;

    // A control whose value reaches the field only on request: `write` puts
    // it there. Once the control is Modified(), the data set asks for it
    // before it posts, moves or closes (UpdateRecord); a failing write
    // throws and stops that post, and the value stays pending.
    void SetUpdateData(std::function<void()> write);
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    // Writes the pending value now (nothing when there is none).
    void UpdateRecord();
    // Drops the pending value and shows the field's value again.
    void Reset();

private:
    void rebind();
    void watchDataSet();
    QPointer<TDataSource> source_;
    QString fieldName_;
    std::vector<QMetaObject::Connection> connections_;
    std::function<void()> updateData_;
    QPointer<TDataSet> writerSet_;
    bool modified_ = false;
};

// Follows the control's DataSource, DataField and ReadOnly (and any property
// in `more`), calling `changed` after each change.
void FollowControlBinding(TControl* control, TFieldDataLink* link, std::function<void()> changed,
                          const QStringList& more = {});

// Registers the views of TDBEdit, TDBMemo, TDBRichEdit, TDBText, TDBCheckBox, TDBComboBox,
// TDBLookupComboBox, TDateTimePicker, TDBImage, TDBImageEx, TDBEditImage and TDBCtrlGrid.
void RegisterDataViews();

// Where the views report errors (a value that is not valid for its field, a
// picture file that cannot be read); the program routes them to its error
// report. Without a handler they are shown as a message.
void SetDataViewErrorHandler(std::function<void(const QString& message)> handler);
void ReportDataViewError(const QString& message);
// The folder that relative picture paths are resolved against (the library's).
void SetPicturePathBase(std::function<QString()> base);
// A picture path as a file: relative paths below the base folder; empty when
// it names no regular file.
QString ResolvePicturePath(const QString& path);

// The filter of picture file dialogs: every picture kind the pictures read,
// then each kind on its own, then all files.
QString PictureFileFilter();

// Draws a frame as a QFrame of that shape draws its own (control grid copies).
void PaintControlFrame(QPainter& p, const QRect& r, const QWidget* w, QFrame::Shape shape, bool raised, int lineWidth);

// Days since 1899-12-30 (the stored date-time form) and back.
double DateToStored(const QDate& d);
QDate StoredToDate(double days);

// The picture box of TDBImageEx (and TDBImage): exposed for tests and for the
// input window's picture commands.
class TDBImageExView : public QFrame, public TRunView {
    Q_OBJECT
public:
    TDBImageExView(TControl* control, QWidget* parent);
    ~TDBImageExView() override;
    TPicture* Picture() const { return picture_.get(); }
    // False until a picture has been loaded or assigned since the last record change.
    bool PictureLoaded() const { return loaded_; }
    TFieldDataLink* DataLink() const { return link_; }
    void LoadPicture();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // Assigns a picture as a paste does: only when the data set can be put
    // into edit state; the change reaches the field with the record.
    bool AssignPicture(const QString& className, const QByteArray& fileBytes);
    // The rectangle the picture is drawn into, in client coordinates (the
    // fitted rectangle, or the picture at its natural size).
    TRect DrawRect() const;
    TLoadCustomImageEvent OnLoadCustomImage;

    bool CommitEdit() override;
    bool PaintCopy(QPainter& painter, const QRect& r, const TDataSet* dataSet, int row) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool flag(const char* name) const;
    void dataChanged();
    void pictureChanged();
    void writePicture();
    void applyBorder();
    TRect drawRectIn(const QRect& client, const TPicture* picture) const;
    void paintPicture(QPainter& p, const QRect& client, const TPicture* picture, bool copy) const;
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    std::unique_ptr<TPicture> picture_;
    QByteArray work_;
    bool loaded_ = false;
    bool inDataChange_ = false;
    bool writing_ = false;
};

// The MIME type under which pictures travel on the clipboard in their own
// class and stored form (besides the standard bitmap and metafile types).
extern const char* const kPictureMimeType;
