/*
 * Checks that a program can include, link and call the installed library.
 */
#include <QORMathematics/QORMathematics.h>

#include <cstdio>
#include <cstring>

int main() {
  const char* v = QORMathematicsVersion();
  std::printf("QORMathematics %s\n", v);
  return v && std::strlen(v) > 0 ? 0 : 1;
}
