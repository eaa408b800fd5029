// SPDX-License-Identifier: Apache-2.0
// A labelled corpus of encoded prose for the encoding detection: the UTF-8
// samples of tests/fixtures/encodings (a few sentences a language, one a
// line) converted with iconv(3) into every encoding that writes the
// language, at sizes from 60 bytes to 100 KB. Made when asked, so nothing
// encoded is committed, and the label is the text itself: a detection is
// right when it gives that text, whatever it calls the encoding.
//
//   for (const CorpusCase& c : buildEncodingCorpus(QUILLORA_TEST_FIXTURES "/encodings"))
//     check(c.bytes, c.text);
#pragma once

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "quillora/platform/text/utf.h"

namespace quillora::testing {

struct CorpusEncoding {
  const char* iconvName;
  const char* family;
};

// Unicode forms are made for every language; these for the languages that use them.
inline constexpr CorpusEncoding kUnicodeForms[] = {
    {"UTF-8", "Unicode"},    {"UTF-16", "Unicode"},   {"UTF-16LE", "Unicode"},
    {"UTF-16BE", "Unicode"}, {"UTF-32LE", "Unicode"}, {"UTF-32BE", "Unicode"},
};

struct CorpusLanguage {
  const char* sample;  // file name in the samples folder
  std::vector<CorpusEncoding> encodings;
};

inline const std::vector<CorpusLanguage>& corpusLanguages() {
  static const std::vector<CorpusEncoding> western = {
      {"WINDOWS-1252", "Western"}, {"ISO-8859-1", "Western"}, {"ISO-8859-15", "Western"}, {"MACINTOSH", "Western"}};
  static const std::vector<CorpusEncoding> central = {{"WINDOWS-1250", "Central European"},
                                                      {"ISO-8859-2", "Central European"},
                                                      {"MAC-CENTRALEUROPE", "Central European"},
                                                      {"ISO-8859-13", "Central European"}};
  static const std::vector<CorpusEncoding> cyrillic = {
      {"WINDOWS-1251", "Cyrillic"}, {"KOI8-R", "Cyrillic"}, {"ISO-8859-5", "Cyrillic"},
      {"IBM866", "Cyrillic"},       {"IBM855", "Cyrillic"}, {"MAC-CYRILLIC", "Cyrillic"},
      {"KOI8-U", "Cyrillic"}};
  static const std::vector<CorpusLanguage> languages = {
      {"de.txt", western},
      {"fr.txt", western},
      {"es.txt", western},
      {"pl.txt", central},
      {"cs.txt", central},
      {"hu.txt", central},
      {"ru.txt", cyrillic},
      {"uk.txt", cyrillic},
      {"bg.txt", cyrillic},
      {"el.txt", {{"WINDOWS-1253", "Greek"}, {"ISO-8859-7", "Greek"}}},
      {"tr.txt", {{"WINDOWS-1254", "Turkish"}, {"ISO-8859-9", "Turkish"}}},
      {"he.txt", {{"WINDOWS-1255", "Hebrew"}, {"ISO-8859-8", "Hebrew"}}},
      {"ar.txt", {{"WINDOWS-1256", "Arabic"}, {"ISO-8859-6", "Arabic"}}},
      {"th.txt", {{"TIS-620", "Thai"}}},
      {"ja.txt", {{"SHIFT_JIS", "Japanese"}, {"EUC-JP", "Japanese"}, {"ISO-2022-JP", "Japanese"}}},
      {"zh-hans.txt", {{"GB18030", "Chinese"}, {"GBK", "Chinese"}, {"ISO-2022-CN", "Chinese"}}},
      {"zh-hant.txt", {{"BIG5", "Chinese"}, {"EUC-TW", "Chinese"}}},
      {"ko.txt", {{"EUC-KR", "Korean"}, {"CP949", "Korean"}, {"ISO-2022-KR", "Korean"}}},
  };
  return languages;
}

inline constexpr std::size_t kCorpusSizes[] = {60, 100, 200, 500, 1000, 4000, 16000, 100000};

struct CorpusCase {
  std::string language;  // the sample's file name
  std::string encoding;  // iconv's name
  std::string family;
  std::string bytes;     // at most `size` bytes
  std::size_t size;      // the size asked for
  std::u16string text;   // what the bytes say
};

// `utf8` in `to`, or none when iconv cannot write some character of it.
inline std::optional<std::string> iconvConvert(std::string_view utf8, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1) &&
            iconv(cd, nullptr, nullptr, &o, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

inline std::vector<std::string> corpusSentences(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Prose of about `size` bytes in `encoding` from `sentences` (those it can
// write): rounds over the sentences, each round starting elsewhere and
// running the other way every second time, with spaces, line ends and
// blank lines between them; cut after the last character that keeps it
// within `size` bytes, at a word's end where one is near.
inline std::optional<CorpusCase> corpusCase(const std::vector<std::string>& sentences, const CorpusEncoding& encoding,
                                            std::size_t size) {
  std::vector<std::string> usable;
  for (const std::string& s : sentences)
    if (iconvConvert(s, encoding.iconvName)) usable.push_back(s);
  if (usable.size() < 2) return std::nullopt;
  static constexpr std::string_view kSeparators[] = {" ", "\n", " ", "\n\n"};
  std::string utf8;
  std::size_t encodedEstimate = 0;
  for (std::size_t round = 0, k = 0; encodedEstimate < size + 64; ++round) {
    for (std::size_t i = 0; i < usable.size() && encodedEstimate < size + 64; ++i, ++k) {
      const std::size_t at = round % 2 ? usable.size() - 1 - (i + round) % usable.size() : (i + round) % usable.size();
      const std::string piece = usable[at] + std::string(kSeparators[k % std::size(kSeparators)]);
      utf8 += piece;
      encodedEstimate += iconvConvert(piece, encoding.iconvName)->size();
    }
  }
  // Starts of the characters, then the longest prefix that fits.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < utf8.size(); ++i)
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(utf8.size());
  std::size_t good = 0, bad = starts.size();
  while (bad - good > 1) {
    const std::size_t mid = (good + bad) / 2;
    const std::optional<std::string> b = iconvConvert(std::string_view(utf8).substr(0, starts[mid]), encoding.iconvName);
    if (b && b->size() <= size) good = mid;
    else bad = mid;
  }
  std::size_t cut = starts[good];
  const std::size_t space = utf8.find_last_of(" \n", cut ? cut - 1 : 0);
  if (space != std::string::npos && cut - space <= 24 && space > 0) cut = space;
  const std::string prefix = utf8.substr(0, cut);
  CorpusCase c;
  c.encoding = encoding.iconvName;
  c.family = encoding.family;
  c.bytes = *iconvConvert(prefix, encoding.iconvName);
  c.size = size;
  c.text = utf16FromUtf8(prefix);
  return c;
}

inline std::vector<CorpusCase> buildEncodingCorpus(const std::filesystem::path& samples) {
  std::vector<CorpusCase> corpus;
  for (const CorpusLanguage& language : corpusLanguages()) {
    const std::vector<std::string> sentences = corpusSentences(samples / language.sample);
    std::vector<CorpusEncoding> encodings(std::begin(kUnicodeForms), std::end(kUnicodeForms));
    encodings.insert(encodings.end(), language.encodings.begin(), language.encodings.end());
    for (const CorpusEncoding& e : encodings) {
      for (std::size_t size : kCorpusSizes) {
        if (std::optional<CorpusCase> c = corpusCase(sentences, e, size)) {
          c->language = language.sample;
          corpus.push_back(std::move(*c));
        }
      }
    }
  }
  return corpus;
}

}  // namespace quillora::testing
