// Draws black: clears strips of a target, such as its border before a radial blur.
#lod 100
#pass
#include screen_quad
#fragment
out vec4 fragColor;
void main() { fragColor = vec4(0.0, 0.0, 0.0, 1.0); }
