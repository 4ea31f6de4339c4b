// Lens depth of field. The blur amount (circle of confusion) travels in alpha.
// _FocusParams: x focus depth (fraction of the far plane), y half the sharp range, z fade
// length behind the focus, w fade length before it; _CurveParams: x background curve power,
// y foreground curve power. Pass 0: the picture downsampled, with the largest amount of its
// taps worked out from the depth texture. Pass 1: a separable blur along _BlurOffsets weighted
// by the amount. Pass 2: the foreground's amount spread outward by _Extrude texels. Pass 3: the
// sharp picture blended with the blurred one (_LowRez) by its own pixel's amount, plus the
// bokeh image (_BokehTex). The amount is never kept at full size: both ends read it from depth.
#lod 100
#common
uniform sampler2D _MainTex;
uniform sampler2D _LowRez;
uniform sampler2D _BokehTex;
uniform vec4 _FocusParams;
uniform vec4 _CurveParams;
uniform float _Extrude;
uniform float _BokehOn;
#include effect_depth
float Amount(vec2 uv) {
  float d = SceneDepth01(uv);
  float behind = (d - _FocusParams.x - _FocusParams.y) / max(_FocusParams.z, 1e-5);
  float before = (_FocusParams.x - _FocusParams.y - d) / max(_FocusParams.w, 1e-5);
  return max(pow(clamp(behind, 0.0, 1.0), _CurveParams.x), pow(clamp(before, 0.0, 1.0), _CurveParams.y));
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
// The taps of DownsampleKeepingAlpha, each tap's amount from the depth at the same place.
void main() {
  vec2 t = 0.5 / vec2(textureSize(_MainTex, 0));
  vec2 ua = vUV + t, ub = vUV - t, uc = vUV + vec2(t.x, -t.y), ud = vUV + vec2(-t.x, t.y);
  vec3 rgb = (texture(_MainTex, ua).rgb + texture(_MainTex, ub).rgb + texture(_MainTex, uc).rgb + texture(_MainTex, ud).rgb) * 0.25;
  fragColor = vec4(rgb, max(max(Amount(ua), Amount(ub)), max(Amount(uc), Amount(ud))));
}
#pass
#include fullscreen
#fragment
uniform vec4 _BlurOffsets;
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 centre = texture(_MainTex, vUV);
  vec3 sum = centre.rgb * 0.2270270;
  float weight = 0.2270270, amount = centre.a;
  const float w[3] = float[3](0.1945946, 0.1216216, 0.0540540);
  for (int i = 0; i < 3; ++i) {
    vec2 o = _BlurOffsets.xy * float(i + 1);
    vec4 a = texture(_MainTex, vUV + o), b = texture(_MainTex, vUV - o);
    sum += (a.rgb * a.a + b.rgb * b.a) * w[i];
    weight += (a.a + b.a) * w[i];
    amount = max(amount, max(a.a, b.a) * 0.85);
  }
  fragColor = vec4(sum / max(weight, 1e-4), amount);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 px = _Extrude / vec2(textureSize(_MainTex, 0));
  vec4 c = texture(_MainTex, vUV);
  float spread = c.a;
  for (int i = 0; i < 8; ++i) {
    float a = float(i) * 0.785398;
    spread = max(spread, texture(_MainTex, vUV + vec2(cos(a), sin(a)) * px).a);
  }
  fragColor = vec4(c.rgb, spread);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec3 c = texture(_MainTex, vUV).rgb;
  vec4 low = texture(_LowRez, vUV);
  vec3 color = mix(c, low.rgb, clamp(Amount(vUV), 0.0, 1.0));
  fragColor = vec4(color + texture(_BokehTex, vUV).rgb * _BokehOn, 1.0);
}
