// The debug scale: the scale an operator posts for the low-level code it
// calls, read back with the session's environment scale as the fallback.
#include "QORMathematics/QORMathDebugScale.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QORMathematics/QORFedEx.h"
#include "QORMathematics/QORNonScaledTolerance.h"
#include "QORMathematics/QORStaticZUL.h"
#include "QORMathematics/QORZULSessionScale.h"
#include "primitives/QORPrimitivesDeps.h"

namespace {

// What a mail carries: the scale and a marker that is 1.0 while valid.
struct Posted {
  double value;
  double marker;
};

// Posts that outlived their thread: the mails may still point at them, so
// they are kept (and never read as another thread's freed memory).
std::mutex g_orphanLock;
std::vector<std::unique_ptr<Posted>>* g_orphans = nullptr;

struct ScaleRecord : QORStaticZUL {
  double session = -1.0;
  double debug = -1.0;
  void* key = reinterpret_cast<void*>(&QORMathDebugScale);
  // Each post has its own value, so an outer operator reads its own scale
  // again once an inner one is unstacked.
  struct Post {
    void* op;
    std::unique_ptr<Posted> value;
  };
  std::vector<Post> posts;
  int32_t oneShot = 0;

  ~ScaleRecord() override {
    if (posts.empty()) return;
    std::lock_guard<std::mutex> guard(g_orphanLock);
    if (!g_orphans) g_orphans = new std::vector<std::unique_ptr<Posted>>;
    for (Post& p : posts) g_orphans->push_back(std::move(p.value));
  }
};

ScaleRecord& Record() {
  thread_local ScaleRecord record;
  return record;
}

}  // namespace

extern "C" void QORMathStackScale(void* op, double value) {
  ScaleRecord& r = Record();
  r.posts.push_back({op, std::make_unique<Posted>(Posted{value, 1.0})});
  QORK14ZULMail::instance.Put(QORK14ZULMail::identifier, op, r.key, r.posts.back().value.get());
}

extern "C" void QORMathUnstackScale(void* op) {
  QORK14ZULMail::instance.UnstackUntil(QORK14ZULMail::identifier, op);
  // The mails of this thread's newer posts are gone with op's: free them.
  ScaleRecord& r = Record();
  for (size_t i = r.posts.size(); i-- > 0;) {
    if (r.posts[i].op != op) continue;
    r.posts.resize(i);
    break;
  }
}

extern "C" double QORMathDebugScale(void) {
  ScaleRecord& r = Record();
  if (r.session == -1.0) {
    r.session = r.debug = 1.0;
    double v = -1.0;
    ReadQORZULScaleCategoryEnvValue(v);
    if (v > 0.0) {
      r.session = v;
      if (qor::prim::HarnessXScaleLevel() && qor::prim::GetEnv("ZULDebugScale")) r.debug = v;
    }
  }
  void* from = nullptr;
  void* data = nullptr;
  QORFedEx_MailStatus status{};
  if (QORK14ZULMail::instance.Get(QORK14ZULMail::identifier, r.key, 0, from, data, status) && data) {
    const Posted* p = static_cast<const Posted*>(data);
    if (p->marker != 1.0) {
      qor::prim::ErrorHook();
      qor::prim::RaiseNull(R"(Mathematics\QORZULKernel.m\src\QORMathDebugScale)", 98);
    }
    return p->value;
  }
  if (r.session == 1.0 || static_cast<uint32_t>(r.oneShot) > 1u) return r.debug;
  qor::prim::ErrorHookOneShotOrMore(&r.oneShot);
  const std::string stars(59, '*');
  std::cout << stars << std::endl
            << "* QORMathDebugScaleError(): Scale needed and not received *" << std::endl
            << stars << std::endl;
  if (qor::prim::HarnessXScaleLevel()) QORFunctionNSTOL(r.debug);
  return r.debug;
}
