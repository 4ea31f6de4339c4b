#pragma once
// Registers the texture, mesh and sound kinds with Assets. Safe to call more than once.
namespace engine {

void RegisterBuiltinAssetKinds();

}  // namespace engine
