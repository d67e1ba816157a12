// The synthetic body of the matching tests cut into four faces (the
// profile, the two box ends and the ring), as trihedron sets tagged 1 to 4.
#ifndef QOR_tests_similarity_search_BodyFaces_h
#define QOR_tests_similarity_search_BodyFaces_h

#include <memory>
#include <vector>

#include "../trihedra/SyntheticBody.h"
#include "QORMathematics/QORTrdDic.h"
#include "QORMathematics/QORTrdSSet.h"
#include "QORMathematics/QORTrdSet.h"

namespace qortest {

// New sets holding copies of the body's trihedra; with a dictionary, every
// trihedron also holds its indexes in it.
inline QORListPtrQORTrdSet FaceSets(const Body& b, bool withRing = true, QORTrdDic* dictionary = nullptr) {
  const int ranges[4][2] = {{0, 6}, {6, 10}, {10, 14}, {14, 22}};
  QORListPtrQORTrdSet sets;
  for (int f = 0; f < (withRing ? 4 : 3); ++f) {
    QORTrdSet* s = new QORTrdSet(static_cast<unsigned char>(1));
    for (int i = ranges[f][0]; i < ranges[f][1]; ++i) {
      QORTrd* t = new QORTrd(*b.trd[i]);
      if (dictionary) {
        t->SetDicIndex(0, dictionary->Add(t->GetOrigin()));
        for (int a = 1; a <= 3; ++a) t->SetDicIndex(a, dictionary->Add(t->GetVector(a)));
      }
      s->Trd().Append(t);
    }
    s->SetTag(f + 1);
    sets.Append(s);
  }
  return sets;
}

struct Faces {
  std::vector<std::unique_ptr<QORTrdSet>> sets;
  QORListPtrQORTrdRep reps;
  explicit Faces(const Body& b, bool withRing = true) {
    QORListPtrQORTrdSet made = FaceSets(b, withRing);
    for (int i = 1; i <= made.Size(); ++i) {
      reps.Append(made[i]);
      sets.emplace_back(made[i]);
    }
  }
  double Mass() const {
    double m = 0;
    for (auto& s : sets) m += s->GetSize() * s->GetSize();
    return m;
  }
};

inline std::unique_ptr<QORTrdSSet> Signature(const Body& b, double scale, bool indexed, bool withRing = true) {
  QORTrdDic* dictionary = indexed ? new QORTrdDic : nullptr;
  QORListPtrQORTrdSet sets = FaceSets(b, withRing, dictionary);
  return std::make_unique<QORTrdSSet>(scale, sets, dictionary);
}

}  // namespace qortest

#endif
