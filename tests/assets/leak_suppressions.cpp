// assimp keeps a little of what it allocated for some broken files; that is its leak, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }
