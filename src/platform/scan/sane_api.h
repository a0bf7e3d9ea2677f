#pragma once
// The functions of the SANE library, taken from it when scanning first needs
// them (the library and the ones it loads in turn are not loaded at start).
#include <QString>
#include <sane/sane.h>

struct SaneApi {
    decltype(&::sane_init) init = nullptr;
    decltype(&::sane_get_devices) get_devices = nullptr;
    decltype(&::sane_open) open = nullptr;
    decltype(&::sane_close) close = nullptr;
    decltype(&::sane_get_option_descriptor) get_option_descriptor = nullptr;
    decltype(&::sane_control_option) control_option = nullptr;
    decltype(&::sane_get_parameters) get_parameters = nullptr;
    decltype(&::sane_start) start = nullptr;
    decltype(&::sane_read) read = nullptr;
    decltype(&::sane_cancel) cancel = nullptr;
    decltype(&::sane_strstatus) strstatus = nullptr;
};

// Loads the library once; nullptr, with the reason in `error`, when it cannot.
const SaneApi* LoadSane(QString* error);
// The loaded functions (only after LoadSane succeeded).
const SaneApi& Sane();
