// tCString2 sorting, appending and search by halving beside the standard
// library doing the same work on std::vector<std::string>.
#include <benchmark/benchmark.h>

#include "bench_util.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tCString2/tCString2.h"

namespace {

// Random words of 5 to 20 bytes over mixed-case letters and digits.
std::vector<std::string> randomWords(size_t n, unsigned seed) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::mt19937 rng(seed);
  std::uniform_int_distribution<size_t> len(5, 20);
  // sizeof counts the closing null byte, so the last allowed index is sizeof - 2 (61, covering the
  // 62 characters); sizeof - 1 would sometimes pick the null byte and put it into a word.
  std::uniform_int_distribution<size_t> pick(0, sizeof(kChars) - 2);
  std::vector<std::string> r;
  r.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    std::string w;
    for (size_t k = len(rng); k > 0; --k) w += kChars[pick(rng)];
    r.push_back(std::move(w));
  }
  return r;
}

// Builds a null-terminated array of pointers into the buffers of words, so the pointers are valid
// only while words is alive and unchanged; const_cast is needed because c_str yields const char*.
tCString2 toList(const std::vector<std::string>& words) {
  std::vector<char*> v;
  v.reserve(words.size() + 1);
  for (const auto& w : words) v.push_back(const_cast<char*>(w.c_str()));
  v.push_back(nullptr);
  return tCString2(v.data());
}

// Three-way compare that lowers only ASCII A–Z (adding 32) and compares bytes as unsigned.
// Example: "abc" vs "ABD" gives 99 vs 100, so -1; "ab" vs "AbC" match for two bytes, then the
// shorter string sorts first, so -1.
int foldedCompare(const std::string& a, const std::string& b) {
  auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int c = fold(static_cast<unsigned char>(a[i]));
    int d = fold(static_cast<unsigned char>(b[i]));
    if (c != d) return c < d ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

constexpr size_t kSortCount = 100000;
constexpr size_t kAppendCount = 100000;
constexpr size_t kSearchCount = 1000000;
// Keys looked up per iteration; items processed are counted from this.
constexpr size_t kLookups = 4096;

// ---- Sorting 100,000 strings ------------------------------------------------------

void BM_tCString2Sort(benchmark::State& state) {
  // The words are generated once with seed 1, the same seed as the std::vector side, and each
  // iteration sorts a fresh copy made while timing is paused, so every sort starts from the same
  // unsorted order.
  const tCString2 base = toList(randomWords(kSortCount, 1));
  // The flag is 1 or 2 from the Arg list and is passed to Sort unchanged; the std::vector side
  // reads 1 as ascending and 2 as descending.
  const int nFlag = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    tCString2 l(base);
    state.ResumeTiming();
    l.Sort(nFlag);
    // Using the sorted array keeps the sort from being optimized away.
    benchmark::DoNotOptimize(static_cast<char**>(l));
    state.PauseTiming();  // the copy's release is not part of the sort
    l.Empty();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_tCString2Sort)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_StdStableSort(benchmark::State& state) {
  const std::vector<std::string> base = randomWords(kSortCount, 1);
  // Any argument other than 1 selects the descending comparator.
  const bool bAscending = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> v(base);
    state.ResumeTiming();
    if (bAscending)
      std::stable_sort(v.begin(), v.end());
    else
      std::stable_sort(v.begin(), v.end(), std::greater<std::string>());
    benchmark::DoNotOptimize(v.data());
    state.PauseTiming();
    v.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StdStableSort)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_tCString2SortNoCase(benchmark::State& state) {
  const tCString2 base = toList(randomWords(kSortCount, 1));
  const int nFlag = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    tCString2 l(base);
    state.ResumeTiming();
    // Takes the same flags and the same input as Sort above, so the two differ only in how they
    // compare.
    l.SortNoCase(nFlag);
    benchmark::DoNotOptimize(static_cast<char**>(l));
    state.PauseTiming();
    l.Empty();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_tCString2SortNoCase)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_StdStableSortNoCase(benchmark::State& state) {
  const std::vector<std::string> base = randomWords(kSortCount, 1);
  const bool bAscending = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> v(base);
    state.ResumeTiming();
    // The lambdas turn the three-way result into strict orders, with > 0 giving descending.
    // stable_sort keeps words that fold equal, such as "abc" and "ABC", in input order.
    if (bAscending)
      std::stable_sort(v.begin(), v.end(),
                       [](const std::string& a, const std::string& b) { return foldedCompare(a, b) < 0; });
    else
      std::stable_sort(v.begin(), v.end(),
                       [](const std::string& a, const std::string& b) { return foldedCompare(a, b) > 0; });
    benchmark::DoNotOptimize(v.data());
    state.PauseTiming();
    v.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StdStableSortNoCase)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The sorts' scratch block alone: 100,000 slots of a pointer and an 8-byte
// key, twice (the slots and the merge's second half).
BENCHMARK(tavo_bench::BM_CrtLargeBlock)
    ->Arg(static_cast<int>(kSortCount * 2 * 16))
    ->Unit(benchmark::kMillisecond);

// ---- 100,000 appends ------------------------------------------------------------------

void BM_tCString2Append(benchmark::State& state) {
  const std::vector<std::string> words = randomWords(kAppendCount, 2);
  for (auto _ : state) {
    // Each iteration starts from an empty list, so every append and the list's release at the end
    // of the scope are timed.
    tCString2 l;
    for (const auto& w : words) l += w.c_str();
    benchmark::DoNotOptimize(static_cast<char**>(l));
  }
  // Counts one item per appended word: iterations times 100,000.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAppendCount));
}
BENCHMARK(BM_tCString2Append)->Unit(benchmark::kMillisecond);

void BM_StdVectorPushBack(benchmark::State& state) {
  const std::vector<std::string> words = randomWords(kAppendCount, 2);
  for (auto _ : state) {
    std::vector<std::string> v;
    // Each push_back copies the string, matching the copy the C runtime floor below makes per
    // word.
    for (const auto& w : words) v.push_back(w);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAppendCount));
}
BENCHMARK(BM_StdVectorPushBack)->Unit(benchmark::kMillisecond);

