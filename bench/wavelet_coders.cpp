// Entropy coders of the wavelet compression beside zlib (deflate level 6 and
// Huffman-only) and zstd (level 3) on the same bytes: 1 MiB of quantised
// wavelet-like coefficients (mostly zeros, two-sided geometric tails) and the
// same values as 32-bit words. Rates count input bytes; "ratio" is input
// size over stream size.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <random>
#include <type_traits>
#include <vector>
#ifdef QOR_HAVE_ZSTD
#include <zstd.h>
#endif

#include "wavelet/coders/QORWaveletCoders.h"

#include "WaveletPixels.h"

namespace qw = qor::wavelet;

namespace {

using qor::bench::Bytes;
using qor::bench::DecodeFn;
using qor::bench::EncodeFn;
using qor::bench::Input;
using qor::bench::kSide;
using qor::bench::Words;

// inBytes is the uncompressed size of one pass and is multiplied here by the iteration count, so
// decode rates count the bytes produced, not the stream read, and compare directly with encode
// rates. The ratio takes one pass alone: 1048576 bytes coded into 262144 give 4.
void Report(benchmark::State& state, size_t inBytes, size_t outBytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(inBytes));
  state.counters["ratio"] = static_cast<double>(inBytes) / static_cast<double>(outBytes);
}


// Our coders: encode, or decode, the whole array as one region. The
// run-length decoder walks a one-row region; the others take the flat form.
template <class Elem>
void Ours(benchmark::State& state, bool decode, int64_t (*bound)(int64_t), EncodeFn<Elem> enc, DecodeFn<Elem> dec,
          bool rowRegion) {
  const auto& in = Input<Elem>();
  const int n = static_cast<int>(in.size());
  // The whole array is passed to the encoder as one row, n wide and 1 high, so the bound is asked
  // for n values as well.
  std::vector<unsigned char> s(static_cast<size_t>(bound(n)));
  // This untimed encode gives the decoder its stream and gives both directions the length for the
  // ratio. The timed encodes repeat the same call into the same buffer, so len describes their
  // output too.
  const int len = enc(in.data(), n, 1, s.data(), static_cast<int64_t>(s.size()), 0, -1);
  std::vector<Elem> out(in.size());
  for (auto _ : state) {
    // For the flat form width and height are both 0 and the last argument carries the count; for
    // the row form they are n and 1. Passing the returned value to DoNotOptimize keeps it in use,
    // so the call is not dropped.
    if (decode)
      benchmark::DoNotOptimize(dec(s.data(), len, out.data(), rowRegion ? n : 0, rowRegion ? 1 : 0, 0, -1, n));
    else
      benchmark::DoNotOptimize(enc(in.data(), n, 1, s.data(), static_cast<int64_t>(s.size()), 0, -1));
  }
  Report(state, sizeof(Elem) * in.size(), static_cast<size_t>(len));
}

// Peers on the same bytes (the byte array, and the words as their bytes).
template <bool kDecode, bool kWords>
void Zlib(benchmark::State& state) {
  // The strategy comes from the Arg of the registration, so one instantiation serves both the
  // default and the Huffman-only runs.
  const int strategy = static_cast<int>(state.range(0));
  // The pointer is used long after this statement, so Words and Bytes have to return references to
  // data that outlives the run, not temporaries.
  const unsigned char* src = kWords ? reinterpret_cast<const unsigned char*>(Words().data())
                                    : reinterpret_cast<const unsigned char*>(Bytes().data());
  // zlib counts bytes, hence 4 per word: 1048576 words make 4194304 bytes.
  const uLong srcLen = kWords ? 4 * Words().size() : Bytes().size();
  std::vector<unsigned char> s(compressBound(srcLen));
  // compress2 takes a level but no strategy, so the stream is driven by hand. Setting it up and
  // tearing it down belong to each timed call, as they do inside uncompress on the decode side.
  auto compress = [&]() {
    // The zeroed struct leaves zalloc, zfree and opaque null, which tells zlib to use its own
    // allocator; this must be in place before deflateInit2.
    z_stream z{};
    // 15 window bits mean a 32 KiB window and the zlib header and trailer, the format uncompress
    // expects. A raw or gzip setting here would break the decode runs.
    deflateInit2(&z, 6, Z_DEFLATED, 15, 8, strategy);
    z.next_in = const_cast<unsigned char*>(src);
    z.avail_in = static_cast<uInt>(srcLen);
    z.next_out = s.data();
    z.avail_out = static_cast<uInt>(s.size());
    // All input is present and the output buffer has the size compressBound gave, so one call with
    // Z_FINISH writes the complete stream, without a loop.
    deflate(&z, Z_FINISH);
    const uLong out = z.total_out;
    deflateEnd(&z);
    return out;
  };
  const uLong len = compress();
  std::vector<unsigned char> back(srcLen);
  for (auto _ : state) {
    if (kDecode) {
      // uncompress reads outLen as the room available and overwrites it with the size written, so
      // it is set afresh in every iteration.
      uLongf outLen = srcLen;
      benchmark::DoNotOptimize(uncompress(back.data(), &outLen, s.data(), len));
    } else {
      benchmark::DoNotOptimize(compress());
    }
  }
  Report(state, srcLen, len);
}

