#pragma once
// TDBMemo: a multi-line text control bound to one field of a data source.
// It shows the current record's text of the field and follows the record.
// It may be edited only when it is bound to a memo field of a data set that
// may be changed (and the owner has not made it read-only); typing puts the
// data set into edit mode (as the data source allows) and writes the text
// into the field as it is typed, so the text is in the record whenever the
// record is posted, the control is left or the record moves. Unbound it is
// empty and read-only.
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

class TDataSource;
class TField;

class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    ~TDBMemo() override;

    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    QString DataField() const { return dataField_; }
    void SetDataField(const QString& field);
    // The bound field of the current data set, nullptr when there is none.
    TField* Field() const;

    // The owner's read-only switch; the control is editable only when this is
    // off and the binding allows editing.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // True when the text may be edited now.
    bool CanEdit() const;
    // True when the user changed the text since it was last loaded from the field.
    bool TextChanged() const { return changed_; }

    // Reloads the text from the field.
    void LoadFromField();

    // Called when the control loses the focus.
    std::function<void()> OnExit;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void rebind();
    void userEdited();
    void applyEditable();

    QPointer<TDataSource> source_;
    QString dataField_;
    bool readOnly_ = false;
    bool loading_ = false;
    bool writing_ = false;
    bool changed_ = false;
    std::vector<QMetaObject::Connection> connections_;
};
