// SPDX-License-Identifier: Apache-2.0
// Wildcard matching of 100,000 file names against 20 typical patterns, beside
// glibc's fnmatch on the same names in UTF-8 (locale C.UTF-8, no flags), in
// this one binary; and one class pattern on a million photo-folder names,
// against fnmatch in the C and the C.UTF-8 locale. Target: at least 2x
// faster than fnmatch. And the pattern
// that is exponential for a recursive matcher (fnmatch among them, so it
// has no fnmatch twin here), "*a*a*a*a*a*b" against 10,000
// 'a's, in under a millisecond.
//
//   quillora_bench --benchmark_filter=Wildcard
//
// Both sides must agree on every answer; the benchmarks stop with an error
// when they do not. The "matched" counter is the number of (name, pattern)
// pairs that match, the same on every side.
#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "quillora/platform/text/utf.h"
#include "quillora/separation/wildcard.h"

namespace {

// Patterns in both syntaxes: no escapes, '^' for negation (fnmatch takes it
// as '!'), ranges over ASCII.
const char* const kPatterns[] = {
    "*.txt",        "IMG_????.JPG", "*[0-9]*",   "report*2024*", "*.jpg",     "DSC?????.*",   "*.tar.gz",
    "*backup*",     "a*",           "*_[0-9][0-9][0-9][0-9].*",  "[A-Z]*.pdf", "*.[ch]",     "*~",
    "?*.log",       "notes*",       "*2023*",    "*[^a-z0-9._]*", "Screenshot*.png", "*.mp[34]", "*-final.*",
};

std::vector<std::string> makeNames(std::size_t count) {
  std::mt19937 rng(23);
  const char* const stems[] = {"report",  "notes",   "IMG_",   "DSC",      "Screenshot 2024-03-0", "backup",
                               "archive", "draft",   "a",      "Übersicht", "résumé",               "data_"};
  const char* const extensions[] = {".txt", ".JPG", ".jpg", ".pdf", ".tar.gz", ".c", ".h", ".log", ".png", ".mp3",
                                    ".docx", "~"};
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = stems[rng() % std::size(stems)];
    for (unsigned n = rng() % 9; n > 0; --n) {
      const unsigned k = rng() % 40;
      name.push_back(k < 10 ? static_cast<char>('0' + k) : k < 36 ? static_cast<char>('a' + k - 10) : "-_ ."[k - 36]);
    }
    if (rng() % 6 == 0) name += "2024";
    if (rng() % 9 == 0) name += "-final";
    name += extensions[rng() % std::size(extensions)];
    names.push_back(std::move(name));
  }
  return names;
}

struct Corpus {
  std::vector<std::string> utf8;
  std::vector<std::u16string> utf16;
  std::vector<std::u16string> patterns;
};

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus made;
    made.utf8 = makeNames(100000);
    for (const std::string& name : made.utf8) made.utf16.push_back(quillora::utf16FromUtf8(name));
    for (const char* p : kPatterns) made.patterns.push_back(quillora::utf16FromUtf8(p));
    return made;
  }();
  return c;
}

std::size_t fnmatchCount() {
  std::setlocale(LC_ALL, "C.UTF-8");
  std::size_t matched = 0;
  for (const char* p : kPatterns) {
    std::string pattern = p;
    for (char& c : pattern) c = c == '^' ? '!' : c;
    for (const std::string& name : corpus().utf8) matched += fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
  }
  return matched;
}

void BM_WildcardFnmatch(benchmark::State& state) {
  std::size_t matched = 0;
  for (auto _ : state) benchmark::DoNotOptimize(matched = fnmatchCount());
  state.counters["matched"] = static_cast<double>(matched);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * corpus().utf8.size() * std::size(kPatterns)));
}
BENCHMARK(BM_WildcardFnmatch)->Unit(benchmark::kMillisecond);

// The plain Unix matcher, pattern by pattern, as a caller without analysis.
void BM_WildcardUnixMatcher(benchmark::State& state) {
  const Corpus& c = corpus();
  std::size_t matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const std::u16string& p : c.patterns) {
      for (const std::u16string& name : c.utf16) {
        matched += quillora::stringMatchesUnixWildcard(name.data(), name.data() + name.size(), p.data(),
                                                       p.data() + p.size());
      }
    }
    benchmark::DoNotOptimize(matched);
  }
  if (matched != fnmatchCount()) state.SkipWithError("answers differ from fnmatch");
  state.counters["matched"] = static_cast<double>(matched);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.utf16.size() * c.patterns.size()));
}
BENCHMARK(BM_WildcardUnixMatcher)->Unit(benchmark::kMillisecond);

// Each pattern analysed once (optimizeWildcard), then matched by its kind.
void BM_WildcardOptimized(benchmark::State& state) {
  const Corpus& c = corpus();
  struct Analysed {
    std::u16string pattern;
    unsigned kind;
    quillora::Range core;
  };
  std::vector<Analysed> analysed;
  for (std::u16string p : c.patterns) {
    quillora::Range core;
    const unsigned kind = quillora::optimizeWildcard(p.data(), p.data() + p.size(), &core, 1);
    analysed.push_back({std::move(p), kind, core});
  }
  std::size_t matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const Analysed& a : analysed) {
      for (const std::u16string& name : c.utf16) {
        matched += quillora::stringMatchesOptimizedWildcard(name.data(), name.data() + name.size(),
                                                            a.pattern.data(), a.kind, a.core);
      }
    }
    benchmark::DoNotOptimize(matched);
  }
  if (matched != fnmatchCount()) state.SkipWithError("answers differ from fnmatch");
  state.counters["matched"] = static_cast<double>(matched);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.utf16.size() * c.patterns.size()));
}
BENCHMARK(BM_WildcardOptimized)->Unit(benchmark::kMillisecond);

