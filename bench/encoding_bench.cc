// SPDX-License-Identifier: Apache-2.0
// Windows-1252 and Mac OS Roman: the table conversions against ICU's
// converter on the same text, and the one-pass re-reading against the two
// steps it replaces.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <string>

#include "quillora/platform/text/encoding.h"

namespace quillora {
namespace {

// Measures single-byte encoding, decoding and re-reading on a text built once per benchmark,
// outside the timed loop. The benchmarks are meant to be read in pairs: the library's encoder
// against ICU's converter, and the two-step Mac to Windows conversion against reencode. The
// sample's characters all exist in Windows-1252, so one unit becomes one byte. They also lie in
// the Basic Multilingual Plane, so cutting the text to exactly n units cannot split a surrogate
// pair.
std::u16string latinText(std::size_t n) {
  std::u16string s;
  const std::u16string_view line = u"Caf\u00E9 \u00FCber Stra\u00DFe na\u00EFve fa\u00E7ade \u2013 \u201Cquoted\u201D 10 \u20AC\n";
  while (s.size() < n) s += line;
  s.resize(n);
  return s;
}

void BM_DataUsingEncoding(benchmark::State& state) {
  const std::u16string s = latinText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(dataUsingEncoding(s, NSWindowsCP1252StringEncoding, true));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_DataUsingEncoding)->Arg(1 << 20);

void BM_IcuFromUnicode(benchmark::State& state) {
  const std::u16string s = latinText(static_cast<std::size_t>(state.range(0)));
  UErrorCode err = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("windows-1252", &err);
  // Two bytes per unit is more than Windows-1252 needs, so the conversion does not stop for lack
  // of room.
  std::string out(s.size() * 2, '\0');
  for (auto _ : state) {
    // ICU functions return at once when handed a failure code, so a leftover error would make
    // later iterations time nothing.
    err = U_ZERO_ERROR;
    benchmark::DoNotOptimize(ucnv_fromUChars(cnv, out.data(), static_cast<int32_t>(out.size()), s.data(),
                                             static_cast<int32_t>(s.size()), &err));
  }
  ucnv_close(cnv);
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_IcuFromUnicode)->Arg(1 << 20);

void BM_InitWithData(benchmark::State& state) {
  const Data bytes = *dataUsingEncoding(latinText(static_cast<std::size_t>(state.range(0))),
                                        NSWindowsCP1252StringEncoding, true);
  for (auto _ : state) benchmark::DoNotOptimize(initWithData(bytes, NSMacOSRomanStringEncoding));
  // The input here is bytes, one per unit, so the size is not doubled as it is where UTF-16 is
  // read.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InitWithData)->Arg(1 << 20);

// Baseline for BM_ReencodeMac2Windows: the intermediate bytes are allocated and freed within each
// timed iteration.
void BM_TwoStepsMac2Windows(benchmark::State& state) {
  const std::u16string s = latinText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto bytes = dataUsingEncoding(s, NSWindowsCP1252StringEncoding, true);
    benchmark::DoNotOptimize(initWithData(*bytes, NSMacOSRomanStringEncoding));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_TwoStepsMac2Windows)->Arg(1 << 20);

void BM_ReencodeMac2Windows(benchmark::State& state) {
  const std::u16string src = latinText(static_cast<std::size_t>(state.range(0)));
  std::u16string s;
  for (auto _ : state) {
    // The assignment is timed too, but s keeps its capacity, so iterations after the first copy
    // without needing a new allocation.
    s = src;  // as the service: a copy it owns, converted in place
    benchmark::DoNotOptimize(reencode(s, NSWindowsCP1252StringEncoding, NSMacOSRomanStringEncoding));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_ReencodeMac2Windows)->Arg(1 << 20);

void BM_ReencodeWindows2Mac(benchmark::State& state) {
  const std::u16string src = latinText(static_cast<std::size_t>(state.range(0)));
  std::u16string s;
  for (auto _ : state) {
    s = src;
    benchmark::DoNotOptimize(reencode(s, NSMacOSRomanStringEncoding, NSWindowsCP1252StringEncoding));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_ReencodeWindows2Mac)->Arg(1 << 20);

}  // namespace
}  // namespace quillora
