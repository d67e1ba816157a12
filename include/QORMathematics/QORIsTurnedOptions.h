// The settings of the turned-shape test that other libraries run: whether
// disks are included and whether the test keeps to convex or concave shapes.
// Nothing in this library reads them.
#ifndef QORMathematics_QORIsTurnedOptions_h
#define QORMathematics_QORIsTurnedOptions_h

#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULVirtual.h"

class QORTrdByteReader;

class QOR_API QORIsTurnedOptions : public QORZULVirtual {
 public:
  // Disks included, no restriction.
  constexpr QORIsTurnedOptions() : _IncludeDisks(1), _RestrictToConvexity(0) {}
  // restrictToConvexity: 0 none, 1 convex only, any other value concave only.
  constexpr QORIsTurnedOptions(unsigned char includeDisks, short restrictToConvexity)
      : _IncludeDisks(includeDisks), _RestrictToConvexity(restrictToConvexity) {}
  QORIsTurnedOptions(const QORIsTurnedOptions& o) = default;
  QORIsTurnedOptions& operator=(const QORIsTurnedOptions& o) = default;
  ~QORIsTurnedOptions() override;

  // Reads the 4-byte record at position and advances it; the buffer is
  // trusted. A record that cannot be read leaves the defaults.
  QORIsTurnedOptions(const unsigned char* buffer, int& position);
  // A short version (not looked at), IncludeDisks, then the low byte of
  // RestrictToConvexity, read back as 0..255. S_OK; E_FAIL (options
  // unchanged, reader failed) for a short stream.
  HRESULT ReadStream(QORTrdByteReader& reader);
  // A new 4-byte buffer from malloc (the caller frees it with free()) and
  // length 4.
  void Stream(unsigned char*& buffer, int& length) const;

  unsigned char GetIncludeDisks() const { return _IncludeDisks; }
  void SetIncludeDisks(unsigned char v) { _IncludeDisks = v; }
  short GetRestrictToConvexity() const { return _RestrictToConvexity; }
  void SetRestrictToConvexity(short v) { _RestrictToConvexity = v; }

  // "IncludeDisks=T, RestrictToConvexity=No" without a line end; null:
  // standard output.
  void Dump(std::ostream* os) const;

 private:
  unsigned char _IncludeDisks;
  short _RestrictToConvexity;
};

extern QOR_API const QORIsTurnedOptions QORIsTurnedOptionsDefault;

#endif
