#version 300 es
// Sprites/VariableLit: the lighting fade of rooms and doors. Alpha_Slider runs from 0 (unlit: black) to 1
// (fully lit) and scales the brightness; coverage (alpha) stays as it is, so a half-lit wall still hides
// what is behind it and overlays darken together with the floor under them.
precision mediump float;

uniform sampler2D uTexture;
uniform float Alpha_Slider;

in vec2 vUv;
in vec2 vTexel;
in vec4 vColor;

out vec4 fragColor;

void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    fragColor = vec4(c.rgb * clamp(Alpha_Slider, 0.0, 1.0), c.a);
}
