// The one reader of the similarity byte streams: little-endian values at a
// running position, never past the end it is given. A read that does not fit
// fails the reader: it then returns zeros, moves no more and stays failed, so
// a record reader checks once at its end.
#ifndef QORMathematics_QORTrdByteReader_h
#define QORMathematics_QORTrdByteReader_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

class QOR_API QORTrdByteReader {
 public:
  // Reads buffer[position, length). A negative length is an unknown end: the
  // reader then trusts the buffer and only keeps the position an int. A null
  // buffer or a position outside [0, length] starts failed.
  QORTrdByteReader(const unsigned char* buffer, int position, int length);

  bool Failed() const { return _Failed; }
  // Marks the stream damaged (a record found a value it cannot accept).
  void Fail() { _Failed = true; }
  int Position() const { return _Position; }
  // Bytes left before the end; 0 once failed.
  int64_t Remaining() const;
  // True when count records of `bytes` each are left (count < 0 is false):
  // the check a record makes before it allocates for a count it has read.
  bool HasRecords(int64_t count, int64_t bytes) const;

  unsigned char ReadUChar();
  short ReadShort();
  int ReadInt();
  // n <= 0 reads nothing; a failed read sets the n values to 0.
  void ReadDoubles(double* values, int n);

 private:
  // The next n bytes, or null (and failed) when they are not there.
  const unsigned char* Take(int64_t n);

  const unsigned char* _Buffer;
  int64_t _End;
  int _Position;
  bool _Failed;
};

#endif
