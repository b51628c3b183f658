#pragma once
// The calendar in the local time zone, through the system's thread-safe conversion.

#include <ctime>

// The calendar time `t` in the local time zone.
std::tm localTime(std::time_t t);
