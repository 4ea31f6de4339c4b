// Copies _MainTex over the whole target.
#lod 100
#common
uniform sampler2D _MainTex;
#pass
#include blit
