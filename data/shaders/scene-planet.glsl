// Layer B: a ringed planet against the stars, with its sun behind the limb. The sun slips
// behind the planet (eclipse: the atmosphere lights up as a thin ring, the night side's
// lights show), comes out again and flares until it floods the picture.
//
// Channels (the map program's slider uniforms, fed by the second list of tracks):
//   slider0  orbit: the planet turns (degrees) and the stars drift with it
//   slider2  brightness of the whole scene
//   slider3  zoom (1 wide, smaller closer)
//   slider4  contrast of the planet's cloud bands
//   slider5  density of the ring's dust
//   slider6  strength of the atmosphere
//   slider7  stars and nebula
//   slider8  the sun: 0.5 out beside the planet, 0 hidden behind it
//   slider9  the sun's flare (0.5 calm; towards 15 it floods everything)
//   slider10 presence: the layer's fade
//   slider11 lights on the night side
// The wheel turns the planet further (GameState swirl); the cursor lights its clouds.
#include "planet.glsl"

vec3 starField(vec3 d, float drift) {
    vec2 s = d.xy / -d.z;
    s = mat2(cos(drift), sin(drift), -sin(drift), cos(drift)) * s * 90.0;
    vec2 cell = floor(s);
    float h = hash2D(cell);
    vec2 offset = fract(s) - 0.25 - 0.5 * vec2(h, fract(h * 13.7));
    float star = step(1.0 - 0.12 * clamp(slider7, 0.0, 1.0), h) * fract(h * 91.3);
    vec3 tint = mix(vec3(0.7, 0.8, 1.0), inkAmber, fract(h * 7.1));
    vec3 stars = tint * star * star * 2.5 / (1.0 + dot(offset, offset) * 900.0);
    // A faint veil of nebula in the show's inks.
    vec2 n = d.xy / -d.z + vec2(drift * 0.5, 0.0);
    float veil = sin(n.x * 2.3 + sin(n.y * 3.1) * 1.7) * sin(n.y * 1.9 - n.x * 0.7 + 0.8);
    vec3 nebula = mix(inkIndigo, inkRose, 0.5 + 0.5 * sin(n.x * 1.3 - 0.4)) * max(veil, 0.0) * 0.05;
    return stars + nebula * slider7;
}

