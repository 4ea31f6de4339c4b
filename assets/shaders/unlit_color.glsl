// The material's colour, unlit.
#lod 100
#instancing
#common
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 _Color;
#pass
#vertex
#ifdef INSTANCED
in mat4 aInstanceModel;
#define MODEL aInstanceModel
#else
#define MODEL uModel
#endif
in vec3 aPosition;
void main() { gl_Position = uViewProjection * (MODEL * vec4(aPosition, 1.0)); }
#fragment
out vec4 fragColor;
void main() { fragColor = _Color; }
