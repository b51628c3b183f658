// The soundtrack as it was written in C++ tables before it moved into data/sound/song.txt,
// kept here, and only here, as the reference the song file must reproduce exactly: the
// same arrangement value and the same rendered bytes.
//
// The soundtrack of the show, written against the score of the picture: 120 beats per
// minute, so every key time of the score falls on a beat, and bars of six beats (three
// seconds), the length of the picture's steps. Times are show seconds; the file starts at
// -3, when the program starts the sound.
//
//   -3   pre-roll: a pad swells out of silence while the screen is still black
//    0   intro: the picture has faded in; a muted arpeggio joins
//    3   kick, hats and bass
//    6   first accent: crash, clap, chord stabs, a lead call
//    9   the groove
//   12   the theme on the lead, rolling bass, open hats
//   21   second accent on the dominant: stabs and a high lead answer
//   24   a snare fill into ...
//   25   ... layer B: new key colour, glassy pad, bells, half-time beat
//   28   calm: pad and sub; bells return at 29, rest at 35
//   37   an impact and a dip: everything sinks under a closing filter
//   38   a muffled pulse; the arpeggio returns at 41
//   44   build-up: the filter opens again, snare roll, rising noise to 55
//   55   break on the dominant, a reversed swell into ...
//   58   ... the finale: everything at once, the theme again
//   70   fade out, silent from 77 to the end of the show at 80

#include "codedarrangement.h"

