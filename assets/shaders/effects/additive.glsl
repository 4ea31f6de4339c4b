// Adds _MainTex times _Intensity onto the target.
#lod 100
#common
uniform sampler2D _MainTex;
uniform float _Intensity;
#pass
#include fullscreen
#blend additive
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(texture(_MainTex, vUV).rgb * _Intensity, 1.0); }
