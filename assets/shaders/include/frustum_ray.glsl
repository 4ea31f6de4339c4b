// The frustum corner rays of a corner quad, one per row of _FrustumCornersWS (top-left, top-right,
// bottom-right, bottom-left; world units, reaching the far plane). The four rays of a symmetric
// frustum lie in one plane, so mixing them by the pixel's uv gives exactly the ray that
// interpolating them across the quad's two triangles would, and no vertex reads a uniform.
uniform mat4 _FrustumCornersWS;
vec3 FrustumRay(vec2 uv) {
  mat4 rows = transpose(_FrustumCornersWS);
  vec3 top = mix(rows[0].xyz, rows[1].xyz, uv.x);
  vec3 bottom = mix(rows[3].xyz, rows[2].xyz, uv.x);
  return mix(bottom, top, uv.y);
}
