#pragma once
// The input-form designer's two commands that write the design on screen into
// the current InputType row and read it back ("以当前名保存录入窗口",
// "重新读入录入窗口信息"), over the design's parts. The designer window adds
// what only it has (its scroll box, its selection grips, its page handlers)
// through the hooks.
#include "inputdesign/design_blob.h"

#include <functional>

// The binding context of the open node: DocSource, the node's detail tables
// and their run-time data sources; `inputWindow` adds the node's own table
// name as a name of the master.
DesignBindingContext CurrentDesignBindingContext(bool inputWindow);

// The design panel's web browser child ("WebBrowser", owned by the panel),
// created when missing; nullptr when `create` is false and there is none.
TControl* DesignWebBrowser(TControl* panel, bool create);

class InputDesignStore {
public:
    explicit InputDesignStore(const InputDesignParts& parts) : Parts(parts) {}
    InputDesignParts Parts;

    // Hooks for the designer window's own work around loading a design:
    // before it the panel goes into the scroll box, hidden, with its grips;
    // after it nothing is selected, the grips hide and the page handlers attach.
    std::function<void()> BeforeLoad;
    std::function<void()> AfterLoad;
    // Shows the web page of the panel's caption in the browser control.
    std::function<void(TControl* browser, const QString& address)> Navigate;
    // The binding context (defaults to the open node's).
    std::function<DesignBindingContext()> Context;

    // Writes the design into the current InputType row and reads it back.
    // Without a window name it says so and writes nothing.
    void BitBtnSaveDesignClick();
    // Rebuilds the design from the current row; nothing when its design is null.
    void BitBtnLoadDesignClick();
};
