// Darkens the rim of the image by _Intensity and softens it toward the blurred copy
// _BlurredTex by _Blur, both growing with the distance from the centre.
#lod 100
#common
uniform sampler2D _MainTex;
uniform sampler2D _BlurredTex;
uniform float _Intensity;
uniform float _Blur;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 r = (vUV - 0.5) * 2.0;
  float d = dot(r, r) * 0.5;  // 0 at the centre, 1 in the corners
  vec4 c = texture(_MainTex, vUV);
  c = mix(c, texture(_BlurredTex, vUV), clamp(_Blur * d * 4.0, 0.0, 1.0));
  c.rgb *= clamp(1.0 - _Intensity * d * 1.6, 0.0, 1.0);
  fragColor = c;
}
