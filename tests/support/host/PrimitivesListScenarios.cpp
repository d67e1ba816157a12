/*
 * Compares two value lists and, in a second scenario, makes one call on a one-element list, chosen
 * by the first argument.
 */
#include <cstdio>

#include "HostScenario.h"
#include "QORMathematics/QORListValMath.h"

// Compares two one-point lists, so that the default tolerance is read.
QOR_HOST_SCENARIO(primitives_list_compare) {
  QORListValQORMathPoint a, b;
  a.Append(QORMathPoint(1, 2, 3));
  b.Append(QORMathPoint(1, 2, 3));
  std::printf("equal=%d\n", a == b ? 1 : 0);
  return 0;
}

QOR_HOST_SCENARIO(primitives_list_misuse) {
  QORListValQORMathVector l;
  l.Append(QORMathVector(1, 0, 0));
  const std::string op = args.empty() ? "" : args[0];
  // With one element held, index 2 and insertion position 3 lie past the end.
  if (op == "index") (void)l[2];
  if (op == "insert") l.InsertAt(3, QORMathVector());
  if (op == "remove") l.RemovePosition(0);
  if (op == "grow_null") l.Size(3, nullptr);
  return 0;
}
