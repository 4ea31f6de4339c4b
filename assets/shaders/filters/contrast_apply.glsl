// Scales the picture so its adapted brightness sits at mid-grey.
#common
uniform sampler2D _MainTex;
uniform sampler2D _AdaptTex;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  float adapted = max(texture(_AdaptTex, vec2(0.5)).r, 0.001);
  fragColor = vec4(clamp(c.rgb * (0.45 / adapted), 0.0, 1.0), c.a);
}
