// The geometric-objects library's replay recorder, as far as this library
// calls it: an answer the tests can recognise.
extern "C" __attribute__((visibility("default"))) int QORZULReplayRecordForceKeepWritingRecord(void) { return 4242; }
