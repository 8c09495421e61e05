// The target that compiles test_precompiled.h once for every test.
