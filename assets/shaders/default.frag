#version 300 es
// Sprites/Default: the sheet's colour times the drawer's tint.
precision mediump float;

uniform sampler2D uTexture;

in vec2 vUv;
in vec2 vTexel;
in vec4 vColor;

out vec4 fragColor;

void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
