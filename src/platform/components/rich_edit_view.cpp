/*
 * Keeps a text box and a database field in step in both directions. A data change on the link
 * leads to LoadFromField, and an edit reaches changed(), which writes the field through
 * WriteToField when WriteAsTyped is set. The flags loading_ and writing_ break the loop between
 * the two: a load must not be written back, and a write must not reload the document.
 * ReadRichTextValue and RichTextValueOf are the matching conversions between stored value and
 * document.
 */
#include "platform/components/rich_edit_view.h"

#include "platform/components/data_views.h"
#include "platform/db/dataset.h"
#include "platform/errors.h"
#include "platform/rtf/rtf.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace {

// A null control or a missing property reads as false.
bool boolOf(const TControl* c, const char* name)
{
    return c && c->FindProp(QLatin1String(name)) && GetPropValue(c, QLatin1String(name)).toBool();
}

}  // namespace

void ReadRichTextValue(QTextDocument& document, const QString& stored, bool plain)
{
    if (plain)
        document.setPlainText(stored);
    else
        LoadRichText(document, stored);  // a value that is no RTF is its plain text
    document.setModified(false);
}

QString RichTextValueOf(const QTextDocument& document, bool plain)
{
    return plain ? document.toPlainText() : QString::fromLatin1(WriteRtf(document));
}

TDBRichEditView::TDBRichEditView(TControl* control, QWidget* parent) : QTextEdit(parent), control_(control)
{
    setAcceptRichText(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    link_ = new TFieldDataLink(this);
    link_->OnDataChange = [this] {
        // Writing the field can raise a data change of its own; reloading then would replace the
        // document under the user's caret.
        if (!writing_)
            LoadFromField();
    };
    link_->OnStateChange = [this] { applyReadOnly(); };
    if (control) {
        PlainText = boolOf(control, "PlainText");
        FollowControlBinding(control, link_, [this] {
            // PlainText has to be current before the reload, which uses it to choose how the value
            // is read.
            PlainText = boolOf(control_, "PlainText");
            setLineWrapMode(boolOf(control_, "WordWrap") ? WidgetWidth : NoWrap);
            LoadFromField();
        }, {"WordWrap", "PlainText"});
        setLineWrapMode(boolOf(control, "WordWrap") ? WidgetWidth : NoWrap);
    }
    connect(document(), &QTextDocument::contentsChanged, this, [this] { changed(); });
    LoadFromField();
}

void TDBRichEditView::applyReadOnly()
{
    // A box without a field stays editable unless the link itself is read-only.
    setReadOnly(link_->ReadOnly || (link_->Field() && !link_->CanModify()));
}

void TDBRichEditView::LoadFromField()
{
    TField* f = link_->Field();
    // Replacing the content fires contentsChanged; with this set, changed() ignores it.
    loading_ = true;
    ReadRichTextValue(*document(), f ? f->AsString() : QString(), PlainText);
    document()->setModified(false);
    loading_ = false;
    applyReadOnly();
}

void TDBRichEditView::changed()
{
    if (loading_ || writing_)
        return;
    // With WriteAsTyped off, the control's OnChange is not raised either, as WriteToField does not
    // call it.
    if (!WriteAsTyped)
        return;
    // A refused write puts the field's value back, so the box does not go on showing text the
    // record never took.
    if (!WriteToField()) {
        LoadFromField();
        return;
    }
    if (control_ && control_->Events().OnChange)
        control_->Events().OnChange(control_);
}

bool TDBRichEditView::WriteToField()
{
    TField* f = link_->Field();
    if (!f || !link_->Edit())
        return false;
    // Must be reset on the failure path as well, or later edits and data changes would be ignored.
    writing_ = true;
    try {
        f->setAsString(RichTextValueOf(*document(), PlainText));
    } catch (const Exception& e) {
        writing_ = false;
        ReportDataViewError(e.message());
        return false;
    }
    writing_ = false;
    return true;
}

void TDBRichEditView::AssignContent(const QTextDocument& from)
{
    // The earlier value is restored rather than false, so a call made during a load does not end
    // that load's protection. The field is not written here.
    const bool wasLoading = loading_;
    loading_ = true;
    document()->clear();
    QTextCursor(document()).insertFragment(QTextDocumentFragment(&from));
    loading_ = wasLoading;
}

bool TDBRichEditView::CommitEdit()
{
    // Nothing is held back for a commit: edits are either written as typed or wait for an explicit
    // WriteToField.
    return true;
}

bool TDBRichEditView::canInsertFromMimeData(const QMimeData* source) const
{
    if (source->hasUrls())
        return false;  // dropped or pasted files are not text
    return QTextEdit::canInsertFromMimeData(source);
}

void TDBRichEditView::insertFromMimeData(const QMimeData* source)
{
    if (source->hasUrls())
        return;
    // In a plain-text box pasted formatting is dropped here, since the stored value could not hold
    // it.
    if (PlainText) {
        insertPlainText(source->text());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

void TDBRichEditView::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls()) {
        e->acceptProposedAction();  // taken, and then dropped without effect
        return;
    }
    QTextEdit::dragEnterEvent(e);
}

void TDBRichEditView::dropEvent(QDropEvent* e)
{
    // Handled before QTextEdit sees the event, so the document stays as it was.
    if (e->mimeData()->hasUrls()) {
        e->acceptProposedAction();
        return;
    }
    QTextEdit::dropEvent(e);
}

void RegisterRichEditView()
{
    RegisterRunViewFactory(QStringLiteral("TDBRichEdit"),
                           [](TControl* c, QWidget* p) { return new TDBRichEditView(c, p); });
}
