#include "platform/process.h"

void ignoreBrokenPipes() {}

void holdDisplayConnection() {}

void keepFrameMemory() {}
