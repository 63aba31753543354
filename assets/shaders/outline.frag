#version 300 es
// Sprites/Outline: the sprite as Sprites/Default draws it, with a ring one art pixel wide around its art in
// _OutlineColor (times the drawer's alpha). The ring takes the clear pixels next to the art: those beside
// it, and with _OutlineCorners at 1 those at its corners too, for a squarer ring. The sprite needs a clear
// pixel of margin for the ring to show all round.
precision mediump float;

uniform sampler2D uTexture;
uniform vec4 _OutlineColor;
uniform float _OutlineCorners;

in vec2 vUv;
in vec2 vTexel;
in vec4 vColor;

out vec4 fragColor;

float InkAt(vec2 texel, vec2 size) {
    return texture(uTexture, (floor(texel) + 0.5) / size).a;
}

void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    if (base.a > 0.0) {
        fragColor = base;
        return;
    }
    vec2 size = vec2(textureSize(uTexture, 0));
    float ink = max(max(InkAt(vTexel + vec2(1.0, 0.0), size), InkAt(vTexel - vec2(1.0, 0.0), size)),
                    max(InkAt(vTexel + vec2(0.0, 1.0), size), InkAt(vTexel - vec2(0.0, 1.0), size)));
    if (_OutlineCorners > 0.5) {
        ink = max(ink, max(max(InkAt(vTexel + vec2(1.0, 1.0), size), InkAt(vTexel - vec2(1.0, 1.0), size)),
                           max(InkAt(vTexel + vec2(1.0, -1.0), size), InkAt(vTexel - vec2(1.0, -1.0), size))));
    }
    if (ink <= 0.0) discard;
    fragColor = vec4(_OutlineColor.rgb, _OutlineColor.a * vColor.a);
}
