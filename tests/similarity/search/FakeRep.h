// A rep with a fixed size and tag that matches nothing: the report and
// ordering tests only need what the report reads of its reps.
#ifndef QOR_tests_similarity_search_FakeRep_h
#define QOR_tests_similarity_search_FakeRep_h

#include <vector>

#include "QORMathematics/QORTrdRep.h"

namespace qortest {

struct FakeRep : QORTrdRep {
  explicit FakeRep(unsigned t, double s = 1.0) : tag(t), size(s) {}
  ~FakeRep() override {
    for (int i = trd.Size(); i >= 1; --i) delete trd[i];
  }
  unsigned char IsIsometric(const QORMathTransformation&, QORTrdRep&, const double&, const double&, QORTrdChk*,
                            QORTrd::SimilarityType, unsigned char, QORListValQORMathTransformation& c) override {
    c.RemoveAll();
    return 0;
  }
  unsigned char IsEqual(const QORMathTransformation&, QORTrdRep&, const double&, const double&, QORTrdRep*,
                        QORTrdRep*) override {
    return 0;
  }
  double GetSize() override { return size; }
  QORListPtrQORTrd& Trd() override { return trd; }
  unsigned int GetTag() override { return tag; }
  void PutColor(int r, int g, int b) override { colour = {r, g, b}; }
  // One trihedron at p, so the rep has a centre.
  void At(const QORMathPoint& p) {
    trd.Append(
        new QORTrd(p, QORMathVector(1, 0, 0), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1), QORTrd::VertexJAgainstI));
  }

  unsigned tag;
  double size;
  QORListPtrQORTrd trd;
  std::vector<int> colour;
};

inline QORRawCollint Map(std::initializer_list<int> v) {
  QORRawCollint m;
  for (int x : v) m.Append(x);
  return m;
}

}  // namespace qortest

#endif
