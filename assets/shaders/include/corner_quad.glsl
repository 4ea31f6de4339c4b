// The vertex stage of a corner quad drawn under an orthographic projection (uv 0..1 in vUV). Its
// vertices carry, in z, the row of _FrustumCornersWS holding their corner's frustum ray; a shader
// that wants the ray rebuilds it per pixel with FrustumRay (frustum_ray).
#zwrite off
#ztest always
#cull off
#vertex
in vec3 aPosition;
in vec2 aUV;
uniform mat4 uMVP;
out vec2 vUV;
void main() {
  vUV = aUV;
  gl_Position = uMVP * vec4(aPosition.xy, 0.0, 1.0);
}
