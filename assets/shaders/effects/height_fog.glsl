// Fog from the depth texture: each pixel's world position is rebuilt from the camera position
// and its frustum ray (from the rows of _FrustumCornersWS), scaled by the pixel's depth.
// Pass 0: distance and height fog. Pass 1: distance only. Pass 2: height only.
#lod 100
#common
uniform sampler2D _MainTex;
uniform vec4 _CameraWS;
uniform vec4 _StartDistance;  // 1 / start, far reach - start
uniform vec4 _HeightParams;   // base height, 1 / falloff
uniform float _Density;
uniform vec4 _FogColor;
#include effect_depth
#include frustum_ray
float DistanceFog(float dist) {
  return max(dist - 1.0 / _StartDistance.x, 0.0) * _Density;
}
float HeightDensity(float y) { return exp(-max(y - _HeightParams.x, 0.0) * _HeightParams.y); }
vec4 Fogged(vec2 uv, vec3 ray, float amount) {
  vec4 c = texture(_MainTex, uv);
  return vec4(mix(c.rgb, _FogColor.rgb, clamp(1.0 - exp(-amount), 0.0, 1.0)), c.a);
}
#pass
#include corner_quad
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  float d = SceneDepth01(vUV);
  vec3 ray = FrustumRay(vUV) * d;
  vec3 world = _CameraWS.xyz + ray;
  fragColor = Fogged(vUV, ray, DistanceFog(length(ray)) * HeightDensity(world.y));
}
#pass
#include corner_quad
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec3 ray = FrustumRay(vUV) * SceneDepth01(vUV);
  fragColor = Fogged(vUV, ray, DistanceFog(length(ray)));
}
#pass
#include corner_quad
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec3 ray = FrustumRay(vUV) * SceneDepth01(vUV);
  vec3 world = _CameraWS.xyz + ray;
  fragColor = Fogged(vUV, ray, length(ray) * _Density * HeightDensity(world.y));
}