namespace synth {

namespace {

// Chords. Bass roots sit between E1 and D#2; voicings stay around middle C.
enum ChordName : std::size_t { Am, F, C, G, E, Fmaj9, Dm9, Bbmaj7, Cmaj7 };
const std::vector<Chord> chords = {
    {"Am7", 33, {57, 60, 64, 67}}, {"Fmaj7", 29, {53, 57, 60, 64}},  {"Cadd9", 36, {55, 60, 62, 67}},
    {"G6", 31, {55, 59, 62, 64}},  {"E7", 28, {56, 59, 62, 64}},     {"Fmaj9", 29, {57, 60, 64, 67}},
    {"Dm9", 38, {57, 60, 64, 65}}, {"Bbmaj7", 34, {57, 62, 65, 69}}, {"Cmaj7", 36, {55, 59, 64, 67}},
};

// The tables below are laid out by hand, so that bars, steps and lanes line up in columns.
// clang-format off
// One chord per bar of six beats; part B counts its bars from 25.
const std::vector<ChordChange> harmony = {
    {-3, Am}, {3, F}, {6, C}, {9, G}, {12, Am}, {15, F}, {18, G}, {21, E},
    {25, Fmaj9}, {28, Dm9}, {31, Bbmaj7}, {34, Cmaj7},
    {37, Am}, {43, F}, {46, G}, {49, Am}, {52, F}, {55, E},
    {58, Am}, {61, F}, {64, C}, {67, G}, {70, Am}, {73, F}, {76, C},
};

// Patterns, one bar of six beats unless shorter loops do.
constexpr const char* off = "";

constexpr const char* four      = "X...X...X...X...X...X...";
constexpr const char* halfKick  = "X.........X.......x.....";
constexpr const char* clap      = "....X.......X.......X...";
constexpr const char* clapFill  = "....X.......X.......X.xX";
constexpr const char* hatOff    = "..x...x...x...x...x...x.";
constexpr const char* hat16     = "o.x.o.xoo.x.o.x.o.xoo.x.";
constexpr const char* hatRoll   = "xo.oxo.oxo.oxo.oxo.oxo.o";
constexpr const char* shaker    = "o.xoo.xoo.xoo.xoo.xoo.xo";
constexpr const char* tick      = "..o...o...o...o...o...o.";
constexpr const char* openOff   = "..x...x...x...x...x...x.";
constexpr const char* halfSnare = "............X...........";
constexpr const char* roll4     = "x...";
constexpr const char* roll8     = "x.x.";
constexpr const char* roll16    = "xxxx";
constexpr const char* rollFill  = "xxxxXXXX";

constexpr const char* bassOff   = "..r...r...r...r...r...r.";
constexpr const char* bassRoll  = ".rrr.rrR.rrr.rrR.rrr.rRf";
constexpr const char* subHold   = "r=======================";
constexpr const char* subPulse  = "r==.r==.r==.r==.r==.r==.";
constexpr const char* padHold   = "C=======================";
constexpr const char* tie       = "====";
constexpr const char* stabOff   = "..C...C...C...C...C...C.";
constexpr const char* stabHits  = "C.....C.....C..C..C.....";
constexpr const char* arpSparse = "0.2.4.6.5.3.1.3.4.6.7.5.";
constexpr const char* arpRise   = "012345670123456701234567";
constexpr const char* arpWave   = "012345676543210123456765";

// Columns: the pattern lanes in their order.
const std::vector<Section> sections = {
    // start  name            kick       clap       snare      hat        open hat   bass       sub        pad        glass      stab       arp
    {-3.0, "pre-roll",       {off,       off,       off,       off,       off,       off,       off,       padHold,   off,       off,       off}},
    { 0.0, "intro",          {off,       off,       off,       off,       off,       off,       off,       tie,       off,       off,       arpSparse}},
    { 3.0, "drums in",       {four,      off,       off,       hatOff,    off,       bassOff,   off,       padHold,   off,       off,       arpSparse}},
    { 6.0, "first accent",   {four,      clap,      off,       hat16,     off,       bassOff,   off,       padHold,   off,       stabOff,   arpRise}},
    { 9.0, "groove",         {four,      clap,      off,       hat16,     off,       bassOff,   off,       padHold,   off,       off,       arpRise}},
    {12.0, "theme",          {four,      clap,      off,       hatRoll,   openOff,   bassRoll,  off,       padHold,   off,       off,       arpRise}},
    {21.0, "second accent",  {four,      clapFill,  off,       hatRoll,   openOff,   bassRoll,  off,       padHold,   off,       stabHits,  arpWave}},
    {24.0, "fill",           {off,       off,       rollFill,  off,       off,       off,       off,       tie,       off,       off,       off}},
    {25.0, "layer B",        {halfKick,  off,       halfSnare, shaker,    off,       off,       subHold,   off,       padHold,   off,       off}},
    {28.0, "calm",           {off,       off,       off,       off,       off,       off,       tie,       off,       tie,       off,       off}},
    {29.0, "calm melody",    {off,       off,       off,       tick,      off,       off,       tie,       off,       tie,       off,       off}},
    {35.0, "breath",         {off,       off,       off,       off,       off,       off,       tie,       off,       tie,       off,       off}},
    {37.0, "dip",            {off,       off,       off,       off,       off,       off,       subHold,   padHold,   off,       off,       off}},
    {38.0, "pulse",          {off,       off,       off,       off,       off,       off,       subPulse,  tie,       off,       off,       off}},
    {41.0, "arp returns",    {four,      off,       off,       hatOff,    off,       off,       subPulse,  tie,       off,       off,       arpRise}},
    {44.0, "build",          {four,      off,       roll4,     hatOff,    off,       bassOff,   off,       tie,       off,       off,       arpRise}},
    {49.0, "build faster",   {four,      clap,      roll8,     hat16,     off,       bassOff,   off,       tie,       off,       off,       arpRise}},
    {52.0, "build peak",     {four,      off,       roll16,    hat16,     off,       bassRoll,  off,       tie,       off,       off,       arpWave}},
    {55.0, "break",          {off,       off,       off,       off,       off,       off,       subHold,   padHold,   padHold,   off,       off}},
    {58.0, "finale",         {four,      clap,      off,       hatRoll,   openOff,   bassRoll,  off,       padHold,   off,       off,       arpWave}},
    {77.0, "silence",        {off,       off,       off,       off,       off,       off,       off,       off,       off,       off,       off}},
};

// Melodies, in eighth notes (twelve to a bar).
const std::vector<Phrase> phrases = {
    {Lane::Lead, 6.0, 9.0, 0.25, "G5 . . d6 . . c6 . . g5 . ."},
    {Lane::Lead, 12.0, 21.0, 0.25,
        "a5 . . e5 . . a5 . b5 . c6 . "
        "c6 . . b5 . . a5 . . . e5 . "
        "d6 . . b5 . . g5 . a5 . b5 ."},
    {Lane::Lead, 21.0, 24.0, 0.25, "E6 . . d6 . . b5 . g#5 . b5 ."},
    {Lane::Bell, 25.0, 28.0, 0.25, "c6 g5 a5 e5 c6 g5 a5 e6 c6 g5 a5 f5"},
    {Lane::Bell, 29.0, 35.0, 0.25,
        "a5 . c6 . e6 . d6 . "
        "f6 . . . d6 . a5 . c6 . . . "
        "b5 . g5 ."},
    {Lane::Lead, 55.0, 58.0, 0.25, "b5 . . . . . g#5 . . . . ."},
    {Lane::Lead, 58.0, 77.0, 0.25,
        "A5 . . e5 . . a5 . b5 . c6 . "
        "C6 . . b5 . . a5 . . . e5 . "
        "G5 . . e5 . . g5 . a5 . b5 . "
        "D6 . . b5 . . g5 . . . b5 ."},
};

const std::vector<Hit> hits = {
    {-3.0, Lane::Sweep, 0.3f, 3.0},
    {3.0, Lane::Crash, 0.45f},
    {6.0, Lane::Crash, 1.0f}, {6.0, Lane::Impact, 0.45f},
    {9.0, Lane::Crash, 0.4f},
    {12.0, Lane::Crash, 0.7f},
    {21.0, Lane::Crash, 1.0f}, {21.0, Lane::Impact, 0.45f},
    {24.0, Lane::Sweep, 0.6f, 1.0},
    {25.0, Lane::Crash, 1.0f}, {25.0, Lane::Impact, 1.0f},
    {37.0, Lane::Crash, 0.6f}, {37.0, Lane::Impact, 1.0f},
    {41.0, Lane::Crash, 0.35f},
    {44.0, Lane::Sweep, 0.9f, 11.0},
    {55.0, Lane::Crash, 0.8f}, {55.0, Lane::Impact, 0.7f},
    {55.0, Lane::Sweep, 0.8f, 3.0},
    {58.0, Lane::Crash, 1.0f}, {58.0, Lane::Impact, 1.0f},
    {64.0, Lane::Crash, 0.6f},
    {70.0, Lane::Crash, 0.7f},
};

const std::vector<LaneMix> mix = {
    //  lane            dB    pan    reverb delay  duck   gate   transpose
    {Lane::Kick,     -5.0f,  0.0f,  0.0f,  0.0f,  0.0f,  1.0f,  0},
    {Lane::Clap,     -2.0f,  0.0f,  0.2f,  0.0f,  0.0f,  1.0f,  0},
    {Lane::Snare,    -6.0f,  0.0f,  0.18f, 0.0f,  0.0f,  1.0f,  0},
    {Lane::Hat,       6.0f,  0.25f, 0.05f, 0.0f,  0.0f,  1.0f,  0},
    {Lane::OpenHat,  -1.0f, -0.25f, 0.08f, 0.0f,  0.5f,  1.0f,  0},
    {Lane::Bass,      2.0f,  0.0f,  0.0f,  0.0f,  0.75f, 0.55f, 12},
    {Lane::Sub,      -8.0f,  0.0f,  0.0f,  0.0f,  0.4f,  1.0f,  0},
    {Lane::Pad,      -7.0f,  0.0f,  0.4f,  0.0f,  0.55f, 1.0f,  0},
    {Lane::Glass,   -10.0f,  0.0f,  0.5f,  0.15f, 0.15f, 1.0f,  12},
    {Lane::Stab,     -2.0f,  0.0f,  0.35f, 0.25f, 0.4f,  0.35f, 12},
    {Lane::Arp,      -6.5f,  0.0f,  0.2f,  0.5f,  0.5f,  0.6f,  12},
    {Lane::Lead,     -1.0f,  0.0f,  0.25f, 0.35f, 0.25f, 0.92f, 0},
    {Lane::Bell,     -7.0f,  0.0f,  0.45f, 0.5f,  0.0f,  0.9f,  0},
    {Lane::Crash,    -8.0f,  0.0f,  0.2f,  0.0f,  0.0f,  1.0f,  0},
    {Lane::Impact,   -8.0f,  0.0f,  0.3f,  0.0f,  0.0f,  1.0f,  0},
    {Lane::Sweep,    -4.5f,  0.0f,  0.4f,  0.0f,  0.0f,  1.0f,  0},
};
// clang-format on

}  // namespace

Arrangement codedArrangement() {
    Arrangement song;
    // The tempo it was written at: 120 beats a minute in bars of six from show time 0.
    song.tempo = {TempoChange{0.0f, 120.0f, 6, {}}};
    song.sections = sections;
    song.chords = chords;
    song.harmony = harmony;
    song.phrases = phrases;
    song.hits = hits;
    song.mix = mix;
    auto& lane = song.automation;

    // The pre-roll swell rises with the picture's fade-in over -1..0.
    lane[index(Lane::Pad)].gain = {{-3, 0.3}, {-1, 0.5}, {0, 1.0}};
    lane[index(Lane::Pad)].brightness = {{-3, -2.0}, {0, -1.2}, {6, 0.0}, {21, 0.4}, {25, 0.0}, {55, 0.0}, {58, 1.0}};
    lane[index(Lane::Arp)].gain = {{0, 0.45}, {3, 0.7}, {6, 1.0}};
    // The build-up opens the arpeggio with the same cosine ease as the picture's 44..55.
    lane[index(Lane::Arp)].brightness = {
        {0, -2.5}, {3, -1.5}, {6, -0.5}, {12, 0.0}, {21, 0.5}, {41, -2.0}, {44, -2.0, Ease::Smooth},
        {55, 1.0}, {58, 0.3}};
    lane[index(Lane::Bass)].brightness = {{3, -1.0}, {6, 0.0}, {24, 0.0}, {44, -1.0}, {55, 0.5}, {58, 0.0}};
    lane[index(Lane::Glass)].brightness = {{25, 0.3}, {28, -0.6}, {37, -0.6}, {55, -0.5}, {58, 0.5}};
    // The kick eases in at 3 and stays under the dip until the filter has opened again.
    lane[index(Lane::Kick)].gain = {{3, 0.75}, {6, 1.0}, {28, 1.0}, {41, 0.5}, {44, 0.5}, {49, 1.0}};
    // The sub steps back for the calm part.
    lane[index(Lane::Sub)].gain = {{28, 1.0}, {28.5, 0.4}, {36.5, 0.4}, {37, 1.0}, {38, 0.6}};
    lane[index(Lane::Glass)].gain = {{28, 1.0}, {28.5, 0.7}};
    // Snare rolls grow towards their goal.
    lane[index(Lane::Snare)].gain = {{24, 0.55}, {25, 1.0}, {44, 0.3}, {55, 1.0}};

    song.masterGain = {{70, 1.0}, {77, 0.0}};
    // Falls over 37..38, stays shut to 44, opens again by 49, as the picture's B8 does.
    song.dip = {{37, 0.0}, {38, -5.5}, {44, -5.5}, {49, 0.0}};
    return song;
}

}  // namespace synth
