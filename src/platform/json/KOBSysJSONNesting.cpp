#include "platform/json/KOBSysJSONNesting.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace qor::json {

namespace {

// The first levels live in the object itself, built only when used, so
// that the values readers make are mostly walked without allocating and a
// shallow value costs next to nothing.
template <class Frame, std::size_t N = 64>
class FrameStack {
 public:
  FrameStack() = default;
  FrameStack(const FrameStack&) = delete;
  FrameStack& operator=(const FrameStack&) = delete;
  ~FrameStack() {
    while (_Size > 0) Pop();
  }
  bool Empty() const { return _Size == 0; }
  std::size_t Size() const { return _Size; }
  Frame& Top() { return _Size <= N ? Inline(_Size - 1) : _Spill[_Size - N - 1]; }
  // Room for one more frame; false when memory for it ran out.
  bool Reserve() noexcept {
    if (_Size < N || _Spill.size() < _Spill.capacity()) return true;
    try {
      _Spill.reserve(_Spill.capacity() ? 2 * _Spill.capacity() : N);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  // Raises std::bad_alloc when memory runs out.
  void Push(Frame&& f) {
    if (_Size < N)
      new (&Inline(_Size)) Frame(std::move(f));
    else
      _Spill.push_back(std::move(f));
    ++_Size;
  }
  void Pop() {
    --_Size;
    if (_Size >= N)
      _Spill.pop_back();
    else
      Inline(_Size).~Frame();
  }

 private:
  Frame& Inline(std::size_t i) { return *std::launder(reinterpret_cast<Frame*>(_Raw + i * sizeof(Frame))); }

  alignas(Frame) unsigned char _Raw[N * sizeof(Frame)];
  std::vector<Frame> _Spill;
  std::size_t _Size = 0;
};

}  // namespace

// ---- depth -----------------------------------------------------------------

namespace {

struct ReadFrame {
  const KOBSysJSONObject* object = nullptr;
  const KOBSysJSONArray* array = nullptr;
  std::size_t next = 0;
};

}  // namespace

template <class Frame>
auto Nesting::Next(Frame& f) -> decltype(&f.array->_Values[0]) {
  if (f.object && f.next < f.object->_Members.size()) return &f.object->_Members[f.next++]._Value;
  if (f.array && f.next < f.array->_Values.size()) return &f.array->_Values[f.next++];
  return nullptr;
}

bool Nesting::Within(const KOBSysJSONValue& value, int limit) {
  if (!value._Object && !value._Array) return true;
  if (limit < 1) return false;
  FrameStack<ReadFrame> stack;
  stack.Push({value._Object.get(), value._Array.get(), 0});
  while (!stack.Empty()) {
    const KOBSysJSONValue* v = Next(stack.Top());
    if (!v) {
      stack.Pop();
      continue;
    }
    if (!v->_Object && !v->_Array) continue;
    if (stack.Size() >= static_cast<std::size_t>(limit)) return false;
    stack.Push({v->_Object.get(), v->_Array.get(), 0});
  }
  return true;
}

bool Nesting::Within(const KOBSysJSONBase& value, int limit) {
  if (const auto* v = dynamic_cast<const KOBSysJSONValue*>(&value)) return Within(*v, limit);
  if (limit < 1) return false;
  if (const auto* o = dynamic_cast<const KOBSysJSONObject*>(&value)) {
    for (const KOBSysJSONPair& p : o->_Members)
      if (!Within(p._Value, limit - 1)) return false;
  } else if (const auto* a = dynamic_cast<const KOBSysJSONArray*>(&value)) {
    for (const KOBSysJSONValue& e : a->_Values)
      if (!Within(e, limit - 1)) return false;
  }
  return true;
}

// ---- destroying ------------------------------------------------------------

namespace {

struct OwnedFrame {
  std::unique_ptr<KOBSysJSONObject> object;
  std::unique_ptr<KOBSysJSONArray> array;
  std::size_t next = 0;
};

}  // namespace

void Nesting::Dismantle(KOBSysJSONValue& value) noexcept {
  // Each container is taken out of the value holding it before that value
  // goes, so destroying a container meets only values without one.
  FrameStack<OwnedFrame> stack;
  stack.Push({std::move(value._Object), std::move(value._Array), 0});
  while (!stack.Empty()) {
    KOBSysJSONValue* v = Next(stack.Top());
    if (!v) {
      stack.Pop();
      continue;
    }
    if (!v->_Object && !v->_Array) continue;
    // Without memory for a frame the container stays where it is: it goes
    // with its holder, whose own destruction walks it (deeper recursion only
    // when memory is short and the value nests beyond the inline frames).
    if (!stack.Reserve()) continue;
    stack.Push({std::move(v->_Object), std::move(v->_Array), 0});
  }
}

// ---- copying ---------------------------------------------------------------

namespace {

struct CopyFrame {
  const KOBSysJSONObject* fromObject = nullptr;
  const KOBSysJSONArray* fromArray = nullptr;
  KOBSysJSONObject* toObject = nullptr;
  KOBSysJSONArray* toArray = nullptr;
  std::size_t next = 0;
};

}  // namespace

void Nesting::CopyContainers(const KOBSysJSONValue& from, KOBSysJSONValue& to) {
  // Empty containers of the source's sizes; their elements come in the loop.
  auto shell = [](const KOBSysJSONValue& s, KOBSysJSONValue& d) {
    CopyFrame f;
    if (s._Object) {
      d._Object = std::make_unique<KOBSysJSONObject>();
      d._Object->_Members.reserve(s._Object->_Members.size());
      f.fromObject = s._Object.get();
      f.toObject = d._Object.get();
    } else {
      d._Array = std::make_unique<KOBSysJSONArray>();
      d._Array->_Values.reserve(s._Array->_Values.size());
      f.fromArray = s._Array.get();
      f.toArray = d._Array.get();
    }
    return f;
  };
  auto scalars = [](const KOBSysJSONValue& s, KOBSysJSONValue& d) {
    d._Type = s._Type;
    d._Bool = s._Bool;
    d._Integer = s._Integer;
    d._Double = s._Double;
    d._String = s._String;
  };
  FrameStack<CopyFrame> stack;
  stack.Push(shell(from, to));
  while (!stack.Empty()) {
    CopyFrame& f = stack.Top();
    const KOBSysJSONValue* s = nullptr;
    KOBSysJSONValue* d = nullptr;
    if (f.fromObject && f.next < f.fromObject->_Members.size()) {
      const KOBSysJSONPair& p = f.fromObject->_Members[f.next++];
      KOBSysJSONPair q("", KOBSysJSONValue());
      q._Key = p._Key;
      f.toObject->_Members.push_back(std::move(q));
      s = &p._Value;
      d = &f.toObject->_Members.back()._Value;
    } else if (f.fromArray && f.next < f.fromArray->_Values.size()) {
      s = &f.fromArray->_Values[f.next++];
      f.toArray->_Values.emplace_back();
      d = &f.toArray->_Values.back();
    }
    if (!s) {
      stack.Pop();
      continue;
    }
    scalars(*s, *d);
    // The frame of the new container points at heap objects: later elements
    // pushed beside `d` (in reserved room) do not move it.
    if (s->_Object || s->_Array) stack.Push(shell(*s, *d));
  }
}

// ---- comparing -------------------------------------------------------------

namespace {

struct PairFrame {
  ReadFrame a, b;
};

}  // namespace

bool Nesting::Equal(const KOBSysJSONValue& a, const KOBSysJSONValue& b) {
  // Same type and content, containers only by their sizes.
  auto same = [](const KOBSysJSONValue& x, const KOBSysJSONValue& y) {
    if (x._Type != y._Type) return false;
    switch (x._Type) {
      case KOBSysJSONBool: return x._Bool == y._Bool;
      case KOBSysJSONInteger: return x._Integer == y._Integer;
      case KOBSysJSONDouble: return x._Double == y._Double;
      case KOBSysJSONString: return x._String == y._String;
      case KOBSysJSONObjectType: return x._Object->_Members.size() == y._Object->_Members.size();
      case KOBSysJSONArrayType: return x._Array->_Values.size() == y._Array->_Values.size();
      default: return true;
    }
  };
  if (!same(a, b)) return false;
  if (!a._Object && !a._Array) return true;
  FrameStack<PairFrame> stack;
  stack.Push({{a._Object.get(), a._Array.get(), 0}, {b._Object.get(), b._Array.get(), 0}});
  while (!stack.Empty()) {
    PairFrame& f = stack.Top();
    const KOBSysJSONValue* x = Next(f.a);
    if (!x) {
      stack.Pop();
      continue;
    }
    // Both sides have the same shape so far: b has its element too.
    const KOBSysJSONValue* y = Next(f.b);
    if (f.a.object && !(f.a.object->_Members[f.a.next - 1]._Key == f.b.object->_Members[f.b.next - 1]._Key))
      return false;
    if (!same(*x, *y)) return false;
    if (x->_Object || x->_Array)
      stack.Push({{x->_Object.get(), x->_Array.get(), 0}, {y->_Object.get(), y->_Array.get(), 0}});
  }
  return true;
}

}  // namespace qor::json
