// The vertex stage of a corner quad drawn under an orthographic projection whose vertices carry,
// in z, the row of _FrustumCornersWS holding their frustum corner ray (world units, reaching the
// far plane). The ray reaches the fragment stage interpolated, in vRay.
#zwrite off
#ztest always
#cull off
#vertex
uniform mat4 _FrustumCornersWS;
in vec3 aPosition;
in vec2 aUV;
uniform mat4 uMVP;
out vec2 vUV;
out vec3 vRay;
void main() {
  vUV = aUV;
  int row = int(aPosition.z + 0.5);
  vRay = vec3(_FrustumCornersWS[0][row], _FrustumCornersWS[1][row], _FrustumCornersWS[2][row]);
  gl_Position = uMVP * vec4(aPosition.xy, 0.0, 1.0);
}
