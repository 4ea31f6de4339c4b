#pragma once
// Registrations of the engine's and the game's libraries (component types, asset kinds, the
// readers and workers a lower layer is given). Each is a function that the build lists
// (game/registration.cmake) in its library's registration call; the program makes those calls
// at boot through game::RegisterTypes(), library by library from the lowest layer up, and
// within a library in source order. Nothing depends on the linker keeping an object file for
// its static initialisers. C linkage lets the generated list name the functions without their
// namespaces, so each name is unique across the libraries.
//   ENGINE_REGISTRATION(ShaderAssets) { Assets::RegisterKind(...); }
#define ENGINE_REGISTRATION(Name) extern "C" void tiltway_register_##Name()
