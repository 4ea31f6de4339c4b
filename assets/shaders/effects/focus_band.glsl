// A band of sharp focus around one depth. _BandParams: y the band's centre (depth as a fraction
// of the far plane), w how far from it the blur takes full effect. The blur amount travels in
// alpha. Pass 0: near amount (before the band) into alpha. Pass 1: the picture blended with the
// far-blurred copy (_FarBlurTex) by the blur amount: the far amount, or the blurred near amount of
// _BandTex spread outward (twice its blurred value, so blurred foreground edges soften over what
// lies behind them) times _NearWeight where that is more. Pass 2: unused copy. Pass 3: a
// separable blur of colour and amount along _BlurOffsets. Pass 4: the amount shown in red (near)
// and blue (far) over the grey picture. Passes 5 to 8: one to four rounds of pass 3 along one
// direction, in one pass. The amounts are worked out where they are used, at the picture's
// size, so no full-size picture is drawn but the last.
#lod 100
#common
#include color
uniform sampler2D _MainTex;
uniform sampler2D _BandTex;
uniform sampler2D _FarBlurTex;
uniform vec4 _BandParams;
uniform float _NearWeight;
#include effect_depth
float NearAmount(vec2 uv) {
  float d = SceneDepth01(uv);
  return clamp((_BandParams.y - d) / max(_BandParams.w, 1e-5), 0.0, 1.0);
}
float FarAmount(vec2 uv) {
  float d = SceneDepth01(uv);
  return clamp((d - _BandParams.y) / max(_BandParams.w, 1e-5), 0.0, 1.0);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(texture(_MainTex, vUV).rgb, NearAmount(vUV)); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  float spread = clamp(texture(_BandTex, vUV).a * 2.0, 0.0, 1.0) * _NearWeight;
  float amount = max(FarAmount(vUV), spread);
  fragColor = vec4(mix(c.rgb, texture(_FarBlurTex, vUV).rgb, amount), c.a);
}
#pass
#include blit
#pass
#include fullscreen
#fragment
#include effect_blur
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = SeparableBlur(_MainTex, vUV); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec3 c = texture(_MainTex, vUV).rgb;
  float grey = Luma(c) * 0.5;
  fragColor = vec4(grey + NearAmount(vUV) * 0.5, grey, grey + FarAmount(vUV) * 0.5, 1.0);
}
#pass
#include fullscreen
#fragment
#include effect_blur
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = RoundsBlur(_MainTex, vUV, float[13](0.2346369, 0.2011174, 0.1256983, 0.0558659, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0), 3); }
#pass
#include fullscreen
#fragment
#include effect_blur
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = RoundsBlur(_MainTex, vUV, float[13](0.1737930, 0.1589838, 0.1219063, 0.0767766, 0.0382713, 0.0140445, 0.0031210, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0), 6); }
#pass
#include fullscreen
#fragment
#include effect_blur
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = RoundsBlur(_MainTex, vUV, float[13](0.1439523, 0.1353569, 0.1123417, 0.0818619, 0.0518430, 0.0280812, 0.0126567, 0.0045311, 0.0011769, 0.0001744, 0.0, 0.0, 0.0), 9); }
#pass
#include fullscreen
#fragment
#include effect_blur
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = RoundsBlur(_MainTex, vUV, float[13](0.1256107, 0.1197813, 0.1037877, 0.0815212, 0.0578028, 0.0367622, 0.0207762, 0.0102933, 0.0043822, 0.0015542, 0.0004361, 0.0000877, 0.0000097), 12); }
