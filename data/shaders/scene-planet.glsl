// Layer B: a ringed planet against the stars, with its sun behind the limb. The sun slips
// behind the planet (eclipse: the atmosphere lights up as a thin ring, the night side's
// lights show), comes out again and flares until it floods the picture.
//
// Channels (the map program's slider uniforms, fed by the second list of tracks; worked
// out per frame in map.geo.glsl):
//   slider0  orbit: the planet turns (two degrees a unit) and the stars drift with it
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

const vec3 sunInk = vec3(1.0, 0.86, 0.62);

vec3 starField(vec2 slope) {
    vec2 s = mat2(setup.planetStars.xy, setup.planetStars.zw) * slope * 90.0;
    float h = hash2D(floor(s));
    vec2 offset = fract(s) - 0.25 - 0.5 * vec2(h, fract(h * 13.7));
    float star = step(1.0 - 0.12 * clamp(slider7, 0.0, 1.0), h) * fract(h * 91.3);
    vec3 tint = mix(vec3(0.7, 0.8, 1.0), inkAmber, fract(h * 7.1));
    vec3 stars = tint * (star * star * 2.5) / (1.0 + dot(offset, offset) * 900.0);
    // A faint veil of nebula in the show's inks.
    float veil = sin(slope.x * 2.3 + slope.y * 1.1) * sin(slope.y * 1.9 - slope.x * 0.7 + 0.8);
    vec3 nebula = mix(inkIndigo, inkRose, clamp(0.5 + slope.x, 0.0, 1.0)) * (max(veil, 0.0) * 0.05);
    return stars + nebula * slider7;
}

