// Film grain. The target is laid with square cells one noise tile wide (_GrainCell.xy, in
// target pixels, from the bottom-left corner); each cell reads the tile from a texel offset of
// its own, drawn from the cell's place and the frame's seed (_GrainCell.z), so the grain moves
// every frame and the tile's repeats never line up. Each channel reads the noise at its own
// tiling (_ChannelTiling), so the three grains do not line up either. _GrainParams: x midtone
// response, y shadow and highlight response, z strength. _ChannelWeights scales each
// channel's grain. _GrainCell.w is the tile's width in texels.
#lod 100
#common
#include color
uniform sampler2D _MainTex;
uniform sampler2D _NoiseTex;
uniform vec4 _GrainParams;
uniform vec4 _ChannelTiling;
uniform vec4 _ChannelWeights;
uniform vec4 _GrainCell;
#pass
#include fullscreen
#fragment
out vec4 fragColor;
uint Mix(uint x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}
void main() {
  vec4 c = texture(_MainTex, gl_FragCoord.xy / vec2(textureSize(_MainTex, 0)));
  vec2 cellSize = _GrainCell.xy;
  vec2 cell = floor(gl_FragCoord.xy / cellSize);
  vec2 local = (gl_FragCoord.xy - cell * cellSize) / cellSize;  // 0..1 across the cell
  // The cell's offset: a whole texel of the tile, each of its N places as likely.
  float n = _GrainCell.w, span = 1.0 / n;
  uint h = Mix(uint(cell.x) + Mix(uint(cell.y) + Mix(uint(_GrainCell.z))));
  vec2 offset = floor(vec2(h >> 8, Mix(h ^ 0x9e3779b9u) >> 8) / 16777216.0 * n) / n;
  vec2 at = offset + local * span;
  // The step of each lookup from one pixel to the next, as it is inside the cell: the jump at a
  // cell's edge must not pick a coarser level of the tile.
  vec3 grad = span * (1.0 + _ChannelTiling.xyz);
  vec3 g = vec3(textureGrad(_NoiseTex, at + local * span * _ChannelTiling.x, vec2(grad.x / cellSize.x, 0.0), vec2(0.0, grad.x / cellSize.y)).r,
                textureGrad(_NoiseTex, at + local * span * _ChannelTiling.y, vec2(grad.y / cellSize.x, 0.0), vec2(0.0, grad.y / cellSize.y)).g,
                textureGrad(_NoiseTex, at + local * span * _ChannelTiling.z, vec2(grad.z / cellSize.x, 0.0), vec2(0.0, grad.z / cellSize.y)).b) - 0.5;
  float lum = Luma(c.rgb);
  float response = mix(_GrainParams.y, _GrainParams.x, 1.0 - abs(lum * 2.0 - 1.0));
  fragColor = vec4(c.rgb + g * _ChannelWeights.rgb * response * _GrainParams.z * 0.25, c.a);
}
