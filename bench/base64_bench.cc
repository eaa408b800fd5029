// SPDX-License-Identifier: Apache-2.0
// Base64 in memory: our kernels (into a buffer, and through the functions of
// base64.h) against OpenSSL's EVP_EncodeBlock and EVP_DecodeBlock on the same
// bytes. Rates are of the bytes encoded or decoded (the binary side).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "quillora/files/base64.h"
#include "quillora/platform/base/detail/base64.h"

namespace quillora {
namespace {

using base64_internal::Kernel;

std::string randomBytes(std::size_t n) {
  std::mt19937 random(64);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

constexpr std::int64_t kSizes[] = {48, 1 << 10, 1 << 20};

void kernelArgs(benchmark::internal::Benchmark* b) {
  for (int k : {static_cast<int>(Kernel::Scalar), static_cast<int>(Kernel::Sse41), static_cast<int>(Kernel::Avx2)})
    for (std::int64_t n : kSizes) b->Args({k, n});
}

void BM_Base64EncodeKernel(benchmark::State& state) {
  const auto kernel = static_cast<Kernel>(state.range(0));
  if (!base64_internal::kernelSupported(kernel)) return state.SkipWithError("kernel not supported");
  const std::string in = randomBytes(static_cast<std::size_t>(state.range(1)));
  std::vector<char16_t> out((in.size() + 2) / 3 * 4);
  for (auto _ : state) {
    base64_internal::encodeWith(kernel, reinterpret_cast<const unsigned char*>(in.data()), in.size(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_Base64EncodeKernel)->Apply(kernelArgs);

void BM_Base64DecodeKernel(benchmark::State& state) {
  const auto kernel = static_cast<Kernel>(state.range(0));
  if (!base64_internal::kernelSupported(kernel)) return state.SkipWithError("kernel not supported");
  const std::string bytes = randomBytes(static_cast<std::size_t>(state.range(1)));
  const std::u16string text = *encodedBase64Data(bytes);
  std::vector<unsigned char> out(bytes.size() + 32);
  for (auto _ : state) {
    benchmark::DoNotOptimize(base64_internal::decodeDataWith(kernel, text.data(), text.size(), out.data()));
  }
  state.SetBytesProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_Base64DecodeKernel)->Apply(kernelArgs);

void sizeArgs(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : kSizes) b->Arg(n);
}

void BM_EncodedBase64Data(benchmark::State& state) {
  const std::string in = randomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(encodedBase64Data(in));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodedBase64Data)->Apply(sizeArgs);

void BM_DecodedBase64Data(benchmark::State& state) {
  const std::u16string text = *encodedBase64Data(randomBytes(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(decodedBase64Data(text));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodedBase64Data)->Apply(sizeArgs);

void BM_OpenSslEncodeBlock(benchmark::State& state) {
  const std::string in = randomBytes(static_cast<std::size_t>(state.range(0)));
  std::vector<unsigned char> out((in.size() + 2) / 3 * 4 + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()),
                                             static_cast<int>(in.size())));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenSslEncodeBlock)->Apply(sizeArgs);

void BM_OpenSslDecodeBlock(benchmark::State& state) {
  const std::string bytes = randomBytes(static_cast<std::size_t>(state.range(0)));
  std::vector<unsigned char> text((bytes.size() + 2) / 3 * 4 + 1);
  const int length = EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  std::vector<unsigned char> out(bytes.size() + 3);
  for (auto _ : state) benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), text.data(), length));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenSslDecodeBlock)->Apply(sizeArgs);

}  // namespace
}  // namespace quillora
