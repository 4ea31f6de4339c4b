// The offscreen GL fixture of the render tests, built into this program too.
#include "render/render_support.cpp"
