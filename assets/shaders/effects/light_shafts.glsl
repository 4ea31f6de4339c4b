// Light shafts radiating from the sun. Pass 0: screen-blend the shafts (_ColorBuffer) over the
// picture, tinted by _SunColor. Pass 1: one radial blur step toward the sun (_SunPosition.xy)
// over a share of the way set by _BlurRadius4.x. Pass 2: the bright sky near the sun, found by the depth
// texture (pixels at the far plane), within _SunPosition.w of it. Pass 3: the same, the sky
// found where the picture matches _Skybox. Pass 4: add the shafts instead of screening.
#lod 100
#common
#include color
uniform sampler2D _MainTex;
uniform sampler2D _ColorBuffer;
uniform sampler2D _Skybox;
uniform vec4 _SunColor;
uniform vec4 _SunPosition;
uniform vec4 _BlurRadius4;
uniform float _SkyThreshold;  // sky darker than this throws no shafts
#include effect_depth
float SunFalloff(vec2 uv) {
  vec2 d = (uv - _SunPosition.xy) * vec2(float(textureSize(_MainTex, 0).x) / float(textureSize(_MainTex, 0).y), 1.0);
  return clamp(1.0 - length(d) / max(_SunPosition.w, 1e-3), 0.0, 1.0);
}
// What the sky throws: its brightness above the threshold near the sun, and the sun's own glow
// at the centre, in grey (the sun colour tints it later).
vec3 Shining(vec3 sky, vec2 uv) {
  float f = SunFalloff(uv);
  float bright = max(Luma(sky) - _SkyThreshold, 0.0) / max(1.0 - _SkyThreshold, 1e-3);
  float glow = f * f * f * f;
  return vec3(bright * f * f * 0.3 + glow * glow);
}
vec3 Shafts(vec2 uv) { return texture(_ColorBuffer, uv).rgb * _SunColor.rgb; }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  vec3 s = clamp(Shafts(vUV), 0.0, 1.0);
  fragColor = vec4(1.0 - (1.0 - c.rgb) * (1.0 - s), c.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  // The radius is a reach in view units; eight of it make the fraction of the way to the sun.
  vec2 step = (_SunPosition.xy - vUV) * clamp(_BlurRadius4.x * 8.0, 0.0, 1.0) / 6.0;
  vec4 sum = vec4(0.0);
  vec2 uv = vUV;
  for (int i = 0; i < 6; ++i) {
    sum += texture(_MainTex, uv);
    uv += step;
  }
  fragColor = sum / 6.0;
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  float sky = step(0.999, SceneDepth01(vUV));
  vec3 c = texture(_MainTex, vUV).rgb;
  fragColor = vec4(Shining(c, vUV) * sky, 1.0);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec3 c = texture(_MainTex, vUV).rgb;
  float sky = 1.0 - step(0.02, distance(c, texture(_Skybox, vUV).rgb));
  fragColor = vec4(Shining(c, vUV) * sky, 1.0);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  fragColor = vec4(c.rgb + Shafts(vUV), c.a);
}
