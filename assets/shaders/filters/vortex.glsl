// A vortex: the picture within the radius turned by the rotation matrix, blended back to still
// at the radius in step with the distance.
#common
uniform sampler2D _MainTex;
uniform mat4 _RotationMatrix;
uniform vec4 _CenterRadius;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 offset = vUV - _CenterRadius.xy;
  vec2 scaled = offset / _CenterRadius.zw;
  float left = max(1.0 - length(scaled), 0.0);
  // The inverse of a rotation is its transpose: where the turned pixel came from.
  vec2 turned = (transpose(mat2(_RotationMatrix)) * scaled);
  vec2 from = mix(scaled, turned, left) * _CenterRadius.zw;
  fragColor = texture(_MainTex, _CenterRadius.xy + from);
}
