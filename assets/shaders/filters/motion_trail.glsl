// Laid over the trail so far: the new picture by its weight, the trail by the rest.
#common
uniform sampler2D _MainTex;
uniform float _SourceWeight;
#pass
#include fullscreen
#blend alpha
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(texture(_MainTex, vUV).rgb, _SourceWeight); }
