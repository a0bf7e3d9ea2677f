#pragma once
// The documentation subsystem's controller: the frame's way into the flow
// charts (flow_chart.h) and the generated documents and help set
// (doc_writer.h, help_set.h).
#include "core/subsystem_services.h"

class MainFrame;

class DocsController : public DocsService {
public:
    explicit DocsController(MainFrame& form) : form_(form) {}

    void ShowFormGraph() override;
    void ShowFormMadeDoc() override;

    MainFrame& form() const { return form_; }

private:
    MainFrame& form_;
};

// Installs the controller into the main window (a row of MainFormSetups).
void SetupDocsCommands(MainFrame& form);
