// A library of the program's own kind, loaded by name by the tests of LoadLibraryA.
extern "C" int KxTestPluginAnswer() { return 42; }
