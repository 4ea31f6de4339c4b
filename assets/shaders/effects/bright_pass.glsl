// Keeps what is brighter than _Threshold.x, scaled by _Threshold.y; _MaskValue blends toward
// weighting it by the picture's alpha. Pass 1 does the same on the mean of each 4x4 block, for a
// target of a quarter of the size.
#lod 100
#common
#include downsample
uniform sampler2D _MainTex;
uniform vec4 _Threshold;
uniform float _MaskValue;
vec4 Bright(vec4 c) {
  vec3 bright = max(c.rgb - _Threshold.x, vec3(0.0)) * _Threshold.y;
  return vec4(bright * mix(1.0, c.a, _MaskValue), 1.0);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = Bright(texture(_MainTex, vUV)); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = Bright(Downsample4x4(_MainTex, vUV)); }
