#pragma once
// FFmpeg's own text for one of its error codes (a negative AVERROR value), for the
// capture's error messages.

#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace capture {

inline std::string describeAvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace capture
