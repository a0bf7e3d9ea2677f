#include "docs/docs_controller.h"

#include "core/main_frame.h"

// Each area replaces its note below with its own window as it is built.
void DocsController::ShowFormGraph() { NoteWindowUnavailable(form_, QStringLiteral("系统流程图")); }
void DocsController::ShowFormMadeDoc() { NoteWindowUnavailable(form_, QStringLiteral("创建系统信息文档")); }

void SetupDocsCommands(MainFrame& form) { form.Docs = std::make_unique<DocsController>(form); }
