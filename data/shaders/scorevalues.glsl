// "ScoreValues": the score's value of every channel of both lists and the filter's drive
// (alpha2), at the show time "AppInfo" holds; written by the program with every "AppInfo"
// upload (uniform buffer binding 3). Channel k of a list is element k / 4, component k % 4.
#ifndef SCOREVALUES_GLSL
#define SCOREVALUES_GLSL

layout(std140, binding = 3) uniform ScoreValues {
    vec4 channelsA[3];
    vec4 channelsB[3];
    float alpha2;
} score;

float scoreA(int k) { return score.channelsA[k >> 2][k & 3]; }
float scoreB(int k) { return score.channelsB[k >> 2][k & 3]; }

#endif
