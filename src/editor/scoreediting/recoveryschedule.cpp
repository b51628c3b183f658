/*
 * The first unwritten change stays fixed until settled while the latest moves on, so steady
 * editing cannot postpone a write forever.
 */
#include "editor/scoreediting/recoveryschedule.h"

void RecoverySchedule::changed(double now) {
    if (!firstUnwritten) firstUnwritten = now;
    lastChange = now;
}

bool RecoverySchedule::due(double now) const {
    if (!firstUnwritten) return false;
    return now - lastChange >= quietSeconds || now - *firstUnwritten >= longestSeconds;
}

void RecoverySchedule::settled() { firstUnwritten.reset(); }
