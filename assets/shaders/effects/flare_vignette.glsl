// Fades the image toward its rim: _Intensity of 1 leaves only a disc in the middle.
#lod 100
#common
uniform sampler2D _MainTex;
uniform float _Intensity;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 r = (vUV - 0.5) * 2.0;
  float fade = clamp(1.0 - dot(r, r) * _Intensity, 0.0, 1.0);
  fragColor = texture(_MainTex, vUV) * fade;
}
