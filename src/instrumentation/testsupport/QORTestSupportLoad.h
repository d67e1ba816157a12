// The test support's places in the load sequence.
#ifndef QOR_instrumentation_testsupport_QORTestSupportLoad_h
#define QOR_instrumentation_testsupport_QORTestSupportLoad_h

namespace qor::testsupport {

// At unload: the names of the running test are released.
void ReleaseDriverNames();

}  // namespace qor::testsupport

#endif
