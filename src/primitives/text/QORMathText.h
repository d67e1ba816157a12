// Text forms shared by every math dump: the target stream, right-aligned
// number columns and the row layouts of points, 2D points and matrices.
// Sets and other families build their own dumps on these so that every
// trace lines up the same way.
#ifndef QOR_primitives_text_QORMathText_h
#define QOR_primitives_text_QORMathText_h

#include <iostream>

namespace qor::text {

// The stream a dump writes to: standard output when none is given.
inline std::ostream& Out(std::ostream* s) { return s ? *s : std::cout; }

// While alive, numbers go right-aligned in (precision + 8) columns; the
// stream's format flags are put back as they were when it ends.
class Aligned {
 public:
  explicit Aligned(std::ostream& os)
      : os_(os), flags_(os.flags()), width_(static_cast<int>(os.precision()) + 8) {
    os.setf(std::ios_base::right, std::ios_base::adjustfield);
  }
  ~Aligned() { os_.flags(flags_); }
  Aligned(const Aligned&) = delete;
  Aligned& operator=(const Aligned&) = delete;

  std::ostream& Number(double v) {
    os_.width(width_);
    return os_ << v;
  }
  std::ostream& Stream() { return os_; }

 private:
  std::ostream& os_;
  std::ios_base::fmtflags flags_;
  int width_;
};

// "( x , y , z )" and an end of line: points, vectors, directions.
inline void Row(std::ostream& os, double x, double y, double z) {
  Aligned a(os);
  os << "( ";
  a.Number(x) << " , ";
  a.Number(y) << " , ";
  a.Number(z) << " )" << std::endl;
}

// "( x , y ) " and an end of line (the trailing blank is part of the form).
inline void Row(std::ostream& os, double x, double y) {
  Aligned a(os);
  os << "( ";
  a.Number(x) << " , ";
  a.Number(y) << " ) " << std::endl;
}

// n lines "| a  b  c |" of a row-major n x n array (n is 2 or 3).
inline void MatrixRows(std::ostream& os, const double* rowMajor, int n) {
  Aligned a(os);
  for (int i = 0; i < n; ++i) {
    os << "| ";
    for (int j = 0; j < n; ++j) {
      if (j) os << "  ";
      a.Number(rowMajor[i * n + j]);
    }
    os << " |" << std::endl;
  }
}

// A label then the row form of a 3D or 2D value.
inline void Labelled(std::ostream& os, const char* label, double x, double y, double z) {
  os << label;
  Row(os, x, y, z);
}
inline void Labelled(std::ostream& os, const char* label, double x, double y) {
  os << label;
  Row(os, x, y);
}

}  // namespace qor::text

#endif
