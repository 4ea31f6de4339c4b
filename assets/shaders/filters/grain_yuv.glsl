// Film grain in colour: the grain texture's three channels shake the brightness and the two
// colour differences of each pixel apart, and the scratches its brightness.
#common
#include color
uniform sampler2D _MainTex;
uniform sampler2D _GrainTex;
uniform sampler2D _ScratchTex;
uniform vec4 _GrainOffsetScale;
uniform vec4 _ScratchOffsetScale;
uniform vec4 _Intensity;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  vec3 yuv = vec3(Luma(c.rgb), 0.0, 0.0);
  yuv.y = 0.492 * (c.b - yuv.x);
  yuv.z = 0.877 * (c.r - yuv.x);
  vec3 grain = texture(_GrainTex, vUV * _GrainOffsetScale.zw + _GrainOffsetScale.xy).rgb - 0.5;
  float scratch = texture(_ScratchTex, vUV * _ScratchOffsetScale.zw + _ScratchOffsetScale.xy).r - 0.5;
  yuv += grain * vec3(2.0, 0.5, 0.5) * _Intensity.x;
  yuv.x += scratch * 2.0 * _Intensity.y;
  vec3 rgb = vec3(yuv.x + 1.140 * yuv.z, yuv.x - 0.395 * yuv.y - 0.581 * yuv.z, yuv.x + 2.032 * yuv.y);
  fragColor = vec4(clamp(rgb, 0.0, 1.0), c.a);
}
