// tCString beside std::string on the same inputs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "bench_util.h"
#include "common/common.h"
#include "tCString/tCString.h"

namespace {

constexpr int kAppends = 1000000;

// The bytes to append, built once outside the timed loops so that only the
// appends are measured.
const std::string& appendInput() {
  static const std::string s = [] {
    std::string t(kAppends, 'a');
    for (int i = 0; i < kAppends; ++i) t[i] = static_cast<char>('a' + i % 26);
    return t;
  }();
  return s;
}

// 10^3 to 10^6 single-character appends.  tCString resizes its block to
// the exact new size on every append (one realloc each, usually in place);
// its floor is the bare loop of those reallocs in the same C runtime; std::string
// grows geometrically and reallocates about twenty times for a million.
void BM_tCStringAppendChar(benchmark::State& state) {
  const std::string& in = appendInput();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    tCString s;
    for (int i = 0; i < n; ++i) s += in[i];
    benchmark::DoNotOptimize(static_cast<const char*>(s));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_tCStringAppendChar)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(kAppends)
    ->Unit(benchmark::kMicrosecond);

// The floor of exact-size growth: a realloc to the new size, the byte and
// the terminating zero, nothing else.
void BM_ExactReallocAppendChar(benchmark::State& state) {
  const std::string& in = appendInput();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    char* p = tavo_bench::appendByExactRealloc(n, [&](int i) { return in[i]; });
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
    std::free(p);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ExactReallocAppendChar)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(kAppends)
    ->Unit(benchmark::kMicrosecond);

void BM_StdStringPushBack(benchmark::State& state) {
  const std::string& in = appendInput();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(in[i]);
    benchmark::DoNotOptimize(s.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdStringPushBack)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(kAppends)
    ->Unit(benchmark::kMicrosecond);

// Character sorts of random text over a range of sizes: strsort counts
// bytes (linear); std::sort with the same signed order is the peer.
std::string randomText(std::size_t n) {
  std::string t(n, '\0');
  std::mt19937 rng(3);
  for (char& c : t) c = static_cast<char>(1 + rng() % 255);
  return t;
}

void BM_strsort(benchmark::State& state) {
  const std::string in = randomText(static_cast<std::size_t>(state.range(0)));
  std::string work;
  for (auto _ : state) {
    work = in;
    strsort(&work[0], 2);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_strsort)->Range(1 << 10, 1 << 24)->Unit(benchmark::kMicrosecond);

void BM_StdSortSignedBytes(benchmark::State& state) {
  const std::string in = randomText(static_cast<std::size_t>(state.range(0)));
  std::string work;
  for (auto _ : state) {
    work = in;
    std::sort(work.begin(), work.end(),
              [](char a, char b) { return static_cast<signed char>(a) > static_cast<signed char>(b); });
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdSortSignedBytes)->Range(1 << 10, 1 << 24)->Unit(benchmark::kMicrosecond);

// The worst case of a naive search: a text of 'a' and a pattern of 'a's
// ending in 'b', over a range of text sizes.  tCString::Find stays linear;
// the peer is std::search with the Boyer-Moore-Horspool searcher.
const std::string& repetitivePattern() {
  static const std::string p = std::string(20000, 'a') + "b";
  return p;
}

void BM_tCStringFindRepetitive(benchmark::State& state) {
  tCString s(std::string(static_cast<std::size_t>(state.range(0)), 'a').c_str());
  const std::string& pat = repetitivePattern();
  for (auto _ : state) benchmark::DoNotOptimize(s.Find(pat.c_str(), 0));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_tCStringFindRepetitive)->Range(1 << 16, 1 << 24)->Unit(benchmark::kMicrosecond);

void BM_StdSearchHorspoolRepetitive(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  const std::string& pat = repetitivePattern();
  const std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher(pat.begin(), pat.end());
  for (auto _ : state) benchmark::DoNotOptimize(std::search(text.begin(), text.end(), searcher));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdSearchHorspoolRepetitive)->Range(1 << 16, 1 << 24)->Unit(benchmark::kMicrosecond);

// ---- The C runtime's string calls ---------------------------------------------
// What the searches and sorts above spend in the C runtime rather than in
// their own loops, one pass each over the same sizes: Find measures the
// text with strlen and jumps with memchr; strsort measures with strlen and
// writes with memset; both benchmarks copy their input with memcpy.  The
// runtimes differ most here (glibc's vector code against msvcrt.dll's).

void BM_CrtStrlen(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(std::strlen(text.c_str()));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CrtStrlen)->Arg(1 << 24)->Unit(benchmark::kMicrosecond);

void BM_CrtMemchr(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(std::memchr(text.data(), 'b', text.size()));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CrtMemchr)->Arg(1 << 24)->Unit(benchmark::kMicrosecond);

void BM_CrtMemset(benchmark::State& state) {
  std::string work(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) {
    std::memset(&work[0], 'x', work.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CrtMemset)->Arg(1 << 24)->Unit(benchmark::kMicrosecond);

void BM_CrtMemcpy(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  std::string work(text.size(), 'b');
  for (auto _ : state) {
    std::memcpy(&work[0], text.data(), text.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CrtMemcpy)->Arg(1 << 24)->Unit(benchmark::kMicrosecond);

}  // namespace
