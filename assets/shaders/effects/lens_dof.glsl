// Lens depth of field. The blur amount (circle of confusion) travels in alpha.
// _FocusParams: x focus depth (fraction of the far plane), y half the sharp range, z fade
// length behind the focus, w fade length before it; _CurveParams: x background curve power,
// y foreground curve power. Pass 0: the amount into alpha. Pass 1: downsample keeping the
// largest amount. Pass 2: a separable blur along _BlurOffsets weighted by the amount. Pass 3:
// the foreground's amount spread outward by _Extrude texels. Pass 4: the sharp picture blended
// with the blurred one (_LowRez) by the amount, plus the bokeh image (_BokehTex).
#lod 100
#common
#include downsample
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
void main() { fragColor = vec4(texture(_MainTex, vUV).rgb, Amount(vUV)); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  fragColor = DownsampleKeepingAlpha(_MainTex, vUV);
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
  vec4 c = texture(_MainTex, vUV);
  vec4 low = texture(_LowRez, vUV);
  vec3 color = mix(c.rgb, low.rgb, clamp(c.a, 0.0, 1.0));
  fragColor = vec4(color + texture(_BokehTex, vUV).rgb * _BokehOn, 1.0);
}
