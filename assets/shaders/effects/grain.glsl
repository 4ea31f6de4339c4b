// Film grain drawn as a grid of quads: vUV is the quad's random corner in _NoiseTex, vUV2 runs
// 0..1 across the quad; each channel reads the noise at its own tiling (_ChannelTiling), so the
// three grains do not line up. _GrainParams: x midtone response, y shadow and highlight
// response, z strength. _ChannelWeights scales each channel's grain.
#lod 100
#common
uniform sampler2D _MainTex;
uniform sampler2D _NoiseTex;
uniform vec4 _GrainParams;
uniform vec4 _ChannelTiling;
uniform vec4 _ChannelWeights;
#pass
#include screen_quad
#fragment
in vec2 vUV;
in vec2 vUV2;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, gl_FragCoord.xy / vec2(textureSize(_MainTex, 0)));
  float span = 1.0 / float(textureSize(_NoiseTex, 0).x);
  vec3 n = vec3(texture(_NoiseTex, vUV + vUV2 * span * _ChannelTiling.x).r,
                texture(_NoiseTex, vUV + vUV2 * span * _ChannelTiling.y).g,
                texture(_NoiseTex, vUV + vUV2 * span * _ChannelTiling.z).b) - 0.5;
  float lum = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  float response = mix(_GrainParams.y, _GrainParams.x, 1.0 - abs(lum * 2.0 - 1.0));
  fragColor = vec4(c.rgb + n * _ChannelWeights.rgb * response * _GrainParams.z * 0.25, c.a);
}
