/*
 * Keeps one process-wide table of SANE function pointers, filled by the first LoadSane call. That
 * call's outcome, success or error text, is kept and given to later callers without another
 * attempt.
 */
#include "platform/scan/sane_api.h"

#include "platform/lazy_library.h"

namespace {

SaneApi g_api;
QString g_error;
bool g_tried = false;

}  // namespace

const SaneApi* LoadSane(QString* error)
{
    if (!g_tried) {
        g_tried = true;
        SaneApi& a = g_api;
        g_error = LoadLibrarySymbols("libsane.so.1", {
            {LazySlot(a.init), "sane_init"},
            {LazySlot(a.get_devices), "sane_get_devices"},
            {LazySlot(a.open), "sane_open"},
            {LazySlot(a.close), "sane_close"},
            {LazySlot(a.get_option_descriptor), "sane_get_option_descriptor"},
            {LazySlot(a.control_option), "sane_control_option"},
            {LazySlot(a.get_parameters), "sane_get_parameters"},
            {LazySlot(a.start), "sane_start"},
            {LazySlot(a.read), "sane_read"},
            {LazySlot(a.cancel), "sane_cancel"},
            {LazySlot(a.strstatus), "sane_strstatus"},
        });
    }
    if (!g_error.isEmpty()) {
        if (error)
            *error = g_error;
        return nullptr;
    }
    return &g_api;
}

const SaneApi& Sane()
{
    // No check here: until LoadSane has succeeded, the pointers may still be null and calling one
    // would crash.
    return g_api;
}