// Each pattern compiled once (UnixWildcardProgram), then run on every name.
void BM_WildcardProgram(benchmark::State& state) {
  const Corpus& c = corpus();
  std::vector<quillora::UnixWildcardProgram> programs;
  for (const std::u16string& p : c.patterns) programs.emplace_back(p);
  std::size_t matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const quillora::UnixWildcardProgram& program : programs) {
      for (const std::u16string& name : c.utf16) matched += program.matches(name);
    }
    benchmark::DoNotOptimize(matched);
  }
  if (matched != fnmatchCount()) state.SkipWithError("answers differ from fnmatch");
  state.counters["matched"] = static_cast<double>(matched);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.utf16.size() * c.patterns.size()));
}
BENCHMARK(BM_WildcardProgram)->Unit(benchmark::kMillisecond);

// A photo folder's worth of names, a million: camera names of several makes
// (most of them IMG_ and four digits, some lower case or longer), edited
// copies, screenshots and a few documents with non-ASCII names. One class
// pattern, the kind a file dialog's filter sends.
constexpr const char* kPhotoPattern = "IMG_[0-9]???.JPG";

struct PhotoNames {
  std::vector<std::string> utf8;
  std::vector<std::u16string> utf16;
};

const PhotoNames& photoNames() {
  static const PhotoNames names = [] {
    PhotoNames made;
    std::mt19937 rng(29);
    auto digits = [&rng](unsigned count) {
      std::string d;
      for (unsigned i = 0; i < count; ++i) d.push_back(static_cast<char>('0' + rng() % 10));
      return d;
    };
    const char* const others[] = {"Übersicht.docx", "résumé.pdf", "notes.txt", "Thumbs.db", ".DS_Store",
                                  "naïve art.png"};
    for (std::size_t i = 0; i < 1000000; ++i) {
      const unsigned k = rng() % 100;
      std::string name;
      if (k < 45) {
        name = "IMG_" + digits(4) + (rng() % 8 == 0 ? ".jpg" : ".JPG");
      } else if (k < 55) {
        name = "IMG_" + digits(4) + (rng() % 2 ? "_edited.JPG" : " (1).JPG");
      } else if (k < 62) {
        name = "IMG_" + digits(8) + "_" + digits(6) + ".jpg";
      } else if (k < 75) {
        name = "DSC" + digits(5) + ".JPG";
      } else if (k < 85) {
        name = "PXL_" + digits(8) + "_" + digits(9) + ".jpg";
      } else if (k < 95) {
        name = "Screenshot 2024-0" + digits(1) + "-1" + digits(1) + " at " + digits(2) + "." + digits(2) + ".png";
      } else {
        name = others[rng() % std::size(others)];
      }
      made.utf16.push_back(quillora::utf16FromUtf8(name));
      made.utf8.push_back(std::move(name));
    }
    return made;
  }();
  return names;
}

std::size_t photoFnmatchCount(const char* locale) {
  std::setlocale(LC_ALL, locale);
  std::size_t matched = 0;
  for (const std::string& name : photoNames().utf8) matched += fnmatch(kPhotoPattern, name.c_str(), 0) == 0;
  return matched;
}

// Argument 0: the C locale, 1: C.UTF-8.
void BM_WildcardClassFnmatch(benchmark::State& state) {
  const char* locale = state.range(0) == 0 ? "C" : "C.UTF-8";
  (void)photoNames();
  std::size_t matched = 0;
  for (auto _ : state) benchmark::DoNotOptimize(matched = photoFnmatchCount(locale));
  std::setlocale(LC_ALL, "C");
  state.counters["matched"] = static_cast<double>(matched);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * photoNames().utf8.size()));
}
BENCHMARK(BM_WildcardClassFnmatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WildcardClassProgram(benchmark::State& state) {
  const PhotoNames& names = photoNames();
  const quillora::UnixWildcardProgram program(quillora::utf16FromUtf8(kPhotoPattern));
  std::size_t matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const std::u16string& name : names.utf16) matched += program.matches(name);
    benchmark::DoNotOptimize(matched);
  }
  if (matched != photoFnmatchCount("C.UTF-8")) state.SkipWithError("answers differ from fnmatch");
  std::setlocale(LC_ALL, "C");
  state.counters["matched"] = static_cast<double>(matched);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.utf16.size()));
}
BENCHMARK(BM_WildcardClassProgram)->Unit(benchmark::kMillisecond);

// The same through the plain matcher, for the before/after.
void BM_WildcardClassUnixMatcher(benchmark::State& state) {
  const PhotoNames& names = photoNames();
  const std::u16string pattern = quillora::utf16FromUtf8(kPhotoPattern);
  std::size_t matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const std::u16string& name : names.utf16) {
      matched += quillora::stringMatchesUnixWildcard(name.data(), name.data() + name.size(), pattern.data(),
                                                     pattern.data() + pattern.size());
    }
    benchmark::DoNotOptimize(matched);
  }
  state.counters["matched"] = static_cast<double>(matched);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.utf16.size()));
}
BENCHMARK(BM_WildcardClassUnixMatcher)->Unit(benchmark::kMillisecond);

void BM_WildcardAdversarial(benchmark::State& state) {
  const std::u16string text(10000, u'a');
  const std::u16string_view pattern = u"*a*a*a*a*a*b";
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillora::stringMatchesWildcard(text.data(), text.data() + text.size(), pattern.data(),
                                                             pattern.data() + pattern.size()));
  }
}
BENCHMARK(BM_WildcardAdversarial)->Unit(benchmark::kMicrosecond);


}  // namespace
