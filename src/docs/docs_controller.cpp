#include "docs/docs_controller.h"

#include "core/main_frame.h"
#include "core/modal_form.h"
#include "docs/form_made_doc.h"

// Each area replaces its note below with its own window as it is built.
void DocsController::ShowFormGraph() { NoteWindowUnavailable(form_, QStringLiteral("系统流程图")); }
void DocsController::ShowFormMadeDoc() { ShowReleasedModal(FormMadeDoc, &form_); }

void SetupDocsCommands(MainFrame& form) { form.Docs = std::make_unique<DocsController>(form); }
