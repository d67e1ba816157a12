// The multiprocessing test hook library: its presence lets the
// parallel-computing policy honour its test switches.
extern "C" __attribute__((visibility("default"))) int MPROCHook() { return 0; }
