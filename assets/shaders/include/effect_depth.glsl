// The camera's depth texture decoded: raw window depth (0..1, nonlinear) to distance along the
// view in world units, or as a fraction of the far plane. _DepthParams is (near, far).
uniform sampler2D _CameraDepthTexture;
uniform vec4 _DepthParams;
float LinearEyeDepth(float raw) {
  float n = _DepthParams.x, f = _DepthParams.y;
  float ndc = raw * 2.0 - 1.0;
  return 2.0 * n * f / (f + n - ndc * (f - n));
}
float Linear01Depth(float raw) { return LinearEyeDepth(raw) / _DepthParams.y; }
float SceneDepth01(vec2 uv) { return Linear01Depth(texture(_CameraDepthTexture, uv).r); }
