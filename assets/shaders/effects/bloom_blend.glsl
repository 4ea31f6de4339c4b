// Bloom's blends of the glow (_MainTex) over the picture (_ColorBuffer) by _Intensity.
// Pass 0: screen blend (stays in range, for 8-bit). Pass 1: add (for HDR, and the default).
// Pass 2: downsample, four bilinear taps. Pass 3: the glow masked by the texture _ColorBuffer.
#lod 100
#common
#include downsample
uniform sampler2D _MainTex;
uniform sampler2D _ColorBuffer;
uniform float _Intensity;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 glow = texture(_MainTex, vUV) * _Intensity;
  vec4 c = texture(_ColorBuffer, vUV);
  fragColor = vec4(1.0 - (1.0 - clamp(c.rgb, 0.0, 1.0)) * (1.0 - clamp(glow.rgb, 0.0, 1.0)), c.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_ColorBuffer, vUV);
  fragColor = vec4(c.rgb + texture(_MainTex, vUV).rgb * _Intensity, c.a);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  fragColor = Downsample(_MainTex, vUV);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV) * texture(_ColorBuffer, vUV); }
