// Unsharp mask: pushes each pixel away from its blurred surroundings (_BlurredTex) by
// _Strength where the difference passes _Threshold.x, which sharpens local contrast.
#lod 100
#common
#include color
uniform sampler2D _MainTex;
uniform sampler2D _BlurredTex;
uniform float _Strength;
uniform vec4 _Threshold;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  vec3 diff = c.rgb - texture(_BlurredTex, vUV).rgb;
  float lum = abs(Luma(diff));
  float keep = step(_Threshold.x, lum);
  fragColor = vec4(c.rgb + diff * _Strength * keep, c.a);
}
