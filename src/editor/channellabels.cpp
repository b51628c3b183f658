#include "editor/channellabels.h"

#include <array>

namespace {

constexpr std::array<const char*, 12> names = {
    "travel",      // the gates travel along the corridor
    "exposure",    // in stops
    "line width",  // of the gates
    "twist",       // of the corridor
    "sideways",    // the camera's place across the corridor
    "roundness",   // 1 circles, 0 squares
    "fade",        // the layer's presence
    "finale",      // warm light and the rising sun
    "hue",         // of the gates on the palette
    "light",       // brightness of the gates
    "accent",      // beat flashes
    "accent",      // beat flashes
};

}  // namespace

std::string channelCaption(int channel) {
    std::string caption = "A";
    caption += std::to_string(channel);
    if (channel >= 0 && static_cast<size_t>(channel) < names.size()) {
        caption += ' ';
        caption += names[channel];
    }
    return caption;
}
