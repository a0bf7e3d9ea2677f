/*
 * Defines the shared SystemInfo record; a reset assigns a freshly constructed one over it.
 */
#include "core/system_info.h"

TSysTemInfo SystemInfo;

void ResetSystemInfo()
{
    SystemInfo = TSysTemInfo();
}
