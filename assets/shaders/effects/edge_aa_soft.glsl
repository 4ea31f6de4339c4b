// Edge antialiasing by four diagonal taps half a texel out, filtered by the sampler (the effect
// raises the picture's anisotropy while it draws): a soft pass that rounds every edge.
#lod 100
#common
uniform sampler2D _MainTex;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 h = 0.5 / vec2(textureSize(_MainTex, 0));
  fragColor = (texture(_MainTex, vUV + vec2(h.x, h.y)) + texture(_MainTex, vUV + vec2(-h.x, h.y)) +
               texture(_MainTex, vUV + vec2(h.x, -h.y)) + texture(_MainTex, vUV + vec2(-h.x, -h.y))) * 0.25;
}
