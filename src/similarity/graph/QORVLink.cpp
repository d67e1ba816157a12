/*
 * Joins two graph nodes and keeps both of them informed of it. Every way of setting the ends goes
 * through Register, which enters the link in each node's own records, and every way of dropping
 * them goes through Unregister. A link is therefore either known to both of its ends or has none.
 * AreEqual compares two links along given directions and leaves the value itself to HasSameValue.
 */
#include <iostream>

#include "QORMathematics/QORVGraph.h"
#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULPooledNew.h"

QORZUL_DEFINE_POOLED_NEW_N(QORVLink, "TEMP", 3)

namespace {
// The cast through int32_t keeps the value negative even where HRESULT is wider, and callers
// recognise a failure by r < 0.
constexpr HRESULT kNotJoined = static_cast<HRESULT>(static_cast<int32_t>(0x8000FFFF));
}

QORVLink::QORVLink(QORSoftwareConfiguration* config) : _Config(config), _First(nullptr), _Second(nullptr) {}

QORVLink::QORVLink(QORSoftwareConfiguration* config, QORVNode* first, QORVNode* second)
    : _Config(config), _First(nullptr), _Second(nullptr) {
  Register(first, second);
}

// The copy registers with the same two nodes, so copying a link gives both of them a second,
// parallel link.
QORVLink::QORVLink(const QORVLink& o) : QORZULVirtual(o), _Config(o._Config), _First(nullptr), _Second(nullptr) {
  Register(o._First, o._Second);
}

QORVLink& QORVLink::operator=(const QORVLink& o) {
  if (this == &o) return *this;
  // Ends first: if they are refused, the configuration is still the old one.
  Set(o._First, o._Second);
  _Config = o._Config;
  return *this;
}

QORVLink::~QORVLink() {
  Unregister();
  _Config = nullptr;
}

// A link from a node to itself could only register once: it is refused
// before either end knows it. When the second registration fails, the first
// is taken back, so a failed construction leaves no node pointing at it.
void QORVLink::Register(QORVNode* first, QORVNode* second) {
  // Two null ends pass and leave the link unattached. A single null end does not: the other node's
  // AddLink finds no neighbour to file the link under and raises.
  if (first && first == second) QORZULnull();
  // Both ends are set before either AddLink, which reads them to find the neighbour.
  _First = first;
  _Second = second;
  if (first) {
    try {
      first->AddLink(this);
    } catch (...) {
      _First = _Second = nullptr;
      throw;
    }
  }
  if (second) {
    try {
      second->AddLink(this);
    } catch (...) {
      // Has to come before the ends are cleared, because RemoveLink looks up the neighbour through
      // them.
      if (first) first->RemoveLink(this);
      _First = _Second = nullptr;
      throw;
    }
  }
}

void QORVLink::Unregister() {
  if (_First) _First->RemoveLink(this);
  if (_Second) _Second->RemoveLink(this);
  _First = _Second = nullptr;
}

void QORVLink::Set(QORVNode* first, QORVNode* second) {
  // Checked ahead of Unregister so that a refused self-link leaves the present ends in place.
  if (first && first == second) QORZULnull();
  Unregister();
  Register(first, second);
}

QORVNode* QORVLink::LinkedNode(const QORVNode* n) const {
  if (n && n == _First) return _Second;
  if (n && n == _Second) return _First;
  return nullptr;
}

QORVLink* QORVLink::Clone() const { return new QORVLink(*this); }

void QORVLink::DumpValue(std::ostream& os) const { os << " "; }

// A plain link has no value to compare, so any two match in either sense; 0 means the same.
HRESULT QORVLink::HasSameValue(const QORVLink&, int) const { return 0; }

HRESULT QORVLink::AreEqual(const QORVLink& l1, const QORVNode* a1, const QORVNode* b1, const QORVLink& l2,
                        const QORVNode* a2, const QORVNode* b2) {
  const auto sense = [](const QORVLink& l, const QORVNode* a, const QORVNode* b) {
    if (a == l._First && b == l._Second) return 1;
    if (a == l._Second && b == l._First) return -1;
    return 0;
  };
  // The product is 1 when both links are followed the same way and -1 when one is reversed. With
  // l1 running A to B and l2 running D to C, asking for (A, B) and (C, D) gives 1 * -1 = -1. A
  // pair that is not the ends of its link makes it 0.
  const int s = sense(l1, a1, b1) * sense(l2, a2, b2);
  if (s == 0) return kNotJoined;
  return l1.HasSameValue(l2, s);
}

void QORVLink::Dump(std::ostream& os) const {
  if (!_First || !_Second) {
    os << " Invalid QORVLink\n";
    return;
  }
  os << _First->GetTag() << "(";
  _First->DumpValue(os);
  os << ") -- " << _Second->GetTag() << "(";
  _Second->DumpValue(os);
  os << ") [label=\"";
  DumpValue(os);
  os << "\"];\n";
}
