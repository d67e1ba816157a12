// Stack traces of the calling thread. A frame reads as the function's name,
// demangled and always followed by its parameter list, then the offset and
// the module: "QORMathOBB::DefineElements(QORMathPoint const*, int) + 0x4c
// [libQORMathematics.so]", "main() + 0x2a [app]". Frame 0 is
// QORStackTrace::GetTrace itself, frame 1 its caller, and so on outwards.
#ifndef QORMathematics_QORStackTrace_h
#define QORMathematics_QORStackTrace_h

#include <cstdio>

#include "QORMathematics/QORBase.h"

class QOR_API QORBasicStackTrace {
 public:
  static constexpr int kMaxFrames = 128;

  virtual ~QORBasicStackTrace() = default;

  int GetDepth() const { return _Depth; }
  // The return address of a frame (the same for every pass through the same
  // call), null outside 0 .. depth - 1.
  void* GetFrameAddress(int frame) const { return frame >= 0 && frame < _Depth ? _Frames[frame] : nullptr; }
  // Text of a frame into buffer, cut to size - 1 bytes and terminated; the
  // number of bytes written, or -1 for a frame outside 0 .. depth - 1, a null
  // buffer or a size below 1 (the buffer is then emptied when it can be).
  int Read(int frame, char* buffer, int size) const;
  // Prints every frame, one per line ("  #3 name(...) + 0x.. [module]"), to
  // file (standard output when null) and flushes it.
  void Print(FILE* file, int = 0, int = 0) const;

 protected:
  void* _Frames[kMaxFrames] = {};
  int _Depth = 0;
};

class QOR_API QORStackTrace : public QORBasicStackTrace {
 public:
  // Captures the calling thread's stack (at most kMaxFrames frames); the
  // number of frames.
  int GetTrace();
};

#endif
