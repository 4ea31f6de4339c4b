// Copies _MainTex over the whole target.
#lod 100
#common
uniform sampler2D _MainTex;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV); }
