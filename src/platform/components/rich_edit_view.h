#pragma once
// The rich-text box of TDBRichEdit: a text editor over one field whose stored
// value is the box's formatted text. The window's box writes each change into
// the field as it is typed; the rich-text editor's box (no control of its
// own, bound through its data link) writes when asked, so that closing the
// editor decides what reaches the record. Content moves between boxes as
// formatted text, never through the clipboard. Dropped files are refused.
#include "platform/components/views.h"

#include <QPointer>
#include <QTextEdit>

class TFieldDataLink;

class TDBRichEditView : public QTextEdit, public TRunView {
    Q_OBJECT
public:
    // `control` is the design control the box shows (its DataSource,
    // DataField, ReadOnly, PlainText and WordWrap apply), or nullptr for a
    // box bound only through DataLink().
    TDBRichEditView(TControl* control, QWidget* parent);
    TFieldDataLink* DataLink() const { return link_; }
    // Values are plain text instead of rich text.
    bool PlainText = false;
    // Changes go to the field as they are typed (the window's boxes).
    bool WriteAsTyped = true;

    // Shows the field's value again (the document is then unmodified).
    void LoadFromField();
    // Writes the document into the field (the data set is put into edit as
    // the data source allows); false when the field cannot take it.
    bool WriteToField();
    // Takes another box's formatted content, as it shows it now.
    void AssignContent(const QTextDocument& from);

    // Keeps the text this many pixels in from the left and right edges.
    void SetTextMargins(int left, int right) { setViewportMargins(left, 0, right, 0); }

    bool CommitEdit() override;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void applyReadOnly();
    void changed();
    QPointer<TControl> control_;
    TFieldDataLink* link_;
    bool loading_ = false;
    bool writing_ = false;
};

// The stored form of rich-text values: RTF (a stored value that is not RTF
// is read as plain text), or plain text for a box whose PlainText is set.
// The document read is unmodified.
void ReadRichTextValue(QTextDocument& document, const QString& stored, bool plain);
QString RichTextValueOf(const QTextDocument& document, bool plain);

void RegisterRichEditView();
