#pragma once
// Include in exactly one source file of a test program that starts the
// browser engine. Under AddressSanitizer the engine's own teardown deletes
// some of its objects through a base of another size (inside
// libQt6WebEngineCore, not in our code), which the new/delete size check
// would abort on; the check is off for such programs only. Every other check
// stays on, and ASAN_OPTIONS from the environment still wins.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif
