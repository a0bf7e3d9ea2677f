/*
 * Edits a script held in SystemInfo.ScriptText in a modal window and can run it as a test.
 * FormCreate loads the text from there; "保存退出" or a Yes to the question on closing writes it back,
 * so a caller reads the result from the same place. Each way of closing ends in closeEvent, which
 * refuses while a test runs and otherwise calls FormClose once. FormClose empties the global
 * FormScript and leaves deletion to the event loop, so holders of the window need a QPointer.
 */
#include "rules/form_script.h"

#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/system_info.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/script/script_engine.h"
#include "core/script_completion.h"
#include "platform/editor/code_editor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFormScript* FormScript = nullptr;

TFormScript::TFormScript(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormScript"));
    setWindowTitle(QStringLiteral("脚本编辑器"));
    resize(640, 480);

    Label1 = new QLabel(QStringLiteral("说明:Ctrl+O调用对象列表 Ctrl+P调用pascal脚本语言, Ctrl+T调用可用信息表."), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    MemoScript = new TCodeEditor(this);
    MemoScript->setObjectName(QStringLiteral("MemoScript"));
    MemoScript->setLineNumbers(QStringLiteral("00000"));
    MemoScript->setEdgeColumn(80);
    MemoScript->setCaretLineVisible(true);
    MemoScript->setAutoIndent(true);
    MemoScript->setIndentationsUseTabs(false);
    MemoScript->setTabWidth(2);

    ButtonExeTest = new QPushButton(QStringLiteral("执行测试"), this);
    ButtonExeTest->setObjectName(QStringLiteral("ButtonExeTest"));
    ButtonStop = new QPushButton(QStringLiteral("停止"), this);
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    ButtonStop->setEnabled(false);
    ButtonSave = new QPushButton(QStringLiteral("保存退出"), this);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonCancel = new QPushButton(QStringLiteral("放弃退出"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Push buttons in a QDialog are auto-default, so Enter could press one of them; that is
    // switched off here.
    for (QPushButton* b : {ButtonExeTest, ButtonStop, ButtonSave, ButtonCancel}) b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonExeTest);
    buttons->addWidget(ButtonStop);
    buttons->addStretch(1);
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(MemoScript, 1);
    layout->addLayout(buttons);

    connect(ButtonExeTest, &QPushButton::clicked, this, &TFormScript::ButtonExeTestClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TFormScript::ButtonStopClick);
    connect(ButtonSave, &QPushButton::clicked, this, &TFormScript::ButtonSaveClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormScript::ButtonCancelClick);

    FormScript = this;
    FormCreate();
}

TFormScript::~TFormScript()
{
    // FormClose has usually emptied the global already. The comparison keeps a late deletion from
    // wiping out a newer window registered in the meantime.
    if (FormScript == this) FormScript = nullptr;
}

void TFormScript::FormCreate()
{
    // Without DataMdl the editor still works, with plain Pascal highlighting and no completion
    // lists.
    MemoScript->setHighlighting(DataMdl ? DataMdl->SynPas : TCodeHighlighting{TCodeLanguage::Pascal, {}});
    Completion = new ScriptEditorCompletion(MemoScript);
    if (DataMdl) {
        DataMdl->FillObjectCompletionList();
        DataMdl->FillTableCompletion();
        Completion->setLists({DataMdl->SynCompletionProposalObject, DataMdl->SynCompletionProposalpas,
                              DataMdl->SynCompletionProposalTables});
    }
    MemoScript->setText(SystemInfo.ScriptText);
    // Loading the text must not count as a change, or FormClose would ask about a script nobody
    // touched.
    MemoScript->setModified(false);
}

void TFormScript::showEvent(QShowEvent* event)
{
    // The position is worked out after the base handler, from the window's size at that point.
    // With the main window's centre at (800, 450) and a size of 640 x 480, rect().center() is
    // (319, 239) and the window moves to (481, 211).
    QDialog::showEvent(event);
    // Centred on the main window.
    if (MainFormWidget() && MainFormWidget()->isVisible()) move(MainFormWidget()->geometry().center() - rect().center());
}

void TFormScript::ButtonExeTestClick()
{
    // Events are handled during a run, so a second click could arrive inside the first; running_
    // turns it away.
    if (running_ || !DataMdl || !DataMdl->Script) return;
    TScriptEngine* engine = DataMdl->Script;
    // Those same events could destroy the window before RunScript returns, so its members are
    // touched afterwards only if this pointer still holds.
    QPointer<TFormScript> self(this);
    running_ = true;
    ButtonExeTest->setEnabled(false);
    ButtonSave->setEnabled(false);
    ButtonCancel->setEnabled(false);
    ButtonStop->setEnabled(true);
    // The window (and its stop button) keeps handling events while the script runs.
    const auto previous = engine->progressCallback_;
    // The engine belongs to DataMdl and is used elsewhere, so its callback and interval are kept
    // and put back after the run.
    const int previousMs = engine->progressIntervalMs_;
    engine->SetProgressCallback([] { QCoreApplication::processEvents(); }, 50);
    // The engine is restored first because it does not depend on the window; the buttons follow
    // only if the window still exists.
    auto restore = [&] {
        engine->SetProgressCallback(previous, previousMs);
        if (!self) return;
        running_ = false;
        ButtonExeTest->setEnabled(true);
        ButtonSave->setEnabled(true);
        ButtonCancel->setEnabled(true);
        ButtonStop->setEnabled(false);
    };
    try {
        // Runs what the editor shows now, saved or not; SystemInfo.ScriptText is not changed by a
        // test.
        DataMdl->RunScript(MemoScript->text().trimmed());
    } catch (const EAbort&) {
        // The compile box has been shown; the click ends here.
    } catch (...) {
        // Other errors go on to the caller, but only after the buttons and the engine's callback
        // are back, or the window would stay locked in its running state.
        restore();
        throw;
    }
    restore();
}

void TFormScript::ButtonStopClick()
{
    // Arrives from inside the running script, through the progress callback. It only tells the
    // engine to stop; ButtonExeTestClick resets the buttons once RunScript has returned.
    if (running_ && DataMdl && DataMdl->Script) DataMdl->Script->Stop();
}

void TFormScript::ButtonSaveClick()
{
    SystemInfo.ScriptText = MemoScript->text();
    // Cleared before close(), so that FormClose finds nothing unsaved and does not ask.
    MemoScript->setModified(false);
    close();
}

void TFormScript::ButtonCancelClick()
{
    // Takes the same path as the close button, so changed text still brings up the question in
    // FormClose.
    close();
}

void TFormScript::FormClose()
{
    if (MemoScript->isModified() &&
        MessageBox(QStringLiteral("脚本已经修改,是否保存?"), QStringLiteral("保存脚本"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        SystemInfo.ScriptText = MemoScript->text();
        MemoScript->setModified(false);
    }
    // Emptied now and not at the deferred deletion, so the next EditScriptInFormScript call
    // creates a fresh window.
    if (FormScript == this) FormScript = nullptr;
    // This runs inside the window's own closeEvent, where deleting it at once would pull the
    // object away under the running handler.
    deleteLater();
}

void TFormScript::closeEvent(QCloseEvent* event)
{
    if (running_) {
        // A test run is in progress: stop it; the window closes on the next request.
        ButtonStopClick();
        event->ignore();
        return;
    }
    // A repeated close event must not ask again or schedule the release twice.
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    event->accept();
    // Ends the modal loop. reject() cannot be used for this, as it is overridden to call close()
    // and would lead back here.
    QDialog::done(QDialog::Rejected);
}

QString EditScriptInFormScript(QWidget* owner, const QString& script)
{
    SystemInfo.ScriptText = script;
    if (!FormScript) new TFormScript(owner);
    // The window deletes itself after closing, so the pointer may be null once showModal returns.
    QPointer<TFormScript> window(FormScript);
    Dialogs().showModal(*window);
    // A window the handler did not close is closed (and released) here.
    if (window && FormScript == window) window->close();
    return SystemInfo.ScriptText;
}
