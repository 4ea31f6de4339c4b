// The blurred glow added over the picture, by the colour's alpha.
#common
uniform sampler2D _MainTex;
uniform vec4 _Color;
#pass
#include fullscreen
#blend additive
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(texture(_MainTex, vUV).rgb * _Color.rgb * _Color.a, 1.0); }
