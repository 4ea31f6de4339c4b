// Twists the picture about the centre: by the full angle at the centre, by less and less
// (with the square of the distance left) out to the radius, not at all beyond.
#common
uniform sampler2D _MainTex;
uniform vec4 _CenterRadius;  // centre x, y and radius x, y, in uv
uniform float _Angle;        // radians
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 offset = vUV - _CenterRadius.xy;
  vec2 scaled = offset / _CenterRadius.zw;
  float left = max(1.0 - length(scaled), 0.0);
  float theta = left * left * _Angle;
  float s = sin(theta), c = cos(theta);
  // The picture turns by theta: each pixel reads from where it came from, turned back.
  vec2 from = vec2(c * scaled.x + s * scaled.y, -s * scaled.x + c * scaled.y) * _CenterRadius.zw;
  fragColor = texture(_MainTex, _CenterRadius.xy + from);
}
