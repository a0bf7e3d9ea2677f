#pragma once
// Run-time views of the data-aware design controls: each follows its
// control's DataSource and DataField and shows and edits the field of the
// data set's current record. Typing puts the data set into edit mode (as the
// data source allows) and writes the value into the field as soon as it is a
// valid value; leaving a control whose text is not a valid value shows the
// error and keeps the focus there. Pictures of TDBImage and TDBImageEx are
// written back in their own file format when they are changed.
#include "platform/components/picture_load.h"
#include "platform/components/views.h"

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

private:
    void rebind();
    QPointer<TDataSource> source_;
    QString fieldName_;
    std::vector<QMetaObject::Connection> connections_;
};

// Follows the control's DataSource, DataField and ReadOnly (and any property
// in `more`), calling `changed` after each change.
void FollowControlBinding(TControl* control, TFieldDataLink* link, std::function<void()> changed,
                          const QStringList& more = {});

// Registers the views of TDBEdit, TDBMemo, TDBRichEdit, TDBText, TDBCheckBox, TDBComboBox,
// TDBLookupComboBox, TDateTimePicker, TDBImage, TDBImageEx and TDBEditImage.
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

// Days since 1899-12-30 (the stored date-time form) and back.
double DateToStored(const QDate& d);
QDate StoredToDate(double days);

// The picture box of TDBImageEx (and TDBImage): exposed for tests and for the
// input window's picture commands.
class TDBImageExView : public QWidget, public TRunView {
    Q_OBJECT
public:
    TDBImageExView(TControl* control, QWidget* parent);
    ~TDBImageExView() override;
    TPicture* Picture() const { return picture_.get(); }
    bool PictureLoaded() const { return loaded_; }
    TFieldDataLink* DataLink() const { return link_; }
    void LoadPicture();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // Assigns a picture as a paste does (the data set goes into edit first).
    bool AssignPicture(const QString& className, const QByteArray& fileBytes);
    // The rectangle the picture is drawn into (client coordinates), or an
    // empty one when it is drawn at its natural size.
    TRect DrawRect() const;
    TLoadCustomImageEvent OnLoadCustomImage;

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool flag(const char* name) const;
    void dataChanged();
    void pictureChanged();
    void updateData();
    void resetLink();
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    std::unique_ptr<TPicture> picture_;
    QByteArray work_;
    bool loaded_ = false;
    bool inDataChange_ = false;
    bool writing_ = false;
};
