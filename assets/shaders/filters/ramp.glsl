// Each channel's brightness looked up in a ramp texture: a one-row colour map from dark to bright.
#common
uniform sampler2D _MainTex;
uniform sampler2D _RampTex;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  fragColor = vec4(texture(_RampTex, vec2(c.r, 0.5)).r, texture(_RampTex, vec2(c.g, 0.5)).g,
                   texture(_RampTex, vec2(c.b, 0.5)).b, c.a);
}
