#version 300 es
// Every sprite shader's vertex stage. Positions are world units; uView maps the camera's view onto clip
// space. Texture coordinates arrive in texels of the sheet (from its lower-left corner) and leave both as
// texels (for effects that work per art pixel) and as 0 … 1 coordinates for sampling.
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexel;
layout(location = 2) in vec4 aColor;

uniform vec4 uView;  // xy: scale, zw: offset
uniform sampler2D uTexture;

out vec2 vUv;
out vec2 vTexel;
out vec4 vColor;

void main() {
    gl_Position = vec4(aPosition * uView.xy + uView.zw, 0.0, 1.0);
    vUv = aTexel / vec2(textureSize(uTexture, 0));
    vTexel = aTexel;
    vColor = aColor;
}
