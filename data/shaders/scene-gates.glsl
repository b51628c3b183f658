// Layer A: a corridor of polygonal light gates hanging over a black mirror, with a light
// at its far end. The camera stays put; the gates travel towards it.
//
// Channels (the map program's slider uniforms):
//   slider0  travel along the corridor (24 units per unit; jumps are cuts)
//   slider2  line width of the gates (0.5 broad bands, 0.05 fine, 0.01 hairlines)
//   slider3  twist: how far each gate turns from the last, and how much the corridor sways
//   slider4  the camera's sideways place: 0 on the axis, 1 at the gates' edge, -2 outside
//   slider5  shape of the gates: 1 circles, 0 squares, rounded squares between
//   slider6  presence: the layer's fade
//   slider7  the finale: warmer light and a sun with rays at the corridor's end
//   slider8  hue of the gates on the show's palette
//   slider9  light: brightness of the gates and of the light at the end
//   slider10, slider11  accents: the gates flash on every beat
// The cursor lights the gates near it (GameState poke); the wheel rolls the corridor.

const int gateCount = 14;
const float gateSpacing = 1.2;
const float floorLevel = -1.3;
const float gateFog = 0.11;

vec3 sceneGates(vec2 ndc, float aspect) {
    float presence = clamp(slider6, 0.0, 1.0);
    if (presence <= 0.0) return vec3(0.0);
    float t = app.time;

    // Slope of the ray: the point at depth D along it is (r * D, -D).
    vec2 r = ndcRay(ndc, aspect).xy;
    float roll = gs.swirl.y;
    r = mat2(cos(roll), sin(roll), -sin(roll), cos(roll)) * r;

    float travel = slider0 * 24.0;
    float along = travel / gateSpacing;
    float first = floor(along) + 1.0;           // the nearest gate ahead
    float depth = (first - along) * gateSpacing;  // its distance, in (0, spacing]

    float twistStep = slider3 * 0.35;
    float sway = 0.3 * clamp(slider3, 0.0, 1.0);
    vec2 turn = vec2(cos(first * twistStep), sin(first * twistStep));
    vec2 turnStep = vec2(cos(twistStep), sin(twistStep));
    vec2 axis = vec2(-slider4 * 0.9, 0.0);

    // Depth at which the ray meets the mirror; gates seen beyond it are reflections.
    float mirrorDepth = r.y < 0.0 ? floorLevel / r.y : 1e9;
    float mirrorGain = 0.2 + 0.35 * smoothstep(0.0, -0.25, r.y);

    float width = max(slider2, 0.002) * 0.1;
    float pixel = 2.0 * cameraTanHalfFov / (app.resolution.y * sceneScale);
    float fog = exp(-gateFog * depth);
    float fogStep = exp(-gateFog * gateSpacing);

    float hue = slider8 + 0.25 * clamp(slider7, 0.0, 1.0);
    vec3 inkA = ink(hue);
    vec3 inkB = ink(hue - 0.25) * 0.8;
    float odd = mod(first, 2.0);

    vec3 light = vec3(0.0);
    for (int k = 0; k < gateCount; ++k) {
        vec2 hit = r * depth;
        float mirrored = step(mirrorDepth, depth);
        hit.y = mix(hit.y, 2.0 * floorLevel - hit.y, mirrored);
        vec2 q = hit - axis - sway * turn;
        q = vec2(turn.x * q.x + turn.y * q.y, turn.x * q.y - turn.y * q.x);
        vec2 aq = abs(q);
        float shape = mix(max(aq.x, aq.y), length(q), slider5);
        float dist = shape - 1.0;
        // A line no thinner than a pixel, its energy kept, with a soft halo.
        float w = max(width, pixel * depth * 0.8);
        float line = (width / w) / (1.0 + dist * dist / (w * w));
        float halo = 0.02 / (0.02 + dist * dist * 6.0);
        float far = clamp((float(gateCount) * gateSpacing - depth) / gateSpacing, 0.0, 1.0);
        float gain = fog * far * mix(1.0, mirrorGain, mirrored);
        light += (odd > 0.5 ? inkA : inkB) * ((line * 3.0 + halo * 0.12) * gain);

        depth += gateSpacing;
        fog *= fogStep;
        odd = 1.0 - odd;
        turn = vec2(turn.x * turnStep.x - turn.y * turnStep.y, turn.x * turnStep.y + turn.y * turnStep.x);
    }

    float flash = (slider10 + slider11) * beatPulse(t, 7.0);
    vec2 cursor = (ndc - gs.poke.xy) * vec2(aspect, 1.0);
    float cursorLight = gs.poke.w * exp(-dot(cursor, cursor) * 5.0);
    vec3 col = light * slider9 * 2.0 * (1.0 + 2.5 * flash + 2.0 * cursorLight);

    // The light at the end of the corridor, and in the finale a sun with rays.
    float rr = dot(r, r);
    float finale = clamp(slider7, 0.0, 1.0);
    vec3 coreInk = mix(ink(hue + 0.08), vec3(1.0, 0.85, 0.6), 0.4 + 0.4 * finale);
    float core = 0.9 / (1.0 + rr * 1500.0) + 0.12 / (1.0 + rr * 60.0);
    float rays = pow(0.5 + 0.5 * sin(atan(r.y, r.x) * 14.0 + t * 0.4), 6.0) / (1.0 + rr * 30.0);
    col += coreInk * (core * slider9 * (2.0 + 6.0 * flash) + finale * (rays * 0.35 + core * 1.5));

    // The mirror: a faint sheen towards the horizon.
    if (r.y < 0.0) col += inkB * 0.03 * exp(r.y * 6.0);
    col += ink(hue + 0.1) * 0.12 * cursorLight;
    return col * presence;
}
