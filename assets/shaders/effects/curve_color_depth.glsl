// Remaps colours by two sets of curves, near (_RgbTex) and far (_RgbDepthTex), blended by the
// depth curve (_ZCurve) of each pixel's depth.
#lod 100
#common
uniform sampler2D _MainTex;
uniform sampler2D _RgbTex;
uniform sampler2D _RgbDepthTex;
uniform sampler2D _ZCurve;
#include effect_depth
#pass
#include fullscreen
#fragment
#include curve_lookup
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  float far = CurveAt(_ZCurve, SceneDepth01(vUV), 0.0, 1.0);
  fragColor = vec4(mix(ApplyCurves(_RgbTex, c.rgb), ApplyCurves(_RgbDepthTex, c.rgb), far), c.a);
}
