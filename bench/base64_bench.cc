// SPDX-License-Identifier: Apache-2.0
// Base64 in memory: our kernels, the buffer forms of
// quillora/platform/base/base64.h and the allocating forms of
// quillora/files/base64.h, against OpenSSL's EVP_EncodeBlock and
// EVP_DecodeBlock on the same bytes. Rates are of the bytes encoded or
// decoded (the binary side). The bytes are text as mail and documents carry
// it (mixed line lengths, TABs, blank lines, CR LF, a few non-ASCII words),
// generated once with a seed; the decoded side is that text's Base64 in one
// line, which is what EVP_DecodeBlock takes.
//
// Targets (the buffer forms, against OpenSSL on the same size): decode at
// least 2x as fast, encode in at most 0.35 of the time.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/files/base64.h"
#include "quillora/platform/base/base64.h"
#include "quillora/platform/base/detail/base64.h"

namespace quillora {
namespace {

using base64_internal::Kernel;

std::string realisticText(std::size_t n) {
  static constexpr std::string_view kWords[] = {
      "the", "report", "naïve", "Über", "meeting", "at", "ten", "café", "and", "notes", "for", "Tuesday",
      "budget", "review", "of", "a", "draft", "résumé", "with", "figures", "2024", "—", "please", "reply"};
  std::mt19937 random(28);
  std::string s;
  s.reserve(n + 128);
  while (s.size() < n) {
    if (random() % 12 == 0) {  // about 8% blank lines
      s += "\r\n";
      continue;
    }
    if (random() % 4 == 0) s += '\t';
    const unsigned words = 2 + random() % 14;
    for (unsigned w = 0; w < words; ++w) {
      if (w) s += random() % 9 == 0 ? '\t' : ' ';
      s += kWords[random() % std::size(kWords)];
    }
    s += random() % 3 == 0 ? "\n" : "\r\n";
  }
  s.resize(n);
  return s;
}

constexpr std::int64_t kSizes[] = {1 << 10, 1 << 16, 1 << 20};

void sizeArgs(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : kSizes) b->Arg(n);
}

// Registers the full cross of kernels and sizes. The order inside Args matters: the kernel cases
// read the kernel from range(0) and the size from range(1).
void kernelArgs(benchmark::internal::Benchmark* b) {
  for (int k : {static_cast<int>(Kernel::Scalar), static_cast<int>(Kernel::Sse41), static_cast<int>(Kernel::Avx2)})
    for (std::int64_t n : kSizes) b->Args({k, n});
}

// ---- the buffer forms and OpenSSL -------------------------------------------

void BM_Base64EncodeBuffer(benchmark::State& state) {
  const std::string in = realisticText(static_cast<std::size_t>(state.range(0)));
  std::vector<char> out(base64EncodedLength(in.size(), true));
  for (auto _ : state) {
    benchmark::DoNotOptimize(encodeBase64(in, std::span<char>(out)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64EncodeBuffer)->Apply(sizeArgs);

void BM_OpenSslEncodeBlock(benchmark::State& state) {
  const std::string in = realisticText(static_cast<std::size_t>(state.range(0)));
  std::vector<unsigned char> out(base64EncodedLength(in.size(), true) + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()),
                                             static_cast<int>(in.size())));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenSslEncodeBlock)->Apply(sizeArgs);

void BM_Base64DecodeBuffer(benchmark::State& state) {
  const std::string bytes = realisticText(static_cast<std::size_t>(state.range(0)));
  const std::string text = base64Encoded(bytes);
  std::vector<char> out(base64DecodedRoom(text.size()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(decodeBase64(text, std::span<char>(out)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64DecodeBuffer)->Apply(sizeArgs);

void BM_OpenSslDecodeBlock(benchmark::State& state) {
  const std::string bytes = realisticText(static_cast<std::size_t>(state.range(0)));
  const std::string text = base64Encoded(bytes);
  std::vector<unsigned char> out(base64DecodedRoom(text.size()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                             static_cast<int>(text.size())));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenSslDecodeBlock)->Apply(sizeArgs);

// Mail's Base64, wrapped at 76 with CR LF: the blocks hand over to the
// scalar code at each line end (EVP_DecodeBlock does not take it).
void BM_Base64DecodeBufferWrapped(benchmark::State& state) {
  const std::string flat = base64Encoded(realisticText(static_cast<std::size_t>(state.range(0))));
  std::string text;
  for (std::size_t i = 0; i < flat.size(); i += 76) text.append(flat, i, 76).append("\r\n");
  std::vector<char> out(base64DecodedRoom(text.size()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(decodeBase64(text, std::span<char>(out)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64DecodeBufferWrapped)->Apply(sizeArgs);

// ---- the allocating forms of the text layer ----------------------------------

void BM_EncodedBase64Data(benchmark::State& state) {
  const std::string in = realisticText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(encodedBase64Data(in));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodedBase64Data)->Apply(sizeArgs);

void BM_DecodedBase64Data(benchmark::State& state) {
  const std::u16string text = *encodedBase64Data(realisticText(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(decodedBase64Data(text));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodedBase64Data)->Apply(sizeArgs);

// ---- each kernel alone (UTF-16 units, as the text layer uses them) -----------

void BM_Base64EncodeKernel(benchmark::State& state) {
  const auto kernel = static_cast<Kernel>(state.range(0));
  if (!base64_internal::kernelSupported(kernel)) return state.SkipWithError("kernel not supported");
  const std::string in = realisticText(static_cast<std::size_t>(state.range(1)));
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
  const std::string bytes = realisticText(static_cast<std::size_t>(state.range(1)));
  const std::u16string text = *encodedBase64Data(bytes);
  std::vector<unsigned char> out(bytes.size() + 32);
  for (auto _ : state) {
    benchmark::DoNotOptimize(base64_internal::decodeDataWith(kernel, text.data(), text.size(), out.data()));
  }
  state.SetBytesProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_Base64DecodeKernel)->Apply(kernelArgs);

}  // namespace
}  // namespace quillora
