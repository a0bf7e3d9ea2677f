#pragma once
// What the program sets up before its windows exist: the table of unit
// registrations (the component classes each module's stored designs may
// hold, and the start values it sets) and Qt's own texts in Chinese.
#include <QList>
#include <QString>

// ---------------------------------------------------------------------------
// Unit registrations
// ---------------------------------------------------------------------------
// What each module registers before the application object exists (the
// component classes its stored designs may contain) and releases at the end.
// Later subsystems add their row to the table in app/unit_registrations.cpp.
struct UnitRegistration {
    const char* unit;
    void (*initialize)();
    void (*finalize)();
    // The component classes the module's stored designs may hold, separated
    // by blanks; registered for the component-stream reader before `initialize`.
    const char* streamClasses = nullptr;
};
const QList<UnitRegistration>& UnitRegistrations();
void RunUnitInitializations();
void RunUnitFinalizations();

// Qt's own texts (standard buttons, file and colour dialogs) in Chinese like
// the program's: installs Qt's Chinese translations (Debian's
// qt6-translations-l10n) into the application. Returns the installed
// translator (owned by the application), nullptr when none could be loaded.
class QTranslator;
QTranslator* InstallQtTranslations();
