// Remaps each channel through its curve (_RgbTex: rows red, green, blue).
#lod 100
#common
uniform sampler2D _MainTex;
uniform sampler2D _RgbTex;
#pass
#include fullscreen
#fragment
#include curve_lookup
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  fragColor = vec4(ApplyCurves(_RgbTex, c.rgb), c.a);
}
