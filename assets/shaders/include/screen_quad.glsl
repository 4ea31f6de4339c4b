// The vertex stage of quads that image effects draw with GL's immediate mode under an
// orthographic or camera projection: first uv in vUV, second in vUV2. Same state as a
// full-screen pass.
#zwrite off
#ztest always
#cull off
#vertex
in vec3 aPosition;
in vec2 aUV;
in vec2 aUV2;
uniform mat4 uMVP;
out vec2 vUV;
out vec2 vUV2;
void main() {
  vUV = aUV;
  vUV2 = aUV2;
  gl_Position = uMVP * vec4(aPosition, 1.0);
}
