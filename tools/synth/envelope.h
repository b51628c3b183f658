#pragma once
// The attack-decay-sustain-release envelope that shapes every synthesised voice. It starts
// at exactly 0 and, after the gate closes, falls back to exactly 0, so no voice starts or
// stops with a step in its waveform.

namespace synth {

// Times in seconds. Decay and release are the times to fall by 60 dB towards their
// target (the exponential curve of an analogue envelope); attack is a linear rise.
struct AdsrShape {
    float attack = 0.005f;
    float decay = 0.2f;
    float sustain = 1.0f;
    float release = 0.1f;
};

class Adsr {
public:
    // The attack takes at least one millisecond and the release at least five: short
    // enough for a percussive edge, long enough not to click.
    explicit Adsr(const AdsrShape& shape);

    // Closes the gate: the release starts from the current level, whatever the stage.
    void noteOff();

    // The current level, then advances by one sample.
    float next() {
        const float value = level;
        switch (stage) {
            case Stage::Attack:
                level += attackStep;
                if (level >= 1.0f) {
                    level = 1.0f;
                    stage = Stage::Decay;
                }
                break;
            case Stage::Decay:
                level = sustain + (level - sustain) * decayFactor;
                // With nothing left to sustain the voice is over once the decay has faded.
                if (sustain == 0.0f && level < silentLevel) {
                    level = 0.0f;
                    stage = Stage::Done;
                }
                break;
            case Stage::Release:
                level *= releaseFactor;
                if (level < silentLevel) {
                    level = 0.0f;
                    stage = Stage::Done;
                }
                break;
            case Stage::Done:
                break;
        }
        return value;
    }

    // True once the envelope has returned to 0 for good.
    bool done() const { return stage == Stage::Done; }

private:
    // -80 dB: below this the remaining tail is cut, a step no one can hear.
    static constexpr float silentLevel = 1e-4f;

    enum class Stage { Attack, Decay, Release, Done };
    Stage stage = Stage::Attack;
    float level = 0.0f;
    float attackStep;
    float decayFactor;
    float sustain;
    float releaseFactor;
};

}  // namespace synth
