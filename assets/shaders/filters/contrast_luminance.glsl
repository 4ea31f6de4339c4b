// The brightness of each pixel, the start of the reduction to one mean brightness.
#common
uniform sampler2D _MainTex;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  float y = dot(texture(_MainTex, vUV).rgb, vec3(0.299, 0.587, 0.114));
  fragColor = vec4(y, y, y, 1.0);
}
