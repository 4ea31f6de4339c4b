// Anamorphic streaks. Pass 0: copy. Pass 1: stretch sideways, eight taps spread by
// _Offsets.x * _StretchWidth. Pass 2: keep what passes _Threshold, tinted by _TintColor.
// Pass 3: a small vertical soften.
#lod 100
#common
uniform sampler2D _MainTex;
uniform vec4 _Offsets;
uniform float _StretchWidth;
uniform vec4 _Threshold;
uniform vec4 _TintColor;
#pass
#include blit
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  float o = _Offsets.x * _StretchWidth;
  vec4 c = texture(_MainTex, vUV);
  for (int i = 1; i <= 4; ++i) {
    float w = 1.0 - float(i) * 0.2;
    c = max(c, (texture(_MainTex, vUV + vec2(o * float(i), 0.0)) + texture(_MainTex, vUV - vec2(o * float(i), 0.0))) * 0.5 * w);
  }
  fragColor = c;
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  fragColor = vec4(max(c.rgb - _Threshold.x, vec3(0.0)) * _Threshold.y * _TintColor.rgb, 1.0);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  float t = 1.0 / float(textureSize(_MainTex, 0).y);
  fragColor = (texture(_MainTex, vUV) * 2.0 + texture(_MainTex, vUV + vec2(0.0, t)) + texture(_MainTex, vUV - vec2(0.0, t))) * 0.25;
}
