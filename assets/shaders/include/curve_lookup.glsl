// Reads colour curves baked into lookup textures: 256 columns for inputs 0..1, one row per
// channel. rows is the texture's row count.
float CurveAt(sampler2D lut, float x, float row, float rows) {
  // Level 0 always: a lookup must not be read from a mipmap that averages its rows.
  return textureLod(lut, vec2(clamp(x, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0, (row + 0.5) / rows), 0.0).r;
}
vec3 ApplyCurves(sampler2D lut, vec3 c) {
  return vec3(CurveAt(lut, c.r, 0.0, 4.0), CurveAt(lut, c.g, 1.0, 4.0), CurveAt(lut, c.b, 2.0, 4.0));
}
