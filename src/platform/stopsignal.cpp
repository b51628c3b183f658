#include "platform/stopsignal.h"

#include <csignal>

int stopExitStatus(StopRequest request) {
    // The shells' convention for a process ended by a signal: 128 + its number. Windows has
    // no such signals but gives its console's requests the same statuses.
    switch (request) {
        case StopRequest::Interrupt:
            return 128 + SIGINT;
        case StopRequest::Terminate:
            return 128 + SIGTERM;
        case StopRequest::None:
            break;
    }
    return 0;
}
