// Outlines: a pixel turns dark where the squared colour difference across it, left to right or
// bottom to top and averaged over the channels, passes the squared threshold.
#common
uniform sampler2D _MainTex;
uniform float _Threshold;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec2 t = 1.0 / vec2(textureSize(_MainTex, 0));
  vec4 c = texture(_MainTex, vUV);
  vec3 dx = texture(_MainTex, vUV + vec2(t.x, 0.0)).rgb - texture(_MainTex, vUV - vec2(t.x, 0.0)).rgb;
  vec3 dy = texture(_MainTex, vUV + vec2(0.0, t.y)).rgb - texture(_MainTex, vUV - vec2(0.0, t.y)).rgb;
  float edge = max(dot(dx, dx), dot(dy, dy)) / 3.0;  // mean over the channels
  fragColor = edge > _Threshold ? vec4(0.0, 0.0, 0.0, c.a) : c;
}
