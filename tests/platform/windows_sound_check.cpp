// Checks of the sound libraries the Windows build compiles from source (libsndfile with its
// codec libraries, libsamplerate, aubio), run under wine by tests/main/windows_smoke.sh:
// that they read, resample and analyse sound correctly once cross-built and linked
// statically, not only that they link. Built by the Windows build only.
//
//   windows_sound_check.exe DIR    (writes DIR\text.wav and DIR\written.mp3)
//
// DIR holds the sound files the smoke script made with ffmpeg from one test tone, two
// seconds of stereo at 44.1 kHz: a 440 Hz sine of amplitude 0.5 on the left and a 1000 Hz
// sine of amplitude 0.25 on the right (the GSM file: the left channel alone, at 8 kHz; the
// Opus file: at 48 kHz, the rate Opus decodes to). Each file is decoded through libsndfile
// and compared with the tone: its rate, channels and length, the level of each channel at
// its own frequency and at the other's, and the samples one by one. The FLAC file's
// samples are then resampled to 48 kHz with libsamplerate and compared with the tone
// computed at that rate, and written as MP3 (LAME) and read back. aubio finds the onsets
// of a click track made here, the tempo of a steady one, and the frequency of a sine
// through its FFT.
//
// Prints one line per failed check and exits 1 when any failed.

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <aubio/aubio.h>
#include <samplerate.h>
#include <sndfile.h>

