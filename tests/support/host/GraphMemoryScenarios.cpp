// The sub-graph search and the slab-graph reader with the heap nearly used
// up: an address-space limit is fixed once per process, so each step is a
// child process.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../../similarity/graph/ValuedGraphFixture.h"
#include "../AddressLimit.h"
#include "HostScenario.h"
#include "QORMathematics/QORBSVGraph.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORVGraph.h"
#include "QORMathematics/QORVGraphMap.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

namespace {

using graphtest::Edge;
using graphtest::IntGraph;
using graphtest::MakeGraph;

// A path of 12 nodes, the first valued 1 and the others 0, its links valued
// 0: more pairs than a list holds without allocating.
constexpr int kPath = 12;

std::unique_ptr<IntGraph> Pattern() {
  std::vector<int> values(kPath, 0);
  values[0] = 1;
  std::vector<Edge> edges;
  for (int i = 0; i + 1 < kPath; ++i) edges.push_back({i, i + 1, 0});
  return std::unique_ptr<IntGraph>(MakeGraph(values, edges));
}

// Three copies of the pattern tied to each other by links of value 1: three
// instances, and at every step candidates among the nodes linked to the
// mapping that fail the link test.
std::unique_ptr<IntGraph> Target() {
  std::vector<int> values;
  std::vector<Edge> edges;
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < kPath; ++i) values.push_back(i == 0 ? 1 : 0);
    for (int i = 0; i + 1 < kPath; ++i) edges.push_back({c * kPath + i, c * kPath + i + 1, 0});
  }
  for (int c = 0; c < 3; ++c)
    for (int i = 1; i < kPath; i += 3) edges.push_back({c * kPath + i, ((c + 1) % 3) * kPath + i + 1, 1});
  return std::unique_ptr<IntGraph>(MakeGraph(values, edges));
}

// The target image of each pattern node, instance by instance.
std::vector<std::vector<int>> Images(const std::vector<const QORVGraphMap*>& maps, const QORVGraph& pattern,
                                     const QORVGraph& target) {
  std::vector<std::vector<int>> out;
  for (const QORVGraphMap* m : maps) out.push_back(graphtest::MappingOf(*m, pattern, target));
  return out;
}

// The heap used up but for a room of the given bytes, under an address-space
// limit, until Release: it is used up size by size, so that no free block of
// any size is left but the room, freed last.
class HeapRoom {
 public:
  explicit HeapRoom(size_t room) {
    _Held.reserve(size_t(1) << 20);
    if (getrlimit(RLIMIT_AS, &_Old) != 0) return;
    rlimit lim = _Old;
    lim.rlim_cur = qortest::AddressSpaceBytes() + (size_t(8) << 20);
    if (setrlimit(RLIMIT_AS, &lim) != 0) return;
    void* block = room ? std::malloc(room) : nullptr;
    if (room && !block) return;
    const auto full = [&] { return _Held.size() == _Held.capacity(); };
    for (size_t size = 4096; size >= 8 && !full(); size -= 8) {
      void* p;
      while (!full() && (p = std::malloc(size)) != nullptr) _Held.push_back(p);
    }
    _Bit = !full();
    std::free(block);
  }
  HeapRoom(const HeapRoom&) = delete;
  HeapRoom& operator=(const HeapRoom&) = delete;
  ~HeapRoom() { Release(); }
  // False when the limit never bit: the step proves nothing.
  bool Bit() const { return _Bit; }
  void Release() {
    for (void* p : _Held) std::free(p);
    _Held.clear();
    setrlimit(RLIMIT_AS, &_Old);
  }

 private:
  std::vector<void*> _Held;
  rlimit _Old{};
  bool _Bit = false;
};

// What an exception of the step was; "same" when there was none.
template <class Step>
std::string Outcome(Step step) {
  try {
    step();
  } catch (QORError::ThrowSmartPtr& e) {
    return QORZULIsANoMoreMemoryError(e.Get()) ? "oom" : "other error";
  } catch (const std::bad_alloc&) {
    return "bad_alloc";
  } catch (...) {
    return "other exception";
  }
  return "same";
}

// A slab graph of 12 nodes: 66 codes, two to a byte.
std::vector<unsigned char> SlabStream() {
  std::vector<unsigned char> bytes{0, 12, 0};
  for (int k = 0; k < 33; ++k) bytes.push_back(static_cast<unsigned char>((k * 7 + 3) % 14 | ((k * 5 + 1) % 14) << 4));
  return bytes;
}

