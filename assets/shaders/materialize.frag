#version 300 es
// Sprites/Materialize: the sprite appears art pixel by art pixel as _DissolveAmount runs from 0 (nothing
// shown) to 1 (all of it). Each pixel gets a fixed threshold from blobby value noise plus a little per-pixel
// grain; pixels whose threshold the amount has passed are shown, and the band just behind the front glows in
// _EmissionColor. The colour may exceed 1: the excess spills into the other channels, so a bright glow turns
// white-hot instead of clipping to a flat hue.
precision highp float;
precision highp int;  // the hash needs all 32 bits; mediump integers may be 16 bits wide

uniform sampler2D uTexture;
uniform vec4 _EmissionColor;
uniform float _DissolveAmount;

in vec2 vUv;
in vec2 vTexel;
in vec4 vColor;

out vec4 fragColor;

const float kEdge = 0.12;  // width of the glowing band, in noise units

float Hash(vec2 cell) {
    uvec2 q = uvec2(ivec2(cell) + ivec2(65536));
    q *= uvec2(1597334677u, 3812015801u);
    uint n = (q.x ^ q.y) * 1597334677u;
    return float(n >> 8) / 16777216.0;
}

float ValueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = Hash(i), b = Hash(i + vec2(1.0, 0.0));
    float c = Hash(i + vec2(0.0, 1.0)), d = Hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

vec3 Glow(vec4 e) {
    vec3 over = max(e.rgb - 1.0, 0.0);
    return clamp(e.rgb + (over.r + over.g + over.b) / 3.0, 0.0, 1.0);
}

void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    vec2 cell = floor(vTexel);  // one art pixel
    float n = 0.75 * ValueNoise((cell + 0.5) / 5.0) + 0.25 * Hash(cell);
    float front = clamp(_DissolveAmount, 0.0, 1.0) * (1.0 + kEdge);
    if (base.a <= 0.0 || n >= front) discard;
    vec3 glow = Glow(_EmissionColor);
    // Shown pixels keep a fading tint of the glow until the effect ends; the band at the front is glow.
    vec3 rgb = mix(base.rgb, glow, 0.35 * (1.0 - clamp(_DissolveAmount, 0.0, 1.0)));
    if (n >= front - kEdge) rgb = glow;
    fragColor = vec4(rgb, base.a);
}
