// Sepia: the grey of each pixel tinted like an old photograph.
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
  float grey = Luma(c.rgb);
  fragColor = vec4(clamp(grey * vec3(1.07, 0.74, 0.43) + vec3(0.06, 0.02, 0.0), 0.0, 1.0), c.a);
}
