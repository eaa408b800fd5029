// SPDX-License-Identifier: Apache-2.0
// Tab conversion, collapsing and reformatting: the library on plain text,
// the handlers on a pasteboard, and the styled forms on texts with many runs.
//
//   quillora_bench --benchmark_filter='Tabs|Collapse|Reformat|Styled'
//
// The plain cases run on 10 Mi units of code-like or mail-like text and report
// bytes/s of UTF-16 input. The styled cases grow the text and the runs
// together (one run per 100 units, 100,000 runs at 10 Mi units) and fit the
// time to the size: "BigO" near N and a small "RMS" mean linear time.
// bench/compare_cleanup.sh times the whole process against the usual tools.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "quillora/platform/system/bundle.h"
#include "quillora/backends/local/local_desktop.h"
#include "quillora/services/quillora.h"
#include "quillora/text/attributed_editing.h"
#include "quillora/text/collapsing.h"
#include "quillora/text/line_model.h"
#include "quillora/text/reformatting.h"
#include "quillora/text/tabs.h"

namespace quillora {
namespace {

constexpr std::size_t kUnits = 10u << 20;

const char16_t* const kWords[] = {u"harbour", u"opens", u"at", u"six", u"and", u"the", u"first", u"ferry",
                                  u"leaves", u"a", u"little", u"later", u"than", u"usual", u"tide"};

std::u16string words(std::mt19937& rng, int n, std::u16string_view gap = u" ") {
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
  std::u16string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += gap;
    s += kWords[pick(rng)];
  }
  return s;
}

// Lines indented by 0 to 3 TABs, some with a TAB before a trailing comment.
const std::u16string& tabbedText() {
  static const std::u16string text = [] {
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> depth(0, 3), count(2, 8), coin(0, 9);
    std::u16string t;
    while (t.size() < kUnits) {
      t.append(static_cast<std::size_t>(depth(rng)), u'\t');
      t += words(rng, count(rng));
      if (coin(rng) < 3) t += u"\t// " + words(rng, 3);
      t += u'\n';
    }
    return t;
  }();
  return text;
}

const std::u16string& spacedText() {
  static const std::u16string text = [] {
    std::u16string t = tabbedText();
    decodeTabs(t, 4);
    return t;
  }();
  return text;
}

// Quoted mail: paragraphs of "> " lines, some double spaces, blank quote lines.
const std::u16string& mailText() {
  static const std::u16string text = [] {
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> lines(2, 6), count(6, 12), coin(0, 3);
    std::u16string t;
    while (t.size() < kUnits) {
      for (int n = lines(rng); n > 0; --n) t += u"> " + words(rng, count(rng), coin(rng) ? u" " : u"  ") + u"\n";
      t += u">\n";
    }
    return t;
  }();
  return text;
}

template <class Op>
void plainCase(benchmark::State& state, const std::u16string& input, Op op) {
  for (auto _ : state) {
    std::u16string t = input;
    op(t);
    benchmark::DoNotOptimize(t.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size() * sizeof(char16_t)));
}

// The copy every plain case makes of its input, for reading the others.
void BM_PlainCopyOnly(benchmark::State& s) {
  plainCase(s, mailText(), [](std::u16string& t) { benchmark::DoNotOptimize(t.data()); });
}
void BM_TabsDecodePlain(benchmark::State& s) {
  plainCase(s, tabbedText(), [](std::u16string& t) { decodeTabs(t, 4); });
}
void BM_TabsEncodePlain(benchmark::State& s) {
  plainCase(s, spacedText(), [](std::u16string& t) { encodeTabs(t, 4); });
}
void BM_CollapseSpacesPlain(benchmark::State& s) {
  plainCase(s, mailText(), [](std::u16string& t) { removeMultipleSpaces(t); });
}
void BM_ReformatPlain(benchmark::State& s) {
  plainCase(s, mailText(), [](std::u16string& t) {
    t = reformattedStringByRemovingCharactersOfString(t, u"<>");
  });
}
BENCHMARK(BM_PlainCopyOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabsDecodePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabsEncodePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollapseSpacesPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReformatPlain)->Unit(benchmark::kMillisecond);

// The handlers on an in-process pasteboard: reading, the line list, the work
// and writing, without the process and its input and output.
void handlerCase(benchmark::State& state, const char* handler, const std::u16string& input) {
  LocalDesktop::Options options;
  options.systemLog = false;
  LocalDesktop desktop(Bundle(Bundle::defaultRoot()), options);
  Quillora provider(desktop);
  for (auto _ : state) {
    state.PauseTiming();
    Pasteboard pb("bench");
    pb.declareTypes({std::string(NSStringPboardType)});
    pb.setString(input, NSStringPboardType);
    state.ResumeTiming();
    Quillora::Error error;
    provider.performService(handler, pb, u"", error);
    benchmark::DoNotOptimize(pb.changeCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size() * sizeof(char16_t)));
}

void BM_TabsDetabHandler(benchmark::State& s) { handlerCase(s, "doDetabService", tabbedText()); }
void BM_TabsEntabHandler(benchmark::State& s) { handlerCase(s, "doEntabService", spacedText()); }
void BM_CollapseSpacesHandler(benchmark::State& s) { handlerCase(s, "doRemoveMultipleSpacesService", mailText()); }
void BM_ReformatHandler(benchmark::State& s) { handlerCase(s, "doReformatService", mailText()); }
BENCHMARK(BM_TabsDetabHandler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabsEntabHandler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollapseSpacesHandler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReformatHandler)->Unit(benchmark::kMillisecond);

// Styled mail of `units` code units with one run per 100 units: fonts of two
// sizes, bold, colour, a link every tenth run, an attachment every
// twentieth and a TAB every seventh.
AttributedText styledMail(std::size_t units) {
  const std::u16string& chars = mailText();
  Attributes regular{{std::string(NSFontAttributeName), Font{u"Helvetica", 12}}};
  Attributes bold{{std::string(NSFontAttributeName), Font{u"Helvetica-Bold", 12, true}}};
  Attributes big{{std::string(NSFontAttributeName), Font{u"Helvetica", 18}}};
  Attributes link = regular;
  link.set(NSLinkAttributeName, Link{u"https://example.org/"});
  link.set(NSUnderlineStyleAttributeName, NSUnderlineStyleSingle);
  link.set(NSForegroundColorAttributeName, Color{0, 0, 1, 1});
  Attributes picture = regular;
  picture.set(NSAttachmentAttributeName, Attachment{"dot.png", std::make_shared<const std::string>("png")});
  const Attributes* kinds[] = {&regular, &bold, &regular, &big, &regular, &bold, &regular, &big, &regular, &link};
  AttributedText t;
  for (std::size_t at = 0, run = 0; at < units; at += 100, ++run) {
    if (run % 20 == 19) t.append(u"\uFFFC", picture);
    if (run % 7 == 3) t.append(u"\t", regular);
    t.append(std::u16string_view(chars).substr(at % (chars.size() - 100), 100), *kinds[run % 10]);
  }
  return t;
}

template <class Op>
void styledCase(benchmark::State& state, Op op) {
  const AttributedText input = styledMail(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    AttributedText t = input;
    state.ResumeTiming();
    op(t);
    benchmark::DoNotOptimize(t.length());
  }
  state.SetComplexityN(state.range(0));
  state.counters["runs"] = static_cast<double>(input.runCount());
}

void BM_StyledRemoveAttachments(benchmark::State& s) { styledCase(s, [](AttributedText& t) { removeAttachments(t); }); }
void BM_StyledRemoveLinks(benchmark::State& s) { styledCase(s, [](AttributedText& t) { removeLinks(t); }); }
void BM_StyledCollapseSpaces(benchmark::State& s) { styledCase(s, [](AttributedText& t) { removeMultipleSpaces(t); }); }
void BM_StyledCollapseFeeds(benchmark::State& s) { styledCase(s, [](AttributedText& t) { removeMultipleFeeds(t); }); }
void BM_StyledRemoveQuotes(benchmark::State& s) {
  styledCase(s, [](AttributedText& t) {
    removeCharacters(t, u'>');
    removeCharacters(t, u'<');
  });
}
// What the detab service does with styled text: its lines, converted and
// appended one by one.
void BM_StyledDetabLines(benchmark::State& s) {
  styledCase(s, [](AttributedText& t) {
    AttributedText out;
    for (AttributedText& line : lines(t)) {
      decodeTabs(line, 4);
      appendString(out, line);
    }
    t = std::move(out);
  });
}
void BM_StyledReformat(benchmark::State& s) {
  styledCase(s, [](AttributedText& t) { t = reformattedAttributedStringByRemovingCharactersOfString(t, u"<>"); });
}
void BM_StyledSetAttributeWhole(benchmark::State& s) {
  styledCase(s, [](AttributedText& t) {
    setAttribute(t, std::nullopt, NSFontAttributeName, {0, t.length()});
  });
}

#define STYLED_SIZES ->RangeMultiplier(2)->Range(kUnits / 8, kUnits)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_StyledRemoveAttachments) STYLED_SIZES;
BENCHMARK(BM_StyledRemoveLinks) STYLED_SIZES;
BENCHMARK(BM_StyledCollapseSpaces) STYLED_SIZES;
BENCHMARK(BM_StyledCollapseFeeds) STYLED_SIZES;
BENCHMARK(BM_StyledRemoveQuotes) STYLED_SIZES;
BENCHMARK(BM_StyledDetabLines) STYLED_SIZES;
BENCHMARK(BM_StyledReformat) STYLED_SIZES;
BENCHMARK(BM_StyledSetAttributeWhole) STYLED_SIZES;

}  // namespace
}  // namespace quillora
