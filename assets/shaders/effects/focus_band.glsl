// A band of sharp focus around one depth. _BandParams: y the band's centre (depth as a fraction
// of the far plane), w how far from it the blur takes full effect. The blur amount travels in
// alpha. Pass 0: near amount (before the band) into alpha. Pass 1: the picture blended with the
// far-blurred copy (_FarBlurTex) by the blur amount: the far amount, or the blurred near amount of
// _BandTex spread outward (twice its blurred value, so blurred foreground edges soften over what
// lies behind them) times _NearWeight where that is more. Pass 2: unused copy. Pass 3: a
// separable blur of colour and amount along _BlurOffsets. Pass 4: the amount shown in red (near)
// and blue (far) over the grey picture. Pass 5: a separable blur of colour along _BlurOffsets.
// The amounts are worked out where they are used, at the picture's size, so no full-size
// picture is drawn but the last.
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
uniform vec4 _BlurOffsets;
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 centre = texture(_MainTex, vUV);
  vec4 sum = centre * 0.2270270;
  float weight = 0.2270270;
  const float w[3] = float[3](0.1945946, 0.1216216, 0.0540540);
  for (int i = 0; i < 3; ++i) {
    vec2 o = _BlurOffsets.xy * float(i + 1);
    sum += texture(_MainTex, vUV + o) * w[i] + texture(_MainTex, vUV - o) * w[i];
    weight += 2.0 * w[i];
  }
  fragColor = sum / weight;
}
