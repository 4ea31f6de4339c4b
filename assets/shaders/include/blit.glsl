// A whole pass that copies _MainTex (declared by the including shader) over the target, to
// follow a #pass line.
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV); }