std::vector<unsigned char> Streamed(const QORBSVGraph& graph) {
  unsigned char* buffer = nullptr;
  int length = 0;
  const HRESULT r = graph.Stream(buffer, length);
  std::vector<unsigned char> out(buffer, buffer + (r == S_OK ? length : 0));
  std::free(buffer);
  return out;
}

std::string ReadSlabGraph(size_t room) {
  const std::vector<unsigned char> stream = SlabStream();
  int position = 0;
  // Read once with the heap free, which also gives the node and link
  // classes the pool pages they start with.
  std::unique_ptr<QORBSVGraph> read(
      QORBSVGraph::Create(nullptr, stream.data(), static_cast<int>(stream.size()), position));
  if (!read || Streamed(*read) != stream) return "no graph";
  position = 0;
  std::string outcome;
  {
    HeapRoom heap(room);
    if (!heap.Bit()) return "the limit never bit";
    outcome = Outcome([&] {
      read.reset(QORBSVGraph::Create(nullptr, stream.data(), static_cast<int>(stream.size()), position));
    });
  }
  if (outcome == "same" && !read) return "null";
  if (outcome == "same" && (position != static_cast<int>(stream.size()) || Streamed(*read) != stream))
    return "different";
  return outcome;
}

// The search, by SeekSubGraph or by the root's steps, against the search
// with the heap free.
std::string Search(const std::string& mode, size_t room) {
  const auto target = Target();
  const auto pattern = Pattern();
  QORListPtrQORVGraphMap maps;
  if (target->SeekSubGraph(*pattern, maps, nullptr) != S_OK || maps.Size() != 3) return "no instances";
  std::vector<const QORVGraphMap*> found;
  for (int i = 1; i <= maps.Size(); ++i) found.push_back(maps[i]);
  const auto want = Images(found, *pattern, *target);
  for (const QORVGraphMap* m : found) delete m;
  found.clear();
  maps.RemoveAll();

  std::string outcome;
  HRESULT r = S_FALSE;
  std::vector<std::unique_ptr<QORVGraphMap>> steps;
  steps.reserve(16);  // never grows under the limit
  if (mode == "seek") {
    HeapRoom heap(room);
    if (!heap.Bit()) return "the limit never bit";
    outcome = Outcome([&] { r = target->SeekSubGraph(*pattern, maps, nullptr); });
    heap.Release();
    if (outcome == "oom" && maps.Size() != 0) outcome = "oom, maps handed back";
    for (int i = 1; i <= maps.Size(); ++i) found.push_back(maps[i]);
  } else {
    QORVGraphMap root(nullptr, QORVGraphOptions(), pattern.get(), target.get());
    HeapRoom heap(room);
    if (!heap.Bit()) return "the limit never bit";
    bool failed = false;
    for (;;) {
      const std::string step = Outcome([&] {
        r = root.Run(nullptr, nullptr);
        if (r == S_OK) steps.emplace_back(root.ExtractMapping());
      });
      if (step == "same") {
        if (r != S_OK || steps.size() == steps.capacity()) break;
        continue;
      }
      // The same call again, with the heap given back.
      heap.Release();
      if (failed || step != "oom") return failed ? "failed twice" : step;
      failed = true;
    }
    outcome = failed ? "resumed" : "same";
    for (const auto& m : steps) found.push_back(m.get());
    // A root of one's own leaves the inactive flags to its caller.
    for (int i = 1; i <= target->NodeCount(); ++i) target->Node(i)->SetInactive(0);
  }
  const HRESULT last = mode == "seek" ? S_OK : S_FALSE;
  if ((outcome == "same" || outcome == "resumed") && (r != last || Images(found, *pattern, *target) != want))
    outcome = "different";
  for (int i = 1; i <= maps.Size(); ++i) delete maps[i];
  return outcome;
}

}  // namespace

// args[0]: "seek" (SeekSubGraph), "steps" (the root's Run and ExtractMapping,
// a call that fails made again once the heap is given back) or "slab"
// (reading a slab-graph stream); args[1]: bytes of heap left. Prints, last:
// "same" (the result with the heap free), "oom" (the library's out-of-memory
// error, nothing handed back), "resumed" (steps: the error, then the result
// with the heap free), or what else came.
QOR_HOST_SCENARIO(graph_under_limit) {
  const size_t room = std::strtoul(args.at(1).c_str(), nullptr, 10);
  // Standard output takes its buffer now, not under the limit.
  std::printf("searching\n");
  std::fflush(stdout);
  const std::string outcome = args.at(0) == "slab" ? ReadSlabGraph(room) : Search(args.at(0), room);
  std::printf("%s\n", outcome.c_str());
  return 0;
}
