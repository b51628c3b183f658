/*
 * Passes the path through, since Windows itself takes backslashes as separators.
 */
#include "platform/paths.h"

std::string nativePath(const std::string& logicalPath) { return logicalPath; }
