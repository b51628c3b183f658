// "InstrumentLevels": every instrument's level in the song at the show time "AppInfo" holds,
// written by the program with every "AppInfo" upload (uniform buffer binding 4). A level is
// the loudest sounding note's velocity times its envelope and the lane's gain automation:
// 0 while the instrument is silent, about 1 at a full-velocity peak (the kick's punch, the
// pad's swell). The members are the song file's lane names, in its lane order.
#ifndef INSTRUMENTLEVELS_GLSL
#define INSTRUMENTLEVELS_GLSL

layout(std140, binding = 4) uniform InstrumentLevels {
    float kick;
    float clap;
    float snare;
    float hat;
    float openhat;
    float bass;
    float sub;
    float pad;
    float glass;
    float stab;
    float arp;
    float lead;
    float bell;
    float crash;
    float impact;
    float sweep;
} level;

#endif
