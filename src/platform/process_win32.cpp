#include "platform/process.h"

#include <windows.h>

void ignoreBrokenPipes() {}

void holdDisplayConnection() {}

// Windows has no display server whose connection could go away.
void exitOnDisplayLoss() {}

void keepFrameMemory() {}

void lowerThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }
