// Tone mapping of an HDR picture into 0..1. Pass numbers are the effect's:
// 0 adaptive Reinhard, 1 log luminance of the picture, 2 adaptation toward the current
// luminance, 3 unused copy, 4 response curve, 5 photographic, 6 simple Reinhard, 7 filmic,
// 8 exponential with contrast, 9 log luminance downsample, 10 adaptive Reinhard with white point.
#lod 100
#common
#include downsample
#include color
uniform sampler2D _MainTex;
uniform sampler2D _SmallTex;   // the adapted luminance (1x1)
uniform sampler2D _Curve;      // 256x1 response curve
uniform float _Exposure;
uniform float _RangeScale;
uniform float _AdaptionSpeed;
uniform float _FrameTime;
uniform vec4 _HdrParams;       // key value x3, white level squared
vec4 ScaleByLuminance(vec4 c, float mapped, float lum) {
  return vec4(c.rgb * (mapped / max(lum, 1e-4)), c.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  float avg = texture(_SmallTex, vec2(0.5)).r;
  float lum = LinearLuminance(c.rgb);
  float scaled = lum * _HdrParams.x / max(avg, 1e-3);
  fragColor = ScaleByLuminance(c, scaled / (1.0 + scaled), lum);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  float l = log(LinearLuminance(texture(_MainTex, vUV).rgb) + 1e-3);
  fragColor = vec4(l, l, l, 1.0);
}
#pass
#include fullscreen
#blend alpha
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  // The previous value stays in the target; the alpha blend moves it toward today's.
  float avg = exp(texture(_MainTex, vUV).r);
  fragColor = vec4(avg, avg, avg, clamp(_AdaptionSpeed * _FrameTime, 0.0, 1.0));
}
#pass
#include blit
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  float lum = LinearLuminance(c.rgb);
  float mapped = textureLod(_Curve, vec2(clamp(lum * _RangeScale, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0, 0.5), 0.0).r;
  fragColor = ScaleByLuminance(c, mapped, lum);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  fragColor = vec4(1.0 - exp(-c.rgb * _Exposure), c.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  vec3 x = c.rgb * _Exposure;
  fragColor = vec4(x / (1.0 + x), c.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
vec3 Filmic(vec3 x) {
  const float A = 0.15, B = 0.50, C = 0.10, D = 0.20, E = 0.02, F = 0.30;
  return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}
void main() {
  vec4 c = texture(_MainTex, vUV);
  fragColor = vec4(clamp(Filmic(c.rgb * _Exposure * 2.0) / Filmic(vec3(11.2)), 0.0, 1.0), c.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  vec3 x = c.rgb * _Exposure;
  fragColor = vec4(clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0), c.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  fragColor = vec4(vec3(Downsample(_MainTex, vUV).r), 1.0);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  float avg = texture(_SmallTex, vec2(0.5)).r;
  float lum = LinearLuminance(c.rgb);
  float scaled = lum * _HdrParams.x / max(avg, 1e-3);
  float mapped = scaled * (1.0 + scaled / _HdrParams.w) / (1.0 + scaled);
  fragColor = ScaleByLuminance(c, clamp(mapped, 0.0, 1.0), lum);
}
