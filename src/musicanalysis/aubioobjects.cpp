#include "musicanalysis/aubioobjects.h"

#include <mutex>

namespace musicanalysis::aubio {

namespace {

// The collector of the calling thread: aubio has one message function for the process, and
// several threads may read music at once.
thread_local MessageCollector* current = nullptr;

}  // namespace

MessageCollector::MessageCollector() : outer(current) {
    // aubio's message function is a global of the library; it is set once, and sends each
    // message to the collector of the thread that caused it (nowhere without one).
    static std::once_flag installed;
    std::call_once(installed, [] {
        aubio_log_set_function(
            [](sint_t, const char_t* message, void*) {
                if (current) current->collected += message;
            },
            nullptr);
    });
    current = this;
}

MessageCollector::~MessageCollector() { current = outer; }

std::string MessageCollector::text() const {
    std::string text = collected;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "no message" : text;
}

}  // namespace musicanalysis::aubio