#ifdef QOR_HAVE_ZSTD
// Follows the same plan as Zlib: compress once outside the timing for the stream and its size,
// then time one direction. The level is fixed at 3, so no Arg is needed.
template <bool kDecode, bool kWords>
void Zstd(benchmark::State& state) {
  // The two arrays have different element types, so both pointers are cast to a common type for
  // the conditional expression.
  const void* src = kWords ? static_cast<const void*>(Words().data()) : static_cast<const void*>(Bytes().data());
  const size_t srcLen = kWords ? 4 * Words().size() : Bytes().size();
  std::vector<unsigned char> s(ZSTD_compressBound(srcLen));
  const size_t len = ZSTD_compress(s.data(), s.size(), src, srcLen, 3);
  std::vector<unsigned char> back(srcLen);
  for (auto _ : state) {
    if (kDecode)
      benchmark::DoNotOptimize(ZSTD_decompress(back.data(), back.size(), s.data(), len));
    else
      benchmark::DoNotOptimize(ZSTD_compress(s.data(), s.size(), src, srcLen, 3));
  }
  Report(state, srcLen, len);
}
#endif

}  // namespace

// Fixes the element type and gives the registration macro a plain function name, which it can
// paste into identifiers; a name with template brackets could not be pasted.
void OursBytes(benchmark::State& state, bool decode, int64_t (*bound)(int64_t), EncodeFn<char> enc,
               DecodeFn<char> dec, bool rowRegion) {
  Ours<char>(state, decode, bound, enc, dec, rowRegion);
}
void OursWords(benchmark::State& state, bool decode, int64_t (*bound)(int64_t), EncodeFn<int> enc, DecodeFn<int> dec,
               bool rowRegion) {
  Ours<int>(state, decode, bound, enc, dec, rowRegion);
}

// Registers an encode and a decode run from one line. Both get the encoder and the bound, because
// the decode run must first make its stream. With kind bytes and name Huffman the runs are called
// bytes/encode/Huffman and bytes/decode/Huffman. The last statement has no semicolon: the line
// that uses the macro supplies it.
#define QOR_BENCH_OURS(fn, kind, name, bound, enc, dec, row)                 \
  BENCHMARK_CAPTURE(fn, kind##_encode_##name, false, bound, enc, dec, row) \
      ->Name(#kind "/encode/" #name)                                       \
      ->Unit(benchmark::kMillisecond);                                     \
  BENCHMARK_CAPTURE(fn, kind##_decode_##name, true, bound, enc, dec, row)  \
      ->Name(#kind "/decode/" #name)                                       \
      ->Unit(benchmark::kMillisecond)

QOR_BENCH_OURS(OursBytes, bytes, Huffman, qw::HuffmanEncodeBound_8, qw::HuffmanEncode_8, qw::HuffmanDecode_8, false);
QOR_BENCH_OURS(OursBytes, bytes, Range, qw::RangeEncodeBound_8, qw::RangeEncode_8, qw::RangeDecode_8, false);
// The final true selects the one-row form in Ours, which this decoder needs; the other coders pass
// false.
QOR_BENCH_OURS(OursBytes, bytes, RunLength, qw::RunLengthEncodeBound_8, qw::RunLengthEncode_8, qw::RunLengthDecode_8,
               true);
QOR_BENCH_OURS(OursWords, words, Huffman, qw::HuffmanEncodeBound_32, qw::HuffmanEncode_32, qw::HuffmanDecode_32,
               false);
QOR_BENCH_OURS(OursWords, words, Range, qw::RangeEncodeBound_32, qw::RangeEncode_32, qw::RangeDecode_32, false);
// The template flags are decode first, then words. The Arg is also appended to the reported name,
// so this run appears as bytes/encode/zlib6/0.
BENCHMARK(Zlib<false, false>)->Name("bytes/encode/zlib6")->Arg(Z_DEFAULT_STRATEGY)->Unit(benchmark::kMillisecond);
BENCHMARK(Zlib<true, false>)->Name("bytes/decode/zlib6")->Arg(Z_DEFAULT_STRATEGY)->Unit(benchmark::kMillisecond);
BENCHMARK(Zlib<false, false>)->Name("bytes/encode/zlibHuffmanOnly")->Arg(Z_HUFFMAN_ONLY)->Unit(benchmark::kMillisecond);
// Decoding needs no strategy; here the Arg merely decides which stream the untimed compression
// prepares.
BENCHMARK(Zlib<true, false>)->Name("bytes/decode/zlibHuffmanOnly")->Arg(Z_HUFFMAN_ONLY)->Unit(benchmark::kMillisecond);
BENCHMARK(Zlib<false, true>)->Name("words/encode/zlib6")->Arg(Z_DEFAULT_STRATEGY)->Unit(benchmark::kMillisecond);
BENCHMARK(Zlib<true, true>)->Name("words/decode/zlib6")->Arg(Z_DEFAULT_STRATEGY)->Unit(benchmark::kMillisecond);
#ifdef QOR_HAVE_ZSTD
BENCHMARK(Zstd<false, false>)->Name("bytes/encode/zstd3")->Unit(benchmark::kMillisecond);
BENCHMARK(Zstd<true, false>)->Name("bytes/decode/zstd3")->Unit(benchmark::kMillisecond);
BENCHMARK(Zstd<false, true>)->Name("words/encode/zstd3")->Unit(benchmark::kMillisecond);
BENCHMARK(Zstd<true, true>)->Name("words/decode/zstd3")->Unit(benchmark::kMillisecond);
#endif
