/*
 * Puts a Qt widget around an editor that lives in a separately loaded module. The constructor
 * fetches the module's factory, has it build a backend, lays the backend's widget out to fill this
 * one and installs three callbacks. From then on calls go down to the backend unchanged, and its
 * notifications come back up through the callbacks as Qt signals. The methods use the backend
 * without a check, so a failed load has to throw from the constructor.
 */
#include "platform/editor/code_editor.h"
#include "platform/editor/module/code_editor_backend.h"

#include "platform/errors.h"
#include "platform/program_module.h"

#include <QVBoxLayout>

TCodeEditor::TCodeEditor(QWidget* parent) : QWidget(parent)
{
    QString why;
    // The static keeps the factory pointer, so editors made later skip the lookup.
    static const auto create = ProgramModuleFunction<QelorCreateCodeEditor>("editor", "qelorCreateCodeEditor", &why);
    if (!create)
        throw Exception(QStringLiteral("代码编辑器组件无法加载：%1").arg(why));
    backend_.reset(create(this));
    QWidget* editor = backend_->widget();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    // Focus given to this widget goes on to the inner editor, so callers can call setFocus here
    // without knowing about it.
    setFocusProxy(editor);
    // Installed only once the backend exists; a change it signals while being built finds the
    // callbacks empty and is dropped.
    backend_->textChanged = [this] { emit textChanged(); };
    backend_->cursorPositionChanged = [this](int line, int index) { emit cursorPositionChanged(line, index); };
    backend_->userListActivated = [this](int id, const QString& entry) { emit userListActivated(id, entry); };
}

// The editor widget goes before the editor behind it.
TCodeEditor::~TCodeEditor()
{
    // Members are destroyed after this body, so the backend is still alive here. The widget's
    // connections call into the backend; left to the QWidget destructor, the widget would outlive
    // it.
    delete backend_->widget();
}

QString TCodeEditor::text() const { return backend_->text(); }
QString TCodeEditor::text(int line) const { return backend_->lineText(line); }
void TCodeEditor::setText(const QString& text) { backend_->setText(text); }
void TCodeEditor::clear() { backend_->setText(QString()); }
bool TCodeEditor::isModified() const { return backend_->isModified(); }
void TCodeEditor::setModified(bool modified) { backend_->setModified(modified); }
void TCodeEditor::getCursorPosition(int* line, int* index) const { backend_->cursorPosition(line, index); }
void TCodeEditor::setCursorPosition(int line, int index) { backend_->setCursorPosition(line, index); }
int TCodeEditor::positionFromLineIndex(int line, int index) const { return backend_->positionFromLineIndex(line, index); }
void TCodeEditor::setSelection(int lineFrom, int indexFrom, int lineTo, int indexTo)
{
    backend_->setSelection(lineFrom, indexFrom, lineTo, indexTo);
}
void TCodeEditor::replaceSelectedText(const QString& text) { backend_->replaceSelectedText(text); }
void TCodeEditor::showUserList(int id, const QStringList& entries) { backend_->showUserList(id, entries); }
void TCodeEditor::setLineNumbers(const QString& widest) { backend_->setLineNumbers(widest); }
void TCodeEditor::setEdgeColumn(int column) { backend_->setEdgeColumn(column); }
void TCodeEditor::setCaretLineVisible(bool visible) { backend_->setCaretLineVisible(visible); }
void TCodeEditor::setAutoIndent(bool autoIndent) { backend_->setAutoIndent(autoIndent); }
void TCodeEditor::setIndentationsUseTabs(bool tabs) { backend_->setIndentationsUseTabs(tabs); }
void TCodeEditor::setTabWidth(int width) { backend_->setTabWidth(width); }
void TCodeEditor::setWordWrap(bool wrap) { backend_->setWordWrap(wrap); }
void TCodeEditor::setHighlighting(const TCodeHighlighting& highlighting) { backend_->setHighlighting(highlighting); }
TCodeLanguage TCodeEditor::language() const { return backend_->language(); }
QColor TCodeEditor::roleColour(TCodeRole role) const { return backend_->roleColour(role); }
bool TCodeEditor::roleBold(TCodeRole role) const { return backend_->roleBold(role); }
QWidget* TCodeEditor::editorWidget() const { return backend_->widget(); }
QWidget* TCodeEditor::viewport() const { return backend_->viewport(); }
