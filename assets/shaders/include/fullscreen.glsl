// The vertex stage of a full-screen pass over the quad of clip space (uv 0..1 in vUV), and the
// state such a pass draws with: no depth, no culling.
#zwrite off
#ztest always
#cull off
#vertex
in vec3 aPosition;
in vec2 aUV;
out vec2 vUV;
void main() {
  vUV = aUV;
  gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
