// Pass 0: a plain copy (downsampling). Pass 1: chromatic aberration, red and blue pulled apart
// toward the rim by _Aberration, the centre untouched.
#lod 100
#common
uniform sampler2D _MainTex;
uniform float _Aberration;
#pass
#include blit
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 r = vUV - 0.5;
  vec2 o = r * dot(r, r) * _Aberration * 0.125;
  vec4 c = texture(_MainTex, vUV);
  c.r = texture(_MainTex, vUV - o).r;
  c.b = texture(_MainTex, vUV + o).b;
  fragColor = c;
}
