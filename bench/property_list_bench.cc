// SPDX-License-Identifier: Apache-2.0
// Property lists: what reading a .webloc costs next to libplist's own parse
// of the same bytes (our checks and the conversion to PropertyList are the
// difference), and a larger list in both forms.
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <string>

#include "quillora/platform/system/property_list.h"

namespace quillora {
namespace {

// Two benchmarks parse the same small constant, one through readPropertyList and one through
// plist_from_xml alone, so their times can be compared directly. The other two share largeList and
// take the format as their argument, 0 for XML and 1 for binary. Building the list, and encoding
// it for the read case, happens before the timed loop, so neither is counted.
constexpr std::string_view kWebloc =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n\t<key>URL</key>\n\t<string>https://example.org/a/page?q=1</string>\n"
    "</dict>\n</plist>\n";

void BM_ReadWebloc(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(readPropertyList(kWebloc));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kWebloc.size()));
}
BENCHMARK(BM_ReadWebloc);

void BM_LibplistParseWebloc(benchmark::State& state) {
  for (auto _ : state) {
    plist_t p = nullptr;
    plist_from_xml(kWebloc.data(), static_cast<std::uint32_t>(kWebloc.size()), &p);
    benchmark::DoNotOptimize(p);
    // The parsed tree belongs to the caller, so without this each iteration would leak one. The
    // time therefore includes teardown, as it does in BM_ReadWebloc, where the temporary result
    // dies within the iteration.
    plist_free(p);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kWebloc.size()));
}
BENCHMARK(BM_LibplistParseWebloc);

// 10,000 entries of mixed types.
PropertyList largeList() {
  PropertyList root = PropertyList::dictionary();
  for (int i = 0; i < 10000; ++i) {
    PropertyList entry = PropertyList::dictionary();
    // The last letter cycles through a to z: i = 27 gives "name b".
    entry.setObjectForKey(PropertyList::text(u"name " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26))),
                          u"name");
    entry.setObjectForKey(PropertyList::integer(i), u"index");
    // Unless i is a multiple of 7, the quotient has no exact binary form, so these are not short
    // round numbers.
    entry.setObjectForKey(PropertyList::real(i / 7.0), u"ratio");
    entry.setObjectForKey(PropertyList::date(Date{i * 86400.0}), u"when");
    const std::string key = "entry" + std::to_string(i);
    // The index keeps keys distinct, so no entry replaces an earlier one. Copying char by char
    // into UTF-16 is correct only because the key is pure ASCII.
    root.setObjectForKey(entry, std::u16string(key.begin(), key.end()));
  }
  return root;
}

void BM_ReadLargeList(benchmark::State& state) {
  const auto format = state.range(0) ? PropertyListFormat::binary : PropertyListFormat::xml;
  const Data bytes = *dataWithPropertyList(largeList(), format);
  for (auto _ : state) benchmark::DoNotOptimize(readPropertyList(bytes));
  // Counts encoded bytes, which depend on the format, so compare XML with binary by time per
  // iteration, not by bytes per second.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.SetLabel(state.range(0) ? "binary" : "xml");
}
BENCHMARK(BM_ReadLargeList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteLargeList(benchmark::State& state) {
  const auto format = state.range(0) ? PropertyListFormat::binary : PropertyListFormat::xml;
  const PropertyList list = largeList();
  for (auto _ : state) benchmark::DoNotOptimize(writePropertyList(list, format));
  state.SetLabel(state.range(0) ? "binary" : "xml");
}
BENCHMARK(BM_WriteLargeList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
