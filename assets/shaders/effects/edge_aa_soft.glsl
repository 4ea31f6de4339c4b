// Edge antialiasing by four diagonal taps half a texel out, filtered by the sampler (the effect
// raises the picture's anisotropy while it draws): a soft pass that rounds every edge.
#lod 100
#common
#include downsample
uniform sampler2D _MainTex;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  fragColor = Downsample(_MainTex, vUV);
}
