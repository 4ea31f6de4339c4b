// Bokeh: bright out-of-focus spots of the low-resolution picture grown into discs added onto
// the target. _BokehParams: x size in view heights, y intensity, z contrast threshold, w
// luminance threshold.
// Pass 0 finds the spots: one texel per block of _SpotBlock.x × _SpotBlock.x texels of the
// low-resolution picture (with its blur amount in alpha), holding the block's spots as one: their
// light above the threshold in rgb and their disc's share of the full size in alpha (0: no
// disc). Passes 1 and 2 draw one sprite per texel of that image (_MainTex), _SpriteGrid.xy
// sprites across and up, each at the centre of its block: pass 1 as points with no vertex
// inputs, pass 2 as the quads of the sprite meshes, for discs wider than the widest point.
// _SpriteSize: xy two over the low-resolution picture's size, z its height, w the target's
// height in pixels. A sprite without a disc is put outside the depth range, so it is dropped
// before anything is drawn for it.
#lod 100
#common
#include color
uniform sampler2D _MainTex;
uniform vec4 _BokehParams;
uniform vec4 _SpriteGrid;
uniform vec4 _SpriteSize;
uniform vec4 _SpotBlock;
// The sprite at grid place `place` (column, row): its centre in clip space, its disc's radius
// in view heights (0: none) and its colour, the light spread over the disc: a wide disc is
// dimmer, as it is in a lens. Kept lean: it runs for every sprite, most of which have no disc.
float Sprite(vec2 place, out vec2 centre, out vec3 colour) {
  vec4 s = texelFetch(_MainTex, ivec2(place), 0);
  float radius = _BokehParams.x * 0.05 * s.a;
  float pixels = radius * _SpriteSize.z;
  colour = s.rgb * (_BokehParams.y * 4.0 / max(1.0, pixels * pixels));
  centre = (place + 0.5) * _SpotBlock.x * _SpriteSize.xy - 1.0;
  return radius;
}
vec4 Disc(vec2 corner, vec3 colour) {
  float r = length(corner);
  float disc = smoothstep(1.0, 0.8, r) * (0.75 + 0.25 * smoothstep(0.6, 0.95, r));  // a brighter rim
  return vec4(colour * disc, 1.0);
}
const vec4 kDropped = vec4(0.0, 0.0, 2.0, 1.0);
#pass
#include fullscreen
#fragment
out vec4 fragColor;
// The spot a texel of the picture makes: bright, and brighter than the texels two to each side.
vec4 SpotAt(ivec2 p, ivec2 last) {
  vec4 c = texelFetch(_MainTex, p, 0);
  vec4 around = (texelFetch(_MainTex, min(p + ivec2(2, 0), last), 0) + texelFetch(_MainTex, max(p - ivec2(2, 0), ivec2(0)), 0)) * 0.5;
  float lum = Luma(c.rgb);
  float contrast = lum - Luma(around.rgb);
  float on = step(_BokehParams.w, lum) * step(_BokehParams.z, contrast) * step(0.2, c.a);
  return vec4(c.rgb * (max(lum - _BokehParams.w, 0.0) / max(lum, 1e-4)), c.a * on);
}
void main() {
  int block = int(_SpotBlock.x);
  ivec2 first = ivec2(gl_FragCoord.xy) * block, last = textureSize(_MainTex, 0) - 1;
  // The block's spots as one: all their light, and their disc sizes weighed by their light.
  vec3 light = vec3(0.0);
  float weight = 0.0, share = 0.0;
  for (int y = 0; y < block; ++y)
    for (int x = 0; x < block; ++x) {
      vec4 s = SpotAt(first + ivec2(x, y), last);
      if (s.a <= 0.0) continue;
      float w = max(Luma(s.rgb), 1e-6);
      light += s.rgb;
      weight += w;
      share += s.a * w;
    }
  fragColor = weight > 0.0 ? vec4(light, share / weight) : vec4(0.0);
}
#pass
#zwrite off
#ztest always
#cull off
#blend additive
#vertex
out vec3 vColor;
void main() {
  // Whole numbers in floats: exact, and cheaper than dividing integers.
  float id = float(gl_VertexID);
  float row = floor((id + 0.5) / _SpriteGrid.x);
  vec2 centre;
  float radius = Sprite(vec2(id - row * _SpriteGrid.x, row), centre, vColor);
  gl_PointSize = max(radius * _SpriteSize.w, 1.0);  // the diameter: a view height is two units
  gl_Position = radius > 0.0 ? vec4(centre, 0.0, 1.0) : kDropped;
}
#fragment
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = Disc(gl_PointCoord * 2.0 - 1.0, vColor); }
#pass
#zwrite off
#ztest always
#cull off
#blend additive
#vertex
in vec3 aPosition;
in vec2 aUV;
in vec2 aUV2;
out vec2 vCorner;
out vec3 vColor;
void main() {
  vec2 centre;
  float radius = Sprite(floor(aUV2 * _SpriteGrid.xy + 0.5), centre, vColor);
  vCorner = aUV * 2.0 - 1.0;
  gl_Position = radius > 0.0 ? vec4(centre + vCorner * vec2(radius * _SpriteSize.x / _SpriteSize.y, radius), 0.0, 1.0) : kDropped;
}
#fragment
in vec2 vCorner;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = Disc(vCorner, vColor); }
