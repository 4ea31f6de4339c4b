// An image effect: pass 0 inverts the colours of _MainTex, pass 1 keeps only their brightness.
#lod 100
#common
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
  float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  fragColor = vec4(y, y, y, c.a);
}
