// Film grain in grey: the grain texture's noise and a scratch texture laid over the picture,
// at offsets that jump every frame.
#common
uniform sampler2D _MainTex;
uniform sampler2D _GrainTex;
uniform sampler2D _ScratchTex;
uniform vec4 _GrainOffsetScale;    // offset x, y; repeats across the screen x, y
uniform vec4 _ScratchOffsetScale;
uniform vec4 _Intensity;           // grain, scratches
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  float grain = texture(_GrainTex, vUV * _GrainOffsetScale.zw + _GrainOffsetScale.xy).r - 0.5;
  float scratch = texture(_ScratchTex, vUV * _ScratchOffsetScale.zw + _ScratchOffsetScale.xy).r - 0.5;
  fragColor = vec4(clamp(c.rgb + grain * 2.0 * _Intensity.x + scratch * 2.0 * _Intensity.y, 0.0, 1.0), c.a);
}
