// The brightness of each pixel, the start of the reduction to one mean brightness.
#common
#include color
uniform sampler2D _MainTex;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  float y = Luma(texture(_MainTex, vUV).rgb);
  fragColor = vec4(y, y, y, 1.0);
}
