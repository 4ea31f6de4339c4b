// Depth of field. The circle of confusion (blur amount) travels in alpha. _CurveParams: y the
// sharp range around the focus (relative to its depth), z the aperture, w the focus depth (fraction of the far plane).
// Passes: 0 blur amount into alpha; 1 the amount shown in colour; 2 foreground blur along
// _Offsets.xy; 3 as 0, keeping the larger of it and the foreground's spread amount; 4 the
// foreground's amount into alpha (only what lies before the focus); 5 unused copy;
// 6 downsample keeping the amount; 7 the blurred foreground laid over the picture by its amount;
// 8 a disc blur weighted by the amount; 9 a copy with no amount (alpha 0); 10..15 the final blend of the sharp
// picture and the blurred one (_LowRez) by the amount: 10 one tap (full-size work), 11 and 12
// a four-tap blend (full, half), 13 one tap (half), 14 and 15 a twelve-tap disc (full, half).
#lod 100
#common
#include downsample
uniform sampler2D _MainTex;
uniform sampler2D _LowRez;
uniform sampler2D _FgOverlay;
uniform vec4 _CurveParams;
uniform vec4 _Offsets;
#include effect_depth
#include coc_taps
float Coc(vec2 uv) {
  float d = SceneDepth01(uv);
  // Distance from the focus relative to the focus depth, so near and far focus feel alike.
  float away = max(abs(d - _CurveParams.w) / max(_CurveParams.w, 1e-5) - _CurveParams.y, 0.0);
  return clamp(away * _CurveParams.z * 4.0, 0.0, 1.0);
}
float NearCoc(vec2 uv) { return SceneDepth01(uv) < _CurveParams.w ? Coc(uv) : 0.0; }
vec4 Final(vec2 uv, int taps) {
  vec4 c = texture(_MainTex, uv);
  vec2 radius = _Offsets.w / vec2(textureSize(_MainTex, 0)) * 4.0;
  vec4 low = taps == 1 ? texture(_LowRez, uv) : DiscBlur(_LowRez, uv, radius, taps);
  return vec4(mix(c.rgb, low.rgb, c.a), 1.0);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(texture(_MainTex, vUV).rgb, Coc(vUV)); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  float c = Coc(vUV);
  fragColor = vec4(mix(vec3(0.1, 0.5, 0.1), vec3(0.9, 0.2, 0.1), c), 1.0);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 sum = vec4(0.0);
  for (int i = -3; i <= 3; ++i) sum += texture(_MainTex, vUV + _Offsets.xy * float(i) / 3.0);
  fragColor = sum / 7.0;
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  fragColor = vec4(c.rgb, max(Coc(vUV), c.a));
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(texture(_MainTex, vUV).rgb, NearCoc(vUV)); }
#pass
#include blit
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
#blend alpha
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 fg = texture(_MainTex, vUV);
  fragColor = vec4(fg.rgb, clamp(fg.a * 2.0, 0.0, 1.0));
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 radius = _Offsets.w / vec2(textureSize(_MainTex, 0)) * 2.0;
  fragColor = DiscBlur(_MainTex, vUV, radius, 12);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(texture(_MainTex, vUV).rgb, 0.0); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = Final(vUV, 1); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = Final(vUV, 4); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = Final(vUV, 4); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = Final(vUV, 1); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = Final(vUV, 12); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = Final(vUV, 12); }
