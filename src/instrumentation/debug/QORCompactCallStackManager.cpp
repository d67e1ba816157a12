// Least bodies until compact call stacks are collected.
#include "instrumentation/debug/QORCompactCallStackManager.h"

QORCompactCallStackManager& QORCompactCallStackManager::ForThisThread() {
  thread_local QORCompactCallStackManager manager;
  return manager;
}
void QORCompactCallStackManager::SetStackDepth(int) {}
void QORCompactCallStackManager::StackChangeConditionalBreakPoint(double) {}
int QORCompactCallStackManager::GetCurrentStackNumber() const { return 0; }
int QORCompactCallStackManager::GetCurrentStackCount() const { return 0; }
void QORCompactCallStackManager::Dump(int, int) {}
