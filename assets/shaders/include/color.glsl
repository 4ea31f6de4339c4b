// Brightness of a colour. Luma weighs the channels as the eye sees an 8-bit picture (the weights
// of broadcast video); LinearLuminance weighs linear light, for tone mapping HDR values.
#ifndef COLOR_GLSL
#define COLOR_GLSL 1
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float LinearLuminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
#endif
