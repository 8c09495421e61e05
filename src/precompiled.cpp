// The target that compiles precompiled.h once for every target that reuses it.
