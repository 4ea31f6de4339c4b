// An image effect: pass 0 inverts the colours of _MainTex, pass 1 keeps only their brightness.
#lod 100
#common
#include color
uniform sampler2D _MainTex;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  fragColor = vec4(1.0 - c.rgb, c.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  float y = Luma(c.rgb);
  fragColor = vec4(y, y, y, c.a);
}
