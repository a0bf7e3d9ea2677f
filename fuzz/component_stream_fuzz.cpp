// libFuzzer target: ReadComponentStream over arbitrary bytes, into a panel
// and into a tree view. Any outcome but a clean EReadError is a fault.
#include "platform/components/persistent_types.h"
#include "platform/components/component_stream.h"

#include <QCoreApplication>
#include <cstdint>
#include <memory>

// Runs each input through the stream reader twice, once per root class, and writes back what was
// read if the read returns. The application object and class registrations are made on the first
// call and kept for later ones. An EReadError ends only the current root's turn; anything else
// escapes to libFuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QCoreApplication keeps a reference to argc and the argv pointer, so all three must live as
    // long as it does.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    static const bool registered = [] {
        RegisterStreamClasses({"TLabel", "TButton", "TStaticText", "TShape", "TImage", "TBevel", "TEdit", "TMemo",
                               "TComboBox", "TDateTimePicker", "TDBEditImage", "TDBText", "TDBEdit", "TDBMemo",
                               "TDBRichEdit", "TDBCheckBox", "TDBComboBox", "TDBLookupComboBox", "TDBGrid",
                               "TDBGridEh", "TDBImage", "TDBImageEx", "TOleContainer", "TTabSheet", "TDBNavigator",
                               "TWebBrowser", "TPanel", "TPageControl", "TTreeView", "TDBCtrlGrid", "TQRLabel",
                               "TQRDBText", "TQRExpr", "TQRImage", "TQRShape", "TQRBand"});
        return true;
    }();
    (void)app;
    (void)registered;
    // Copies the input, so the reader never works on libFuzzer's own buffer; size 0 gives an empty
    // array.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* cls : {"TPanel", "TTreeView"}) {
        // A fresh root each turn keeps components left by a half-finished read out of the next
        // one.
        std::unique_ptr<TComponent> root(CreateComponent(cls, nullptr));
        try {
            ReadComponentStream(bytes, root.get());
            (void)WriteComponentStream(root.get());
        } catch (const EReadError&) {
        }
    }
    return 0;
}
