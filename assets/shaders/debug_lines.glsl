// Debug lines in world space, each vertex with its colour, drawn over the picture.
#queue overlay
#common
uniform mat4 uViewProjection;
#pass
#blend alpha
#zwrite off
#ztest always
#cull off
#vertex
in vec3 aPosition;
in vec4 aColor;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
#fragment
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
