/*
 * Fills a local tm through localtime_s, which takes the destination first.
 */
#include "platform/localtime.h"

std::tm localTime(std::time_t t) {
    std::tm result{};
    localtime_s(&result, &t);
    return result;
}
