// Keeps what is brighter than _Threshold.x, scaled by _Threshold.y; _MaskValue blends toward
// weighting it by the picture's alpha.
#lod 100
#common
uniform sampler2D _MainTex;
uniform vec4 _Threshold;
uniform float _MaskValue;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  vec3 bright = max(c.rgb - _Threshold.x, vec3(0.0)) * _Threshold.y;
  fragColor = vec4(bright * mix(1.0, c.a, _MaskValue), 1.0);
}
