#include "platform/process.h"

#include <windows.h>

void ignoreBrokenPipes() {}

void holdDisplayConnection() {}

void keepFrameMemory() {}

void lowerThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }
