// What a scene pass works out once per frame rather than once per pixel: everything that
// depends only on the channels, the show time and the game state. The geometry stage (one
// invocation per pass) fills these flat outputs; the fragment stage reads them as inputs.
// Declare SCENE_SETUP_QUALIFIER as out or in before including this file.
//
// Layer A, the gates (scene-gates.glsl):
//   gatesRoll    the corridor's roll from the wheel, as a 2x2 matrix (column major)
//   gatesTurn    xy: turn of the nearest gate; zw: turn from one gate to the next
//   gatesStart   x: depth of the nearest gate; y: fog there; z: fog from gate to gate;
//                w: 1 when the nearest gate wears the first ink
//   gatesShape   xy: the gates' axis relative to the camera; z: sway; w: line width
//   gatesLight   x: one traced pixel at depth 1; y: fade of the farthest gate;
//                z: brightness of the gates; w: the accent's flash
//   gatesInkA, gatesInkB  the two inks the gates alternate; gatesCoreInk the end light's
//   gatesCore    x: the finale's sun (0 before it, growing through it); y: brightness of the
//                end light; zw: cosine and sine of the phase of the finale's rays
// Layer B, the planet (scene-planet.glsl):
//   planetView   xy: ray slope per normalised device unit (zoomed); z: how far the sun
//                stands out from behind the planet (0..1); w: the flare's burst (0..1)
//   planetSun    direction to the sun; planetSpun, planetSpunAcross: the planet's turning
//                equator frame (with ringNormal as its axis);
//   planetSunSide  a direction across the sun, for its rays
//   planetStars  the stars' drift as a 2x2 matrix (column major)
//   planetLight  x: sunlight on the planet; y: on the ring; z: burst squared; w: flood
// Both:
//   sceneGates   gates to trace: gateCount in layer A's pass, 0 in layer B's (a software
//                rasteriser runs both scenes' code whichever is chosen, but it does leave a
//                loop as soon as no pixel needs another turn)
//   sceneCursor  xy: cursor in normalised device coordinates; z: its light;
//                w: the layer's presence times its exposure
#ifndef SCENE_SETUP_GLSL
#define SCENE_SETUP_GLSL

SCENE_SETUP_QUALIFIER SceneSetup {
    flat vec4 gatesRoll;
    flat vec4 gatesTurn;
    flat vec4 gatesStart;
    flat vec4 gatesShape;
    flat vec4 gatesLight;
    flat vec3 gatesInkA;
    flat vec3 gatesInkB;
    flat vec3 gatesCoreInk;
    flat vec4 gatesCore;
    flat vec4 planetView;
    flat vec3 planetSun;
    flat vec3 planetSpun;
    flat vec3 planetSpunAcross;
    flat vec3 planetSunSide;
    flat vec4 planetStars;
    flat vec4 planetLight;
    flat int sceneGates;
    flat vec4 sceneCursor;
} setup;

#endif
