// Two layers of small waves as a surface normal, from the scrolled wave coordinates of the
// water components; the sums of a few sines stand in for a normal map and tile seamlessly.
vec2 waveSlope(vec2 p) {
  const float tau = 6.2831853;
  vec2 g = vec2(0.0);
  g += cos(tau * (p.x + 0.6 * p.y)) * vec2(1.0, 0.6);
  g += 0.7 * cos(tau * (1.3 * p.y - 0.4 * p.x) + 1.7) * vec2(-0.4, 1.3);
  g += 0.4 * cos(tau * (2.1 * p.x - 1.7 * p.y) + 4.1) * vec2(2.1, -1.7);
  return g;
}
vec3 waveNormal(vec2 a, vec2 b, float strength) {
  vec2 g = (waveSlope(a) + waveSlope(b)) * strength;
  return normalize(vec3(-g.x, 1.0, -g.y));
}
