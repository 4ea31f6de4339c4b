// Edge antialiasing for long, nearly straight edges: the blend reaches four texels along them.
#lod 100
#common
uniform sampler2D _MainTex;
#pass
#include fullscreen
#fragment
#include edge_aa
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 near = EdgeBlend(_MainTex, vUV, 0.08, 0.1, 1.0);
  vec4 far = EdgeBlend(_MainTex, vUV, 0.08, 0.1, 4.0);
  fragColor = (near + far) * 0.5;
}
