#pragma once
// What each layer-A channel does, as the editor's slider labels name it ("A0 travel 0.42").
// The channels' meanings are set by the show's shaders (data/shaders/scene-gates.glsl and
// map.geo.glsl describe them); these are their short names. GL-free.

#include <string>

// "A<k> <name>" for channel k of list A; "A<k>" for a channel without a name.
std::string channelCaption(int channel);
