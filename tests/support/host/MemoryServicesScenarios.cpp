/*
 * Exercises two process-wide registries and prints what they do. The first scenario declares
 * callbacks and then raises events, so that a callback's text lands on the line its event opened.
 * The second passes handler addresses with a flag, 1 to declare and 0 to withdraw.
 */
#include <cstdio>

#include "HostScenario.h"
#include "QORMathematics/QORZULManageMemory.h"

namespace {

template <int N>
void Note(QORZULEventGarbage) {
  static const char* const names[] = {"AdvMath", "GeoZUL", "TessDisc", "ZULG8", "TopoZUL", "TechTools"};
  std::printf(" %s", names[N]);
}
void Other(QORZULEventGarbage) { std::printf(" other"); }

void Event(int e) {
  std::printf("event %d:", e);
  QORZULManageMemory::MemoryGarbage(static_cast<QORZULEventGarbage>(e));
  std::printf("\n");
}

}  // namespace

// Declared callbacks per memory-garbage event; the first declaration wins.
QOR_HOST_SCENARIO(memory_garbage) {
  using M = QORZULManageMemory;
  M::DeclareMemoryGarbage(M::_AdvMath, &Note<0>);
  M::DeclareMemoryGarbage(M::_AdvMath, &Other);
  M::DeclareMemoryGarbage(M::_GeoZUL, &Note<1>);
  M::DeclareMemoryGarbage(M::_TessDisc, &Note<2>);
  M::DeclareMemoryGarbage(M::_ZULG8, &Note<3>);
  M::DeclareMemoryGarbage(M::_TopoZUL, &Note<4>);
  M::DeclareMemoryGarbage(M::_TechTools, &Note<5>);
  // The loop below raises -1 too, so a callback kept for it would show as " other".
  M::DeclareMemoryGarbage(static_cast<M::FwGarbage>(6), &Other);
  M::DeclareMemoryGarbage(static_cast<M::FwGarbage>(-1), &Other);
  std::printf("declared\n");
  for (int e : {0, 2, 3, 4, 7, -1}) Event(e);
  M::DeclareMemoryGarbage(M::_GeoZUL, nullptr);
  std::printf("emptied:");
  M::MemoryGarbage(QORZULEventGarbage_EndOfFactory);
  std::printf("\n");
  Event(1);
  std::printf("after end:");
  for (int e : {0, 1, 2, 5}) M::MemoryGarbage(static_cast<QORZULEventGarbage>(e));
  std::printf(" \n");
  return 0;
}

#include "QORMathematics/QORZULSpecialHandlerSpyer.h"

// Three handlers declared, one withdrawn, one declared twice; the spy's
// report of the two left comes at unload.
QOR_HOST_SCENARIO(special_handlers) {
  // Static, so the addresses stay valid for the report at unload, after this function has
  // returned.
  static int h1, h2, h3;
  QORZULSpecialHandlerSpyer(&h1, 1);
  QORZULSpecialHandlerSpyer(&h2, 1);
  QORZULSpecialHandlerSpyer(&h2, 1);
  QORZULSpecialHandlerSpyer(&h3, 1);
  QORZULSpecialHandlerSpyer(&h2, 0);
  QORZULSpecialHandlerSpyer(&h2, 0);
  std::printf("handlers %p %p %p\n", static_cast<void*>(&h1), static_cast<void*>(&h2), static_cast<void*>(&h3));
  // Puts the addresses out ahead of the report, which has to be matched against them.
  std::fflush(stdout);
  return 0;
}
