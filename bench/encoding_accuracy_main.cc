// SPDX-License-Identifier: Apache-2.0
// How often reading a file with encoding detection gives the file's text,
// per family of encodings, beside uchardet alone (its answer decoded
// strictly by ICU under the name it gives), over the labelled corpus of
// tests/support/encoding_corpus.h.
//
//   quillora_encoding_accuracy [SAMPLES-FOLDER] [--min-size N] [--list-wrong]
//
// "wrong" counts a text other than the file's answered as success; "none"
// an answer of none (or, for uchardet, a name that does not decode).
#include <unicode/ucnv.h>
#include <uchardet.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "quillora/platform/system/file_contents.h"
#include "quillora/strings/text_files.h"
#include "tests/support/encoding_corpus.h"

namespace {

using quillora::testing::CorpusCase;

// Runs every corpus case through two decoders, the library's own file reading and uchardet with
// ICU, and prints how often each gives the expected text. main writes each case to one scratch
// file, gets an Outcome from ours and from uchardetAlone, and adds both to the pair of tallies
// kept for the case's family. The table is printed once the corpus is done, and the totals are
// summed while its rows are printed. Both decoders are compared with the same expected text, so
// their columns can be read side by side.
struct Tally {
  int cases = 0, right = 0, wrong = 0;
};

enum class Outcome { Right, Wrong, None };

// Gives no text when ICU does not know the name or when any byte sequence is malformed, so a wrong
// guess at the encoding is not hidden by replacement characters.
std::optional<std::u16string> icuDecodeStrictly(const std::string& bytes, const char* name) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> cnv(ucnv_open(name, &err), ucnv_close);
  if (U_FAILURE(err)) return std::nullopt;
  // ICU's default callback substitutes U+FFFD for bad input and carries on; the stop callback
  // turns it into an error.
  ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  // Room for two units per byte and some slack: 10 bytes get 36 units. A result that did not fit
  // would come back as an error and count as no text.
  std::u16string out(bytes.size() * 2 + 16, u'\0');
  err = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(cnv.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &err);
  if (U_FAILURE(err)) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

Outcome uchardetAlone(const CorpusCase& c, std::string& named) {
  uchardet_t ud = uchardet_new();
  uchardet_handle_data(ud, c.bytes.data(), c.bytes.size());
  uchardet_data_end(ud);
  // The name belongs to the detector, so it is copied into the string before uchardet_delete frees
  // it.
  named = uchardet_get_charset(ud);
  uchardet_delete(ud);
  if (named.empty()) return Outcome::None;
  const std::optional<std::u16string> text = icuDecodeStrictly(c.bytes, named == "ASCII" ? "US-ASCII" : named.c_str());
  if (!text) return Outcome::None;
  return *text == c.text ? Outcome::Right : Outcome::Wrong;
}

// A failed write counts as None, just as an undetected encoding does, so an unwritable folder
// shows up as missing answers rather than wrong ones.
Outcome ours(const CorpusCase& c, const std::filesystem::path& file, quillora::StringEncoding& used) {
  if (!quillora::replaceFileAtomically(file, c.bytes)) return Outcome::None;
  const std::optional<std::u16string> text = quillora::stringWithContentsOfFile(file, 0, &used);
  if (!text) return Outcome::None;
  return *text == c.text ? Outcome::Right : Outcome::Wrong;
}

// None adds to cases alone, so the unanswered files are cases - right - wrong: 60 cases with 45
// right and 5 wrong leave 10.
void count(Tally& t, Outcome o) {
  ++t.cases;
  t.right += o == Outcome::Right;
  t.wrong += o == Outcome::Wrong;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path samples = QUILLORA_ENCODING_SAMPLES;
  std::size_t minSize = 0;
  bool listWrong = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--min-size") == 0 && i + 1 < argc) minSize = std::stoul(argv[++i]);
    else if (std::strcmp(argv[i], "--list-wrong") == 0) listWrong = true;
    else samples = argv[i];
  }
  char folder[] = "/tmp/quillora-accuracy-XXXXXX";
  // mkdtemp replaces the X's in place, so the name must be a writable array and the path is built
  // only after the call.
  if (!mkdtemp(folder)) return 1;
  const std::filesystem::path file = std::filesystem::path(folder) / "case.txt";

  std::map<std::string, std::pair<Tally, Tally>> families;  // ours, uchardet
  for (const CorpusCase& c : quillora::testing::buildEncodingCorpus(samples)) {
    if (c.size < minSize) continue;
    quillora::StringEncoding used = 0;
    std::string named;
    const Outcome o = ours(c, file, used);
    const Outcome u = uchardetAlone(c, named);
    // The first case of a family creates its two zeroed tallies; the references then update the
    // map itself.
    auto& [mine, theirs] = families[c.family];
    count(mine, o);
    count(theirs, u);
    if (listWrong && (o != Outcome::Right || u != Outcome::Right)) {
      const quillora::EncodingInfo* info = quillora::encodingInfo(used);
      std::printf("%-12s %-13s %6zu  ours %-5s %-14s  uchardet %-5s %s\n", c.language.c_str(), c.encoding.c_str(),
                  c.size, o == Outcome::Right ? "right" : o == Outcome::Wrong ? "WRONG" : "none",
                  info ? info->icuName : "-", u == Outcome::Right ? "right" : u == Outcome::Wrong ? "WRONG" : "none",
                  named.c_str());
    }
  }
  std::filesystem::remove_all(folder);

  std::printf("%-18s %6s  %-22s %-22s\n", "family", "cases", "ours right (wrong)", "uchardet right (wrong)");
  Tally allMine, allTheirs;
  auto row = [](const char* name, const Tally& m, const Tally& t) {
    std::printf("%-18s %6d  %5.1f%% %5d (%4d)    %5.1f%% %5d (%4d)\n", name, m.cases, 100.0 * m.right / m.cases,
                m.right, m.wrong, 100.0 * t.right / t.cases, t.right, t.wrong);
  };
  for (const auto& [family, tallies] : families) {
    row(family.c_str(), tallies.first, tallies.second);
    // The pairs hold pointers, so copying them in the loop still adds to the totals outside it.
    for (auto [all, one] : {std::pair{&allMine, &tallies.first}, std::pair{&allTheirs, &tallies.second}}) {
      all->cases += one->cases;
      all->right += one->right;
      all->wrong += one->wrong;
    }
  }
  row("all", allMine, allTheirs);
  return 0;
}