namespace {

int failures = 0;

// Counts and prints a failure unless `ok`; the rest is the message, as for printf.
__attribute__((format(printf, 2, 3))) void check(bool ok, const char* format, ...) {
    if (ok) return;
    std::va_list arguments;
    va_start(arguments, format);
    std::printf("FAIL: ");
    std::vprintf(format, arguments);
    std::printf("\n");
    va_end(arguments);
    ++failures;
}

const double pi = 3.14159265358979323846;
const double leftFrequency = 440, leftAmplitude = 0.5;
const double rightFrequency = 1000, rightAmplitude = 0.25;
const double toneSeconds = 2;

// The test tone's sample of `channel` at frame `n` of a stream at `rate`.
double tone(int channel, int64_t n, int rate) {
    const double t = static_cast<double>(n) / rate;
    return channel == 0 ? leftAmplitude * std::sin(2 * pi * leftFrequency * t)
                        : rightAmplitude * std::sin(2 * pi * rightFrequency * t);
}

struct Sound {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// The whole file through libsndfile, as floats; an empty sound and a failed check when it
// does not open or read.
Sound decode(const std::string& path) {
    Sound sound;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        check(false, "%s: %s", path.c_str(), sf_strerror(nullptr));
        return sound;
    }
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    // The frame count in the header is a promise some codings cannot keep exactly (MP3's is
    // an estimate); reading goes on until the decoder stops.
    std::vector<float> block(4096 * static_cast<size_t>(info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_float(file, block.data(), 4096);
        if (got <= 0) break;
        sound.samples.insert(sound.samples.end(), block.begin(), block.begin() + got * info.channels);
    }
    check(sf_error(file) == SF_ERR_NO_ERROR, "%s: %s", path.c_str(), sf_strerror(file));
    sf_close(file);
    return sound;
}

// The amplitude of `channel`'s component at `frequency` over `frames` frames from `first`:
// one bin of a discrete Fourier transform, over a whole number of periods of both tones.
double amplitudeAt(const Sound& sound, int channel, double frequency, int64_t first, int64_t frames) {
    double re = 0, im = 0;
    for (int64_t n = first; n < first + frames; ++n) {
        const double x = sound.samples[static_cast<size_t>(n * sound.channels + channel)];
        const double phase = 2 * pi * frequency * static_cast<double>(n) / sound.rate;
        re += x * std::cos(phase);
        im -= x * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(frames);
}

// The ratio, in decibels, of the tone's power to that of the difference between `sound`
// and the tone, over the frames from `first` to `last`.
double signalToError(const Sound& sound, int64_t first, int64_t last) {
    double signal = 0, error = 0;
    for (int64_t n = first; n < last; ++n)
        for (int c = 0; c < sound.channels; ++c) {
            const double expected = tone(c, n, sound.rate);
            const double d = sound.samples[static_cast<size_t>(n * sound.channels + c)] - expected;
            signal += expected * expected;
            error += d * d;
        }
    return error > 0 ? 10 * std::log10(signal / error) : 999;
}

struct Coded {
    const char* file;
    int rate;
    int channels;
    int64_t frameSlack;  // how far the frame count may be off two seconds: the coding's block padding
    double minimumSnr;   // dB, the tone against the difference of the decoded samples from it
    double levelSlack;   // relative error allowed in each channel's level
};

// Every file the smoke script makes: WAV in each coding libsndfile reads from it, FLAC,
// Ogg Vorbis, Ogg Opus and MP3. The lossy codings keep the waveform too, coarsely, and
// their frames in place: libvorbis and Opus through the granule positions of the Ogg
// stream, mpg123 through the encoder delay and padding LAME's header records (gapless
// decoding), so a decoder that drops or shifts samples fails. The limits lie about 6 dB
// below what Debian's own builds of these libraries give.
const Coded codedFiles[] = {
    {"pcm_u8.wav", 44100, 2, 0, 36, 0.01},
    {"pcm_s16.wav", 44100, 2, 0, 85, 0.001},
    {"pcm_s24.wav", 44100, 2, 0, 120, 0.001},
    {"pcm_s32.wav", 44100, 2, 0, 140, 0.001},
    {"pcm_f32.wav", 44100, 2, 0, 140, 0.001},
    {"pcm_f64.wav", 44100, 2, 0, 140, 0.001},
    {"ulaw.wav", 44100, 2, 0, 32, 0.01},
    {"alaw.wav", 44100, 2, 0, 32, 0.01},
    {"ima_adpcm.wav", 44100, 2, 2048, 35, 0.01},
    {"ms_adpcm.wav", 44100, 2, 2048, 35, 0.01},
    {"gsm.wav", 8000, 1, 320, 16, 0.05},
    {"tone.flac", 44100, 2, 0, 85, 0.001},
    {"tone.ogg", 44100, 2, 0, 34, 0.03},
    {"tone.opus", 48000, 2, 0, 34, 0.03},
    {"tone.mp3", 44100, 2, 0, 24, 0.05},
};

// Checks one decoded file against the tone.
void checkCoded(const Coded& coded, const Sound& sound) {
    const char* name = coded.file;
    if (sound.channels == 0) return;
    check(sound.rate == coded.rate, "%s: rate %d", name, sound.rate);
    check(sound.channels == coded.channels, "%s: %d channel(s)", name, sound.channels);
    const int64_t expected = static_cast<int64_t>(toneSeconds * coded.rate);
    check(std::llabs(sound.frames() - expected) <= coded.frameSlack,
          "%s: %ld frames, %ld expected", name, static_cast<long>(sound.frames()), static_cast<long>(expected));
    if (sound.rate != coded.rate || sound.channels != coded.channels || sound.frames() < expected - coded.frameSlack)
        return;

    // Levels over the middle second, where a coder's start-up and padding are past.
    const int64_t first = coded.rate / 2, frames = coded.rate;
    const double frequencies[] = {leftFrequency, rightFrequency};
    const double amplitudes[] = {leftAmplitude, rightAmplitude};
    for (int c = 0; c < sound.channels; ++c) {
        const double own = amplitudeAt(sound, c, frequencies[c], first, frames);
        const double other = amplitudeAt(sound, c, frequencies[1 - c], first, frames);
        check(std::abs(own - amplitudes[c]) <= coded.levelSlack * amplitudes[c],
              "%s: channel %d has %.4f at %.0f Hz, %.4f expected", name, c, own, frequencies[c], amplitudes[c]);
        check(other < 0.01, "%s: channel %d has %.4f at %.0f Hz, the other channel's tone", name, c, other,
              frequencies[1 - c]);
    }
    const double snr = signalToError(sound, 0, expected);
    check(snr >= coded.minimumSnr,
          "%s: %.1f dB from the tone, at least %.0f dB expected", name, snr, coded.minimumSnr);
}

// The FLAC file's samples resampled from 44.1 to 48 kHz: two seconds at the new rate that
// match the tone computed at 48 kHz, away from the edges where the filter lacks input.
void checkResampling(const Sound& source) {
    if (source.rate != 44100 || source.channels != 2) return;
    const int rate = 48000;
    Sound out;
    out.rate = rate;
    out.channels = 2;
    out.samples.resize(static_cast<size_t>(toneSeconds * rate + 1000) * 2);
    SRC_DATA data{};
    data.data_in = source.samples.data();
    data.input_frames = static_cast<long>(source.frames());
    data.data_out = out.samples.data();
    data.output_frames = static_cast<long>(out.samples.size() / 2);
    data.src_ratio = static_cast<double>(rate) / source.rate;
    const int error = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 2);
    check(error == 0, "src_simple: %s", src_strerror(error));
    if (error != 0) return;
    check(data.input_frames_used == data.input_frames,
          "resampling used %ld frames of %ld", data.input_frames_used, data.input_frames);
    check(std::labs(data.output_frames_gen - static_cast<long>(toneSeconds * rate)) <= 1,
          "resampling made %ld frames, %ld expected", data.output_frames_gen, static_cast<long>(toneSeconds * rate));
    out.samples.resize(static_cast<size_t>(data.output_frames_gen) * 2);
    if (out.frames() < toneSeconds * rate - 1) return;
    const double snr = signalToError(out, rate / 10, rate * 19 / 10);
    check(snr >= 80, "resampled to 48 kHz: %.1f dB from the tone, at least 80 dB expected", snr);
    check(std::abs(amplitudeAt(out, 0, leftFrequency, rate / 2, rate) - leftAmplitude) < 0.001,
          "resampled to 48 kHz: the left channel's level changed");
}

// A mono click track: `seconds` of faint noise (-60 dB, as a recording's noise floor; aubio
// holds back what it finds in digital silence) with a click at each of `times`: 10 ms of a
// decaying 2 kHz sine.
std::vector<float> clickTrack(double seconds, const std::vector<double>& times, int rate) {
    std::vector<float> samples(static_cast<size_t>(seconds * rate));
    uint32_t seed = 1;
    for (float& x : samples) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(0.001 * (static_cast<double>(seed >> 8) / (1 << 23) - 1.0));
    }
    const auto length = static_cast<size_t>(rate / 100);
    for (double t : times) {
        const auto start = static_cast<size_t>(t * rate);
        for (size_t i = 0; i < length && start + i < samples.size(); ++i) {
            const double x = static_cast<double>(i) / rate;
            samples[start + i] += static_cast<float>(0.9 * std::exp(-x / 0.0025) * std::sin(2 * pi * 2000 * x));
        }
    }
    return samples;
}

// What an aubio detector finds in `samples`, fed to it a hop at a time as its objects take
// their input: `run(in, out)` gives it one hop, and where `out` says it found something,
// `last()` tells when.
template <class Run, class Last>
std::vector<double> detections(const std::vector<float>& samples, unsigned hop, Run run, Last last) {
    std::vector<double> found;
    fvec_t* in = new_fvec(hop);
    fvec_t* out = new_fvec(1);
    for (size_t start = 0; start + hop <= samples.size(); start += hop) {
        for (unsigned i = 0; i < hop; ++i) fvec_set_sample(in, samples[start + i], i);
        run(in, out);
        if (fvec_get_sample(out, 0) != 0) found.push_back(last());
    }
    del_fvec(out);
    del_fvec(in);
    return found;
}

// Onset detection finds the start of the sound and each click of an irregular click track,
// within 12 ms, and nothing else.
void checkOnsets() {
    const unsigned rate = 44100, window = 1024, hop = 256;
    const std::vector<double> clicks = {0.5, 1.1, 1.45, 2.3};
    std::vector<double> expected = clicks;
    expected.insert(expected.begin(), 0.0);
    aubio_onset_t* onset = new_aubio_onset("default", window, hop, rate);
    check(onset != nullptr, "aubio: no onset detector");
    if (!onset) return;
    const std::vector<double> found = detections(
        clickTrack(3.0, clicks, rate), hop, [&](fvec_t* in, fvec_t* out) { aubio_onset_do(onset, in, out); },
        [&] { return aubio_onset_get_last_s(onset); });
    del_aubio_onset(onset);
    std::string list;
    for (double t : found) list += std::to_string(t) + ' ';
    check(found.size() == expected.size(), "aubio found %d onset(s), at %ss: the start and 4 clicks expected",
          static_cast<int>(found.size()), list.c_str());
    for (size_t i = 0; i < expected.size() && i < found.size(); ++i)
        check(std::abs(found[i] - expected[i]) <= 0.012,
              "aubio: onset at %.3f s for the one at %.3f s", found[i], expected[i]);
}

// Beat tracking on twelve seconds of clicks at 120 beats per minute settles on 120, and
// once it has (it listens for a few seconds first) puts every beat on a click.
void checkTempo() {
    const unsigned rate = 44100, window = 1024, hop = 256;
    std::vector<double> clicks;
    for (double t = 0.25; t < 12; t += 0.5) clicks.push_back(t);
    aubio_tempo_t* tempo = new_aubio_tempo("default", window, hop, rate);
    check(tempo != nullptr, "aubio: no tempo tracker");
    if (!tempo) return;
    const std::vector<double> beats = detections(
        clickTrack(12.0, clicks, rate), hop, [&](fvec_t* in, fvec_t* out) { aubio_tempo_do(tempo, in, out); },
        [&] { return aubio_tempo_get_last_s(tempo); });
    const double bpm = aubio_tempo_get_bpm(tempo);
    del_aubio_tempo(tempo);
    check(std::abs(bpm - 120) <= 2, "aubio: tempo %.1f BPM, 120 expected", bpm);
    check(beats.size() >= 18, "aubio: %d beats in 12 s at 120 BPM", static_cast<int>(beats.size()));
    for (double beat : beats) {
        const double off = std::remainder(beat - 0.25, 0.5);
        check(std::abs(off) <= 0.025, "aubio: a beat at %.3f s, %.3f s off the clicks", beat, off);
    }
}

// aubio's own FFT puts a sine of 8 periods per 512 samples in bin 8.
void checkFft() {
    const unsigned size = 512;
    aubio_fft_t* fft = new_aubio_fft(size);
    check(fft != nullptr, "aubio: no FFT of 512");
    if (!fft) return;
    fvec_t* in = new_fvec(size);
    cvec_t* spectrum = new_cvec(size);
    for (unsigned i = 0; i < size; ++i) fvec_set_sample(in, static_cast<smpl_t>(std::sin(2 * pi * 8 * i / size)), i);
    aubio_fft_do(fft, in, spectrum);
    unsigned peak = 0;
    for (unsigned k = 0; k < spectrum->length; ++k)
        if (cvec_norm_get_sample(spectrum, k) > cvec_norm_get_sample(spectrum, peak)) peak = k;
    const double norm = cvec_norm_get_sample(spectrum, peak);
    check(peak == 8 && std::abs(norm - size / 2.0) < 0.01 * size,
          "aubio FFT: peak %.1f in bin %u, 256 in bin 8 expected", norm, peak);
    del_cvec(spectrum);
    del_fvec(in);
    del_aubio_fft(fft);
}

// LAME, compiled with a configuration of this build's own, encodes: the FLAC file's
// samples written as MP3 through libsndfile and read back keep their length (LAME's header
// records its delay and padding) and each channel its tone.
void checkMp3Writing(const Sound& source, const std::string& path) {
    if (source.rate != 44100 || source.channels != 2) return;
    SF_INFO info{};
    info.samplerate = source.rate;
    info.channels = source.channels;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    check(file != nullptr, "libsndfile did not open %s to write MP3: %s", path.c_str(), sf_strerror(nullptr));
    if (!file) return;
    const sf_count_t written = sf_writef_float(file, source.samples.data(), source.frames());
    check(written == source.frames(), "wrote %ld of %ld frames as MP3", static_cast<long>(written),
          static_cast<long>(source.frames()));
    sf_close(file);
    const Coded asWritten = {"the MP3 written", 44100, 2, 0, 36, 0.02};
    checkCoded(asWritten, decode(path));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: windows_sound_check DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const char separator = dir.find('\\') != std::string::npos ? '\\' : '/';

    for (const Coded& coded : codedFiles) {
        const Sound sound = decode(dir + separator + coded.file);
        checkCoded(coded, sound);
        if (std::string(coded.file) == "tone.flac") {
            checkResampling(sound);
            checkMp3Writing(sound, dir + separator + "written.mp3");
        }
    }
    // A file that is no sound file is refused.
    const std::string text = dir + separator + "text.wav";
    if (FILE* f = std::fopen(text.c_str(), "wb")) {
        std::fputs("not a wave file\n", f);
        std::fclose(f);
    }
    SF_INFO info{};
    SNDFILE* bad = sf_open(text.c_str(), SFM_READ, &info);
    check(bad == nullptr, "libsndfile opened a text file");
    if (bad) sf_close(bad);

    checkOnsets();
    checkTempo();
    checkFft();

    if (failures == 0) {
        std::printf("all checks passed\n");
        return 0;
    }
    std::printf("%d check(s) failed\n", failures);
    return 1;
}
