#include "inputwindow/input_window_unit.h"

#include "platform/components/components.h"

const QStringList& InputWindowStreamClasses()
{
    static const QStringList classes = {"TLabel",      "TShape",      "TImage",      "TDBEditImage",      "TDBText",
                                        "TDBEdit",     "TDBMemo",     "TDBRichEdit", "TDBCheckBox",       "TDBComboBox",
                                        "TDBLookupComboBox", "TDBImage", "TDBImageEx"};
    return classes;
}

void InitializeInputWindowUnit()
{
    RegisterStreamClasses(InputWindowStreamClasses());
}