// The floor of the appends in the same C runtime: per word an exact-size
// realloc of the slots (one more, and the null after it) and an exact-size
// copy of the word, all freed at the end - the library's own way of
// working without the library.
void BM_ExactSlotsAndCopies(benchmark::State& state) {
  const std::vector<std::string> words = randomWords(kAppendCount, 2);
  for (auto _ : state) {
    char** pp = nullptr;
    std::size_t n = 0;
    for (const auto& w : words) {
      // n + 2 slots holds the n words so far, the new one and the null after it. For the first
      // word, n = 0 gives 2 slots: pp[0] gets the copy and pp[1] the null.
      auto q = static_cast<char**>(std::realloc(pp, (n + 2) * sizeof(char*)));
      // Aborting on failure keeps pp valid, because a failed realloc leaves the old block in
      // place.
      if (q == nullptr) std::abort();
      pp = q;
      const std::size_t nLen = std::strlen(w.c_str());
      pp[n] = static_cast<char*>(std::malloc(nLen + 1));
      if (pp[n] == nullptr) std::abort();
      // Copies nLen + 1 bytes so the terminating null comes along.
      std::memcpy(pp[n], w.c_str(), nLen + 1);
      pp[++n] = nullptr;
    }
    benchmark::DoNotOptimize(pp);
    // Each word copy is freed before the slot array that holds its pointer.
    for (std::size_t i = 0; i < n; ++i) std::free(pp[i]);
    std::free(pp);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kAppendCount));
}
BENCHMARK(BM_ExactSlotsAndCopies)->Unit(benchmark::kMillisecond);

// The heap calls alone: as many blocks as the appends copy.
BENCHMARK(tavo_bench::BM_CrtMallocFree)->Arg(static_cast<int>(kAppendCount))->Unit(benchmark::kMillisecond);

// ---- Search by halving over 1,000,000 sorted strings -----------------------------------

struct SearchInput {
  std::vector<std::string> sorted;
  std::vector<std::string> keys;  // members, in random order
};

const SearchInput& searchInput() {
  // A function-local static, built on first use and shared by both search benchmarks, so the
  // million words are generated and sorted only once.
  static const SearchInput input = [] {
    SearchInput s;
    s.sorted = randomWords(kSearchCount, 3);
    // std::sort orders the words by std::string comparison, which is byte order.
    std::sort(s.sorted.begin(), s.sorted.end());
    std::mt19937 rng(4);
    // Keys are drawn from the sorted words themselves, so every lookup has a match; the same word
    // may be drawn more than once.
    std::uniform_int_distribution<size_t> pick(0, s.sorted.size() - 1);
    for (size_t i = 0; i < kLookups; ++i) s.keys.push_back(s.sorted[pick(rng)]);
    return s;
  }();
  return input;
}

void BM_tCString2ForkFind(benchmark::State& state) {
  const SearchInput& in = searchInput();
  // The list is built outside the timed loop; in.sorted is static, so the strings behind its
  // pointers outlive the list.
  tCString2 l = toList(in.sorted);
  for (auto _ : state) {
    for (const auto& k : in.keys) benchmark::DoNotOptimize(l.ForkFind(k.c_str(), 1));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.keys.size()));
}
BENCHMARK(BM_tCString2ForkFind);

void BM_StdLowerBound(benchmark::State& state) {
  const SearchInput& in = searchInput();
  const std::vector<std::string>& v = in.sorted;
  for (auto _ : state) {
    for (const auto& k : in.keys) {
      auto it = std::lower_bound(v.begin(), v.end(), k);
      // Turns the lower bound into an exact-match result: the index when the word is found, -1
      // otherwise.
      benchmark::DoNotOptimize(it != v.end() && *it == k ? it - v.begin() : -1);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.keys.size()));
}
BENCHMARK(BM_StdLowerBound);

}  // namespace
