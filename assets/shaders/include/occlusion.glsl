// Ambient occlusion from the camera's depth: each pixel's view position, its surface normal
// from the slopes of the positions, and how much of a disc of samples around it rises above
// the surface's own plane (a flat floor occludes nothing, a crease does).
float linearDepth(vec2 uv) {
  float z = texture(_CameraDepthTexture, uv).r * 2.0 - 1.0;
  float n = _ClipPlanes.x, f = _ClipPlanes.y;
  return 2.0 * n * f / (f + n - z * (f - n));
}
vec3 viewPosition(vec2 uv) {
  float d = linearDepth(uv);
  return vec3((uv * 2.0 - 1.0) * _FarCorner.xy, _FarCorner.z) * (d / _FarCorner.z);
}
float occlusionAt(vec2 uv, int count) {
  vec3 p = viewPosition(uv);
  vec3 n = normalize(cross(dFdx(p), dFdy(p)));
  if (dot(n, p) > 0.0) n = -n;  // facing the camera
  vec2 jitter = texture(_RandomTexture, uv * _NoiseScale.xy).rg * 6.2831853;
  float discRadius = _Params.x / max(p.z, 0.001) * (_FarCorner.z / (2.0 * _FarCorner.y));
  float occluded = 0.0;
  for (int i = 0; i < count; ++i) {
    float fi = float(i) + 0.5;
    float angle = fi * 2.39996 + jitter.x;
    vec2 offset = vec2(cos(angle), sin(angle)) * sqrt(fi / float(count)) * discRadius;
    vec3 q = viewPosition(uv + offset);
    vec3 d = q - p;
    float dist = length(d);
    float above = dot(n, d) / max(dist, 1e-4);
    // Only nearby geometry counts, fading with distance by the attenuation.
    float range = clamp(1.0 - dist / (_Params.x * 2.0), 0.0, 1.0);
    if (dist > _Params.y) occluded += max(above - 0.12, 0.0) * pow(range, _Params.z);
  }
  // Half the disc lies below a surface at most, so twice the mean is full occlusion.
  float ao = clamp(2.0 * occluded / float(count) * _Params.w, 0.0, 1.0);
  return 1.0 - ao;
}
