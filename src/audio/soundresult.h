#pragma once
// What decoding or converting a sound gives: the sound, or why there is none. Failures are
// values: nothing in the sound layer throws or prints.

#include <optional>
#include <string>

#include "audio/decodedsound.h"

struct SoundResult {
    // The sound; empty on failure.
    std::optional<DecodedSound> sound;
    // Why there is no sound, one line naming the file first when there is one
    // ("data/sound/x.ogg: no such file"); empty on success.
    std::string error;

    static SoundResult of(DecodedSound sound) { return {std::move(sound), {}}; }
    static SoundResult failure(std::string why) { return {std::nullopt, std::move(why)}; }
};
