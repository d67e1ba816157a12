// What the similarity stream harnesses share: a failed expectation stops
// the run (libFuzzer keeps the input), and a text sink for the dumps.
#ifndef QOR_fuzz_TrdFuzzSupport_h
#define QOR_fuzz_TrdFuzzSupport_h

#include <cstdlib>
#include <ostream>
#include <streambuf>

namespace qorfuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

// Swallows everything written to it.
class NullStream : public std::ostream {
 public:
  NullStream() : std::ostream(&_Sink) {}

 private:
  struct Sink : std::streambuf {
    int overflow(int c) override { return c; }
  } _Sink;
};

}  // namespace qorfuzz

#endif
