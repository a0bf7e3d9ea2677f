#pragma once
// Ends a test program whose current test has run past a limit (240 s, or
// QELOR_TEST_STALL_SECONDS; 0 switches it off), after printing where each
// of its threads stands.
void InstallTestWatchdog();
