// Layer A: a corridor of polygonal light gates hanging over a black mirror, with a light
// at its far end. The camera stays put; the gates travel towards it.
//
// Channels (the map program's slider uniforms; worked out per frame in map.geo.glsl):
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

vec3 sceneGates(vec2 ndc, float aspect) {
    // Slope of the ray: the point at depth D along it is (r * D, -D).
    vec2 r = mat2(setup.gatesRoll.xy, setup.gatesRoll.zw) * ndcRay(ndc, aspect).xy;

    vec2 turn = setup.gatesTurn.xy;
    vec2 turnStep = setup.gatesTurn.zw;
    float depth = setup.gatesStart.x;
    float fog = setup.gatesStart.y;
    float fogStep = setup.gatesStart.z;
    float odd = setup.gatesStart.w;
    vec2 axis = setup.gatesShape.xy;
    float sway = setup.gatesShape.z;
    float width = setup.gatesShape.w;
    float pixel = setup.gatesLight.x;
    float fadeLast = setup.gatesLight.y;

    // Depth at which the ray meets the mirror; gates seen beyond it are reflections.
    float mirrorDepth = r.y < 0.0 ? floorLevel / r.y : 1e9;
    float mirrorGain = 0.2 + 0.35 * smoothstep(0.0, -0.25, r.y);

    // The light of the gates wearing the first ink and of those wearing the second, inked
    // once after the loop.
    float lightA = 0.0;
    float lightB = 0.0;
    int gates = setup.sceneGates;
    for (int k = 0; k < gates; ++k) {
        vec2 hit = r * depth;
        bool mirrored = depth > mirrorDepth;
        if (mirrored) hit.y = 2.0 * floorLevel - hit.y;
        // Into the gate's own frame: turned by the gate's turn, its centre swayed along it
        // (turning the sway, sway * turn, by the same turn leaves (sway, 0)).
        vec2 q = hit - axis;
        q = vec2(turn.x * q.x + turn.y * q.y - sway, turn.x * q.y - turn.y * q.x);
        vec2 aq = abs(q);
        float dist = mix(max(aq.x, aq.y), length(q), slider5) - 1.0;
        // A line no thinner than a pixel, its energy kept; its long tails are the glow.
        float w = max(width, pixel * depth);
        float line = width * w / (w * w + dist * dist);
        float gain = fog * (mirrored ? mirrorGain : 1.0) * (k == gates - 1 ? fadeLast : 1.0);
        float lit = line * gain;
        lightA += lit * odd;
        lightB += lit * (1.0 - odd);

        depth += gateSpacing;
        fog *= fogStep;
        odd = 1.0 - odd;
        turn = vec2(turn.x * turnStep.x - turn.y * turnStep.y, turn.x * turnStep.y + turn.y * turnStep.x);
    }
    vec3 light = setup.gatesInkA * lightA + setup.gatesInkB * lightB;

    vec2 fromCursor = (ndc - setup.sceneCursor.xy) * vec2(aspect, 1.0);
    float cursorLight = setup.sceneCursor.z * exp(-dot(fromCursor, fromCursor) * 5.0);
    vec3 col = light * setup.gatesLight.z * (1.0 + 2.0 * cursorLight);

    // The light at the end of the corridor, and in the finale a sun with rays.
    float rr = dot(r, r);
    float finale = setup.gatesCore.x;
    float core = 0.5 / (1.0 + rr * 3000.0) + 0.07 / (1.0 + rr * 60.0);
    float endLight = core * (setup.gatesCore.y + finale * 1.5);
    if (finale > 0.0) {
        // sin(14 a + phase) for the ray's angle a around the axis: the fourteenth power of
        // its unit direction (as a complex number) turned by the phase, instead of an
        // arctangent and a sine (a software rasteriser pays for both on every pixel).
        vec2 z = r * inversesqrt(max(rr, 1e-30));
        vec2 z2 = vec2(z.x * z.x - z.y * z.y, 2.0 * z.x * z.y);
        vec2 z4 = vec2(z2.x * z2.x - z2.y * z2.y, 2.0 * z2.x * z2.y);
        vec2 z6 = vec2(z4.x * z2.x - z4.y * z2.y, z4.x * z2.y + z4.y * z2.x);
        vec2 z8 = vec2(z4.x * z4.x - z4.y * z4.y, 2.0 * z4.x * z4.y);
        vec2 z14 = vec2(z8.x * z6.x - z8.y * z6.y, z8.x * z6.y + z8.y * z6.x);
        float s = 0.5 + 0.5 * (z14.y * setup.gatesCore.z + z14.x * setup.gatesCore.w);
        s *= s;
        endLight += finale * 0.35 * s * s * s / (1.0 + rr * 30.0);
    }
    // A faint haze lit by the end light keeps the void from going dead black.
    col += setup.gatesCoreInk * (endLight + 0.05 / (1.0 + rr * 5.0));

    // The mirror floor: faint lines under every gate and along the corridor, fading into
    // the distance and where they would crowd into moire.
    float floorDepth = floorLevel / min(r.y, -1e-4);
    vec2 onFloor = vec2((r.x * floorDepth - axis.x) * 1.25, (floorDepth - setup.gatesStart.x) / gateSpacing);
    vec2 spread = fwidth(onFloor);
    vec2 fromLine = 0.5 - abs(fract(onFloor) - 0.5);
    vec2 lines = (1.0 - smoothstep(vec2(0.0), spread * 1.5, fromLine)) * clamp(1.0 - spread * 2.5, 0.0, 1.0);
    float grid = max(lines.x, lines.y) * exp(-floorDepth * 0.12) * step(r.y, 0.0);
    col += setup.gatesInkB * (0.09 * grid) + setup.gatesInkA * (0.25 * grid * setup.gatesLight.w);
    // The cursor's own glow.
    col += setup.gatesInkA * (0.12 * cursorLight);
    return col;
}
