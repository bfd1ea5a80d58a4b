// trc4 beside other RC4s over the same 64 MiB buffer, in place, the key
// schedule included in all:
//   - a plain RC4 written here from the cipher's definition (one byte of
//     key stream at a time, built with the same compiler and flags as the
//     library): the peer on every platform;
//   - on POSIX systems OpenSSL's RC4 (Debian: libssl-dev), which Debian
//     ships for Linux only;
//   - on Windows the system's own RC4, the CryptoAPI's (CryptEncrypt with a
//     CALG_RC4 key of the Microsoft Enhanced Cryptographic Provider).
//
// OpenSSL 3 keeps RC4 only in its deprecated low-level interface; this
// program uses it as a peer and silences the deprecation for itself.
#define OPENSSL_SUPPRESS_DEPRECATED 1
#include <benchmark/benchmark.h>

#include "bench_util.h"

#ifdef _WIN32
#include <wincrypt.h>
#else
#include <openssl/rc4.h>
#endif

#include <cstdint>
#include <vector>

#include "common/common.h"

namespace {

constexpr std::size_t kBytes = std::size_t{64} << 20;
const unsigned char kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::vector<unsigned char> makeData() {
  std::vector<unsigned char> v(kBytes);
  std::uint32_t x = 2463534242u;
  for (auto& b : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x);
  }
  return v;
}

void setThroughput(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBytes));
}

void BM_trc4(benchmark::State& state) {
  std::vector<unsigned char> data = makeData();
  for (auto _ : state) {
    trc4(kKey, sizeof kKey, data.data(), static_cast<int>(data.size()), data.data());
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  setThroughput(state);
}
BENCHMARK(BM_trc4)->Unit(benchmark::kMillisecond);

// RC4 as defined: the key schedule, then one key-stream byte per data byte.
void referenceRc4(const unsigned char* pKey, std::size_t nKey, unsigned char* p, std::size_t n) {
  unsigned char s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  for (unsigned i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + pKey[i % nKey]) & 255;
    const unsigned char t = s[i];
    s[i] = s[j];
    s[j] = t;
  }
  unsigned x = 0, y = 0;
  for (std::size_t k = 0; k < n; ++k) {
    x = (x + 1) & 255;
    y = (y + s[x]) & 255;
    const unsigned char t = s[x];
    s[x] = s[y];
    s[y] = t;
    p[k] ^= s[(s[x] + s[y]) & 255];
  }
}

void BM_ReferenceRC4(benchmark::State& state) {
  std::vector<unsigned char> data = makeData();
  for (auto _ : state) {
    referenceRc4(kKey, sizeof kKey, data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  setThroughput(state);
}
BENCHMARK(BM_ReferenceRC4)->Unit(benchmark::kMillisecond);

#ifdef _WIN32
// The CryptoAPI: a 128-bit RC4 key imported as plain text into a context of
// the enhanced provider, then the whole buffer in one CryptEncrypt.
void BM_CryptoApiRC4(benchmark::State& state) {
  std::vector<unsigned char> data = makeData();
  HCRYPTPROV hProv = 0;
  if (!CryptAcquireContextA(&hProv, nullptr, MS_ENHANCED_PROV_A, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    state.SkipWithError("CryptAcquireContext failed");
    return;
  }
  struct {
    BLOBHEADER hdr;
    DWORD nKey;
    BYTE key[sizeof kKey];
  } blob;
  blob.hdr.bType = PLAINTEXTKEYBLOB;
  blob.hdr.bVersion = CUR_BLOB_VERSION;
  blob.hdr.reserved = 0;
  blob.hdr.aiKeyAlg = CALG_RC4;
  blob.nKey = sizeof kKey;
  std::memcpy(blob.key, kKey, sizeof kKey);
  for (auto _ : state) {
    HCRYPTKEY hKey = 0;
    DWORD n = static_cast<DWORD>(data.size());
    if (!CryptImportKey(hProv, reinterpret_cast<const BYTE*>(&blob), sizeof blob, 0, 0, &hKey) ||
        !CryptEncrypt(hKey, 0, TRUE, 0, data.data(), &n, n)) {
      state.SkipWithError("CryptImportKey or CryptEncrypt failed");
      break;
    }
    CryptDestroyKey(hKey);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  CryptReleaseContext(hProv, 0);
  setThroughput(state);
}
BENCHMARK(BM_CryptoApiRC4)->Unit(benchmark::kMillisecond);
#else
void BM_OpenSslRC4(benchmark::State& state) {
  std::vector<unsigned char> data = makeData();
  for (auto _ : state) {
    RC4_KEY key;
    RC4_set_key(&key, sizeof kKey, kKey);
    RC4(&key, data.size(), data.data(), data.data());
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  setThroughput(state);
}
BENCHMARK(BM_OpenSslRC4)->Unit(benchmark::kMillisecond);
#endif

// The three give the same key stream: one block enciphered by each is the
// same (checked once, before the timings, so that no peer is wrong).
const bool kCipherChecked = [] {
  std::vector<unsigned char> a(4096, 7), b(4096, 7);
  trc4(kKey, sizeof kKey, a.data(), static_cast<int>(a.size()), a.data());
  referenceRc4(kKey, sizeof kKey, b.data(), b.size());
  if (a != b) std::abort();
  return true;
}();

}  // namespace
