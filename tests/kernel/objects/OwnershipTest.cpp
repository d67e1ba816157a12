// Owner rings, and the reference counts of QORZULUnknown and QORMathRefCounted.
#include <gtest/gtest.h>

#include <vector>

#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORMathRefCounted.h"
#include "QORMathematics/QORZULExclusive.h"

namespace {

// The using-declarations bring two members into this struct's public part so that the tests can
// call them directly.
struct Owner : QORZULOwner {
  using QORZULOwner::HasContents;
  using QORZULOwner::SearchByMeta;
};

// A kind of content that SearchByMeta can find by its own key.
struct Marked : QORZULExclusive {
  // The key is the address of a function-local static: unique in the program and the same on each
  // call. The value of the int is never read.
  static void* Key() {
    static int key;
    return &key;
  }
  void* GetMeta() const override { return Key(); }
};

// Contents are linked in a ring, so following GetNext does not end at null. The content count
// bounds the walk: with three contents it takes three steps and stops before coming back to the
// first.
std::vector<QORZULExclusive*> Ring(const QORZULOwner& o) {
  std::vector<QORZULExclusive*> r;
  QORZULExclusive* c = o.GetFirstContent();
  for (uint32_t i = 0; c && i < o.GetContentCount(); ++i, c = c->GetNext()) r.push_back(c);
  return r;
}

TEST(Ownership, ContentsFormARingInAttachOrder) {
  Owner o;
  QORZULExclusive a, b, c;
  a.SetOwner(&o);
  EXPECT_EQ(a.GetNext(), &a);
  EXPECT_EQ(a.GetPrevious(), &a);
  b.SetOwner(&o);
  c.SetOwner(&o);
  EXPECT_EQ(Ring(o), (std::vector<QORZULExclusive*>{&a, &b, &c}));
  EXPECT_EQ(c.GetNext(), &a);
  EXPECT_EQ(a.GetPrevious(), &c);

  // Taking out the middle of three must join its neighbours in both directions, a to c and c back
  // to a.
  b.SetOwner(nullptr);
  EXPECT_EQ(b.GetOwner(), nullptr);
  EXPECT_EQ(o.GetContentCount(), 2u);
  EXPECT_EQ(a.GetNext(), &c);
  EXPECT_EQ(c.GetPrevious(), &a);

  // Detaching the first makes the next one first.
  a.SetOwner(nullptr);
  EXPECT_EQ(o.GetFirstContent(), &c);
  c.SetOwner(nullptr);
  EXPECT_FALSE(o.HasContents());
  EXPECT_EQ(o.GetContentCount(), 0u);
}

TEST(Ownership, DetachedObjectsCanBeAttachedAgainAndMoved) {
  Owner first, second;
  QORZULExclusive a, b;
  a.SetOwner(&first);
  b.SetOwner(&first);
  a.SetOwner(nullptr);
  // A detached content has null links, unlike a sole attached one, which links to itself.
  EXPECT_EQ(a.GetNext(), nullptr);
  a.SetOwner(&first);
  // Attaching again appends at the end: a was first before it left, and now follows b.
  EXPECT_EQ(Ring(first), (std::vector<QORZULExclusive*>{&b, &a}));
  a.SetOwner(&second);  // a move
  EXPECT_EQ(Ring(first), (std::vector<QORZULExclusive*>{&b}));
  EXPECT_EQ(Ring(second), (std::vector<QORZULExclusive*>{&a}));
  a.SetOwner(&second);  // same owner: nothing
  EXPECT_EQ(second.GetContentCount(), 1u);
}

TEST(Ownership, ADyingOwnerDetachesWithoutDeleting) {
  QORZULExclusive a, b;
  Owner outer;
  {
    Owner inner;
    // An owner can itself be a content, so the end of the inner scope tests both roles: inner lets
    // go of a and b, and also leaves outer.
    inner.SetOwner(&outer);
    a.SetOwner(&inner);
    b.SetOwner(&inner);
  }
  EXPECT_EQ(a.GetOwner(), nullptr);
  EXPECT_EQ(b.GetOwner(), nullptr);
  // The count is still 1, so the dying owner did not release a reference that belonged to the
  // content.
  EXPECT_EQ(a.GetCounter(), 1);
  EXPECT_EQ(outer.GetContentCount(), 0u);
  Owner again;
  a.SetOwner(&again);
  EXPECT_EQ(again.GetFirstContent(), &a);
}

TEST(Ownership, ADyingContentLeavesItsOwner) {
  Owner o;
  QORZULExclusive a;
  {
    // b lives in a narrower scope than o and a, so its destructor runs while the ring is in use
    // and must close it over a.
    QORZULExclusive b;
    a.SetOwner(&o);
    b.SetOwner(&o);
  }
  EXPECT_EQ(Ring(o), (std::vector<QORZULExclusive*>{&a}));
  EXPECT_EQ(a.GetNext(), &a);
}

TEST(Ownership, SearchByMetaFindsTheFirstOfAKind) {
  Owner o;
  QORZULExclusive plain;
  Marked m1, m2;
  EXPECT_EQ(o.SearchByMeta(Marked::Key()), nullptr);
  plain.SetOwner(&o);
  m1.SetOwner(&o);
  m2.SetOwner(&o);
  // m1 and m2 return the same key, so attach order decides which one is found.
  EXPECT_EQ(o.SearchByMeta(Marked::Key()), &m1);
  EXPECT_EQ(o.SearchByMeta(plain.GetMeta()), &plain);
  static int nobody;
  EXPECT_EQ(o.SearchByMeta(&nobody), nullptr);
  EXPECT_EQ(o.SearchByMeta(nullptr), nullptr);
}

TEST(Ownership, CopiesAreFreeWithAFreshCount) {
  Owner o;
  QORZULExclusive a;
  a.SetOwner(&o);
  // This raises the source's count to 2, so a count copied along with the object would show up as
  // 2 instead of 1.
  a.AddRef();
  QORZULExclusive copy(a);
  EXPECT_EQ(copy.GetOwner(), nullptr);
  EXPECT_EQ(copy.GetNext(), nullptr);
  EXPECT_EQ(copy.GetCounter(), 1);
  EXPECT_EQ(a.GetCounter(), 2);
}

struct Probe : QORMathRefCounted {
  explicit Probe(int* deaths) : deaths(deaths) {}
  ~Probe() override { ++*deaths; }
  int* deaths;
};

TEST(RefCounts, MathRefCountedIsReleasedByAnyAmount) {
  int deaths = 0;
  Probe* p = new Probe(&deaths);
  EXPECT_EQ(p->GetRefCount(), 1u);
  p->AddRef(1);
  p->Release(1);
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(p->GetRefCount(), 1u);
  p->AddRef(1);
  // The source holds two references here while the copy starts at 1. The copy also adds to deaths
  // when it is destroyed, but only after the last check; deaths is declared first and so outlives
  // it.
  Probe copy(*p);
  EXPECT_EQ(copy.GetRefCount(), 1u);
  // One call gives back both references: 2 - 2 = 0 deletes the object, and p must not be used
  // afterwards.
  p->Release(2);
  EXPECT_EQ(deaths, 1);
}

struct Counted : QORZULUnknown {
  explicit Counted(int* deaths) : deaths(deaths) {}
  ~Counted() override { ++*deaths; }
  int* deaths;
};

TEST(RefCounts, ZULUnknownDeletesAtZero) {
  int deaths = 0;
  Counted* c = new Counted(&deaths);
  // AddRef and Release return the count after the change, so the 0 from the last Release is the
  // sign that the object is gone.
  EXPECT_EQ(c->AddRef(), 2);
  EXPECT_EQ(c->Release(), 1);
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(c->Release(), 0);
  EXPECT_EQ(deaths, 1);
}

}  // namespace
