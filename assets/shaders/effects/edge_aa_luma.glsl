// Edge antialiasing, luminance edges: where neighbours differ enough, the pixel is blended
// across and along the edge.
#lod 100
#common
uniform sampler2D _MainTex;
#pass
#include fullscreen
#fragment
#include edge_aa
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = EdgeBlend(_MainTex, vUV, 0.1, 0.125, 1.0); }