vec3 scenePlanet(vec2 ndc, float aspect) {
    float presence = clamp(slider10, 0.0, 1.0);
    if (presence <= 0.0) return vec3(0.0);
    float t = app.time;

    vec3 d = normalize(ndcRay(ndc * slider3, aspect));
    vec3 sun = sunDirection(slider8);
    float outside = clamp(slider8 * 2.0, 0.0, 1.0);
    float burst = clamp((slider9 - 0.5) / 14.5, 0.0, 1.0);
    float spin = (slider0 * 0.0174533) + gs.swirl.y;

    // The sky: stars, nebula and the sun's glow (the sun itself is very far).
    float cosSun = dot(d, sun);
    float a2 = max(2.0 * (1.0 - cosSun), 0.0);  // squared angle from the sun
    vec3 sunInk = vec3(1.0, 0.86, 0.62);
    float corona = (0.004 + 0.06 * burst * burst) / (a2 + 0.002) + burst * burst * burst * 5.0 * exp(-a2 * 0.7);
    vec2 across = vec2(dot(d, normalize(cross(sun, vec3(0.0, 1.0, 0.0)))), d.y - sun.y);
    float rays = pow(abs(sin(atan(across.y, across.x) * 6.0 + 0.3)), 12.0) * (0.3 + 2.0 * burst) / (1.0 + a2 * 150.0);
    float disc = smoothstep(0.00016, 0.00008, a2) * 40.0;
    vec3 sky = starField(d, slider0 * 0.0015) + sunInk * (corona + rays + disc) * (0.3 + outside);

    vec3 col = sky;
    float planetT = planetHit(vec3(0.0), d);
    if (planetT > 0.0) {
        vec3 p = d * planetT;
        vec3 nrm = (p - planetCenter) / planetRadius;
        // Cloud bands in the planet's own frame, turning about the ring's axis.
        float lat = dot(nrm, ringNormal);
        vec3 spun = ringU * cos(spin) + ringV * sin(spin);
        float lon = dot(nrm, spun);
        float swirl = sin(lon * 5.0 + lat * 9.0) * 0.35 + sin(lon * 13.0 - lat * 4.0) * 0.1;
        float bands = sin(lat * 17.0 + swirl * 2.2) * 0.5 + 0.5;
        vec3 cloud = mix(mix(inkAmber, vec3(0.95, 0.85, 0.7), 0.5), mix(inkRose, inkAmber, 0.6) * 0.8, bands * slider4 * 2.0);
        cloud = mix(cloud, inkTeal * 0.8, smoothstep(0.7, 0.95, abs(lat)));

        float facing = dot(nrm, sun);
        float day = smoothstep(-0.08, 0.35, facing) * (0.2 + 0.8 * max(facing, 0.0));
        // The ring's shadow on the clouds.
        float along = dot(planetCenter - p, ringNormal) / dot(sun, ringNormal);
        float shade = along > 0.0 ? 1.0 - 0.75 * ringDensity(length(p + sun * along - planetCenter)) * clamp(slider5 * 2.0, 0.0, 1.0) : 1.0;
        float sunLight = 0.35 + 2.5 * outside + 0.4 * burst;
        vec3 surface = cloud * day * shade * sunLight * 0.9;

        // Lights of the night side.
        vec2 grid = vec2(lon * 38.0, lat * 30.0);
        float town = step(0.9, hash2D(floor(grid))) * smoothstep(0.05, -0.2, facing) * (1.0 - smoothstep(0.75, 0.9, abs(lat)));
        surface += inkAmber * town * slider11 * 0.9;

        // The atmosphere: a rim that blazes where the sun shines through it.
        float rim = pow(1.0 - max(dot(nrm, -d), 0.0), 3.0);
        float through = pow(max(cosSun, 0.0), 6.0);
        surface += mix(inkTeal, vec3(0.8, 0.95, 1.0), through) * rim * slider6 * (0.25 + 3.5 * through * (0.3 + outside + burst));
        float cursor = gs.poke.w * exp(-dot((ndc - gs.poke.xy) * vec2(aspect, 1.0), (ndc - gs.poke.xy) * vec2(aspect, 1.0)) * 6.0);
        surface += cloud * cursor * 0.4;
        col = surface;
    } else {
        // Seen past the limb, the atmosphere glows in the sun's light.
        float miss = length(cross(d, planetCenter)) - planetRadius;
        col += mix(inkTeal, vec3(0.9, 0.95, 1.0), pow(max(cosSun, 0.0), 4.0)) * slider6 * (0.5 + 3.0 * (0.3 + outside + burst) * pow(max(cosSun, 0.0), 8.0)) * exp(-max(miss, 0.0) * 14.0) * 0.6;
    }

    // The ring, in front of whatever lies behind it.
    float ringT = dot(planetCenter, ringNormal) / dot(d, ringNormal);
    if (ringT > 0.0 && (planetT < 0.0 || ringT < planetT)) {
        vec3 p = d * ringT;
        float dust = ringDensity(length(p - planetCenter)) * clamp(slider5 * 2.0, 0.0, 1.0);
        float lit = planetHit(p, sun) > 0.0 ? 0.04 : 1.0;
        float forward = pow(max(cosSun, 0.0), 8.0);
        vec3 ringInk = mix(inkAmber, vec3(1.0, 0.93, 0.82), 0.6);
        vec3 ringLight = ringInk * lit * (0.35 + 2.5 * outside + 0.5 * burst) * (0.25 + 2.0 * forward);
        col = mix(col, ringLight, dust * 0.55);
    }

    // The flare's flood.
    col += sunInk * burst * burst * burst * burst * 3.0;
    return col * slider2 * presence;
}
