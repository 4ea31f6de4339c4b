// Ambient occlusion in five passes: the occlusion with few, more and many samples (passes 0 to
// 2), a blur along _TexelOffsetScale that keeps depth edges (3), and the picture darkened by
// the occlusion (4).
#common
uniform sampler2D _MainTex;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _RandomTexture;
uniform sampler2D _SSAO;
uniform vec4 _FarCorner;         // the far plane's top-right corner in view space
uniform vec4 _ClipPlanes;        // near, far
uniform vec4 _NoiseScale;        // repeats of the random texture across the occlusion picture
uniform vec4 _Params;            // radius, min z, 1 / attenuation, intensity
uniform vec4 _TexelOffsetScale;  // one blur step, in uv
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
#include occlusion
void main() { fragColor = vec4(vec3(occlusionAt(vUV, 6)), 1.0); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
#include occlusion
void main() { fragColor = vec4(vec3(occlusionAt(vUV, 12)), 1.0); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
#include occlusion
void main() { fragColor = vec4(vec3(occlusionAt(vUV, 24)), 1.0); }
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
#include occlusion
void main() {
  float d0 = linearDepth(vUV);
  float sum = 0.0, weight = 0.0;
  for (int i = -3; i <= 3; ++i) {
    vec2 uv = vUV + _TexelOffsetScale.xy * float(i);
    float w = (4.0 - abs(float(i))) * (1.0 / (1.0 + abs(linearDepth(uv) - d0) * 8.0));
    sum += texture(_SSAO, uv).r * w;
    weight += w;
  }
  fragColor = vec4(vec3(sum / weight), 1.0);
}
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  fragColor = vec4(c.rgb * texture(_SSAO, vUV).r, c.a);
}
