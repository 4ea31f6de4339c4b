// Writes each pixel's depth as a fraction of the far plane into red, for the crease blur.
#lod 100
#common
uniform sampler2D _MainTex;
#include effect_depth
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  float d = SceneDepth01(vUV);
  fragColor = vec4(d, d, d, 1.0);
}
