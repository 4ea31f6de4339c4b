// Pass 0: one direction of a separable Gaussian blur of _MainTex along _BlurOffsets.
#lod 100
#common
uniform sampler2D _MainTex;
#pass
#include fullscreen
#fragment
#include effect_blur
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = SeparableBlur(_MainTex, vUV); }
