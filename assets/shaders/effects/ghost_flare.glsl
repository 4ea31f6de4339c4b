// Lens ghosts: the bright image mirrored through the centre at four scales, tinted by
// _FlareColorA.._FlareColorD, added onto the target.
#lod 100
#common
uniform sampler2D _MainTex;
uniform vec4 _FlareColorA;
uniform vec4 _FlareColorB;
uniform vec4 _FlareColorC;
uniform vec4 _FlareColorD;
#pass
#include fullscreen
#blend additive
#fragment
in vec2 vUV;
out vec4 fragColor;
vec3 Ghost(float scale) { return texture(_MainTex, (vUV - 0.5) * scale + 0.5).rgb; }
void main() {
  vec3 c = Ghost(-0.5) * _FlareColorA.rgb + Ghost(-1.0) * _FlareColorB.rgb + Ghost(-1.6) * _FlareColorC.rgb +
           Ghost(0.6) * _FlareColorD.rgb;
  fragColor = vec4(c, 1.0);
}
