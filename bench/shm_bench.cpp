// tCShm Create + Shmat + Drop of a 1 MiB block beside the same life cycle
// written directly with the system's calls: shm_open/ftruncate/mmap (and
// close, shm_unlink) on POSIX systems, CreateFileMapping/MapViewOfFile (and
// CloseHandle) on Windows (tavo_bench::rawSharedBlockMapped).  Each
// iteration makes a new block and gives up its name; the view is unmapped in
// both (tCShm never unmaps views).
#include <benchmark/benchmark.h>

#include "bench_util.h"

#include <string>

#include "tCShm/tCShm.h"

namespace {

constexpr int kSize = 1 << 20;

void BM_tCShmCreateShmatDrop(benchmark::State& state) {
  std::string name = "shm_bench_tcshm_" + std::to_string(tavo_bench::processId());
  for (auto _ : state) {
    tCShm shm;
    if (shm.Create(name.c_str(), 0, kSize) != 1) {
      state.SkipWithError("Create failed");
      break;
    }
    void* p = shm.Shmat(nullptr, 0);
    benchmark::DoNotOptimize(p);
    shm.Drop();
    tavo_bench::unmapView(p, kSize);
  }
}
BENCHMARK(BM_tCShmCreateShmatDrop);

void BM_SystemCallsCreateMapDrop(benchmark::State& state) {
  std::string name = "shm_bench_direct_" + std::to_string(tavo_bench::processId());
  for (auto _ : state) {
    void* p = tavo_bench::rawSharedBlockMapped(name, kSize);
    if (p == nullptr) {
      state.SkipWithError("the system's calls failed");
      break;
    }
    benchmark::DoNotOptimize(p);
    tavo_bench::unmapView(p, kSize);
  }
}
BENCHMARK(BM_SystemCallsCreateMapDrop);

}  // namespace