vec3 scenePlanet(vec2 ndc, float aspect) {
    vec2 slope = ndc * setup.planetView.xy;
    vec3 d = normalize(vec3(slope, -1.0));
    vec3 sun = setup.planetSun;
    float outside = setup.planetView.z;
    float burst = setup.planetView.w;
    float burst2 = setup.planetLight.z;

    // The sky: stars, nebula and the sun's glow.
    float cosSun = dot(d, sun);
    float a2 = max(2.0 * (1.0 - cosSun), 0.0);  // squared angle from the sun
    float corona = (0.004 + 0.03 * burst2) / (a2 + 0.002) + setup.planetLight.w * 0.9 * exp(-a2 * 0.7);
    // Six rays around the sun: sin(6a + 0.3) for the angle a about it, from the sixth power
    // of the unit direction (as a complex number) instead of an arctangent and a sine.
    vec2 around = vec2(dot(d, setup.planetSunSide), d.y - sun.y);
    around *= inversesqrt(max(dot(around, around), 1e-30));
    vec2 z2 = vec2(around.x * around.x - around.y * around.y, 2.0 * around.x * around.y);
    vec2 z3 = vec2(z2.x * around.x - z2.y * around.y, z2.x * around.y + z2.y * around.x);
    vec2 z6 = vec2(z3.x * z3.x - z3.y * z3.y, 2.0 * z3.x * z3.y);
    float ray = abs(z6.y * 0.95533649 + z6.x * 0.29552021);
    ray *= ray * ray;
    float rays = ray * ray * ray * ray * (0.3 + 2.0 * burst) / (1.0 + a2 * 150.0);
    float disc = smoothstep(0.00016, 0.00008, a2) * 40.0;
    vec3 col = sunInk * ((corona + rays + disc) * (0.3 + outside));
    float forward = max(cosSun, 0.0);
    forward *= forward;
    float forward4 = forward * forward;

    float planetT = planetHit(vec3(0.0), d);
    if (planetT > 0.0) {
        vec3 p = d * planetT;
        vec3 nrm = (p - planetCenter) / planetRadius;
        // Cloud bands in the planet's own frame, turning about the ring's axis.
        float lat = dot(nrm, ringNormal);
        float lon = dot(nrm, setup.planetSpun);
        float swirl = sin(lon * 5.0 + lat * 9.0) * 0.35 + sin(lon * 13.0 - lat * 4.0) * 0.1;
        float bands = sin(lat * 17.0 + swirl * 2.2) * 0.5 + 0.5;
        vec3 cloud = mix(vec3(0.97, 0.72, 0.44), vec3(0.92, 0.43, 0.31), bands * slider4 * 2.0);
        cloud = mix(cloud, inkTeal * 0.8, smoothstep(0.7, 0.95, abs(lat)));

        float facing = dot(nrm, sun);
        // A soft terminator: the thick atmosphere carries light past it.
        float day = smoothstep(-0.3, 0.45, facing) * (0.3 + 0.7 * max(facing, 0.0));
        // The ring's shadow on the clouds.
        float along = dot(planetCenter - p, ringNormal) / dot(sun, ringNormal);
        float shade = along > 0.0 ? 1.0 - 0.75 * ringDensity(length(p + sun * along - planetCenter)) * clamp(slider5 * 2.0, 0.0, 1.0) : 1.0;
        // Light thrown back by the ring keeps the night side's bands faintly visible.
        vec3 surface = cloud * (day * shade * setup.planetLight.x * 0.9) + mix(cloud, inkIndigo, 0.5) * 0.045;

        // Lights of the night side: small dots on a grid that turns with the planet,
        // gathered along the bright cloud bands.
        vec3 turning = vec3(lon, dot(nrm, setup.planetSpunAcross), lat) * 16.0;
        vec3 cell = fract(turning) - 0.5;
        float cluster = smoothstep(0.55, 0.9, bands);
        float town = step(0.75, hash2D(floor(turning.xy) + floor(turning.z) * 57.0)) * smoothstep(0.035, 0.005, dot(cell, cell)) * cluster;
        town *= smoothstep(0.05, -0.25, facing);
        surface += inkAmber * (town * slider11 * 2.0);

        // The atmosphere: a rim that blazes where the sun shines through it.
        float rim = 1.0 - max(dot(nrm, -d), 0.0);
        rim *= rim * rim;
        float through = forward4 * forward;
        surface += mix(inkTeal, vec3(0.8, 0.95, 1.0), through) * (rim * slider6 * (0.25 + 3.5 * through * (0.3 + outside + burst)));
        vec2 fromCursor = (ndc - setup.sceneCursor.xy) * vec2(aspect, 1.0);
        surface += cloud * (0.4 * setup.sceneCursor.z * exp(-dot(fromCursor, fromCursor) * 6.0));
        col = surface;
    } else {
        col += starField(slope);
        // Seen past the limb, the atmosphere glows in the sun's light.
        float miss = length(cross(d, planetCenter)) - planetRadius;
        vec3 haze = mix(inkTeal, vec3(0.9, 0.95, 1.0), forward4);
        col += haze * (slider6 * 0.6 * (0.5 + 3.0 * (0.3 + outside + burst) * forward4 * forward4) * exp(-max(miss, 0.0) * 14.0));
    }

    // The ring, in front of whatever lies behind it.
    float ringT = dot(planetCenter, ringNormal) / dot(d, ringNormal);
    if (ringT > 0.0 && (planetT < 0.0 || ringT < planetT)) {
        vec3 p = d * ringT;
        float dust = ringDensity(length(p - planetCenter)) * clamp(slider5 * 2.0, 0.0, 1.0);
        if (dust > 0.0) {
            float lit = planetHit(p, sun) > 0.0 ? 0.04 : 1.0;
            vec3 ringInk = mix(inkAmber, vec3(1.0, 0.93, 0.82), 0.6);
            vec3 ringLight = ringInk * (lit * setup.planetLight.y * (0.25 + 2.0 * forward4 * forward4));
            col = mix(col, ringLight, dust * 0.55);
        }
    }

    // The flare's flood.
    col += sunInk * setup.planetLight.w;
    return col * slider2;
}
