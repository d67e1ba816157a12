// Building a report in the chunked character buffer beside std::string: many
// short lines appended, then read back whole.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "QORMathematics/QORechSetOfChar.h"

namespace {

constexpr char kLine[] = ",QORPEVMeasure,Operation,12345,67890,=B2/C2,\n";
// sizeof also counts the terminating NUL, so one is taken off: 46 - 1 = 45 bytes, the length
// appended per line and used for the throughput.
constexpr uint64_t kLineBytes = sizeof kLine - 1;

void CharacterBufferLines(benchmark::State& state) {
  const int64_t lines = state.range(0);
  for (auto _ : state) {
    QORechSetOfChar b;
    for (int64_t i = 0; i < lines; ++i) b.Fill(kLine, kLineBytes);
    std::string out;
    // The read-back is timed together with the appends, and goes into a fresh string so that no
    // capacity carries over between iterations.
    benchmark::DoNotOptimize(b.Write(out));
  }
  state.SetBytesProcessed(state.iterations() * lines * static_cast<int64_t>(kLineBytes));
}

void StdStringLines(benchmark::State& state) {
  const int64_t lines = state.range(0);
  for (auto _ : state) {
    std::string b;
    for (int64_t i = 0; i < lines; ++i) b.append(kLine, kLineBytes);
    // The copy stands in for the read-back into a second string; without it this side would be
    // timed for the appends alone.
    std::string out = b;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * lines * static_cast<int64_t>(kLineBytes));
}

// Kept pieces: the buffer's stable copies beside one heap string per piece.
void CharacterBufferKeptPieces(benchmark::State& state) {
  for (auto _ : state) {
    QORechSetOfChar b;
    for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(b.Fill("QORPEVMeasureNodeName", 21, true));
  }
}

void StdStringKeptPieces(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<std::string>> pieces;
    pieces.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
      // 21 is the literal's length without its NUL. With libstdc++ that exceeds the 15 characters
      // a string holds inline, so each piece costs two allocations: the string object and its
      // characters.
      pieces.push_back(std::make_unique<std::string>("QORPEVMeasureNodeName", 21));
      benchmark::DoNotOptimize(pieces.back()->c_str());
    }
  }
}

}  // namespace

// At 45 bytes a line, the two sizes build reports of 4,500 and 450,000 bytes.
BENCHMARK(CharacterBufferLines)->Arg(100)->Arg(10000);
BENCHMARK(StdStringLines)->Arg(100)->Arg(10000);
BENCHMARK(CharacterBufferKeptPieces);
BENCHMARK(StdStringKeptPieces);
