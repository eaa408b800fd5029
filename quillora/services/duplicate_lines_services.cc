// SPDX-License-Identifier: Apache-2.0
// Removing the lines that repeat an earlier one, exactly or ignoring case.
#include "quillora/services/duplicate_lines_services.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "quillora/platform/base/memory.h"
#include "quillora/services/edit_in_place.h"
#include "quillora/services/quillora.h"
#include "quillora/strings/insensitive_comparison.h"
#include "quillora/text/line_model.h"

namespace quillora {

namespace {

std::size_t hashOf(std::u16string_view s) { return std::hash<std::u16string_view>{}(s); }

// Hashes a line by its full case folding, so that the lines
// isEqualToStringNoCase finds equal hash alike; the comparison itself
// decides. The folding goes into one buffer reused for every line.
class FoldedHash {
 public:
  std::size_t operator()(std::u16string_view line) {
    bool ascii = true;
    for (char16_t c : line) ascii &= c < 0x80;
    if (ascii) {
      folded_.resize(line.size());
      for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t c = line[i];
        folded_[i] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
      }
      return hashOf(folded_);
    }
    // A code point folds to at most three units.
    constexpr std::size_t kLongest = std::numeric_limits<int32_t>::max() / 3;
    if (line.size() > kLongest) return line.size();
    folded_.resize(line.size() * 3);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(folded_.data(), static_cast<int32_t>(folded_.size()), line.data(),
                                    static_cast<int32_t>(line.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) return line.size();
    return hashOf(std::u16string_view(folded_.data(), static_cast<std::size_t>(n)));
  }

 private:
  std::u16string folded_;
};

// A kept line: where its contents now stand, and their hash.
struct Slot {
  std::size_t hash = 0;
  std::size_t location = 0;
  std::size_t length = kNotFound;  // kNotFound: a free slot
  [[nodiscard]] bool free() const { return length == kNotFound; }
};

// Open addressing over the kept lines, at most half full. It grows with the
// lines kept, not with the lines read: text that repeats a few thousand
// lines keeps its table in the cache however long it is.
class KeptLines {
 public:
  KeptLines() : slots_(1024) {}

  // The slot of `hash` where `same` finds an equal line, or the free slot
  // where such a line goes.
  template <class Same>
  Slot& find(std::size_t hash, Same&& same) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.free() || (slot.hash == hash && same(slot))) return slot;
    }
  }

  // Fills the free slot `slot`; the slots found before are no longer valid.
  void keep(Slot& slot, std::size_t hash, std::size_t location, std::size_t length) {
    slot = {hash, location, length};
    if (++count_ * 2 > slots_.size()) grow();
  }

 private:
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    adviseHugePages(slots_.data(), slots_.size() * sizeof(Slot));
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.free()) continue;
      std::size_t i = slot.hash & mask;
      while (!slots_[i].free()) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

template <class Hash, class Same>
void removeDuplicates(std::u16string& text, Hash&& hash, Same&& same) {
  KeptLines kept;
  char16_t* data = text.data();
  const std::u16string_view all(data, text.size());
  std::size_t write = 0;
  // Kept lines move down over the removed ones; the text from `read` on is
  // not yet touched, and what lies below `write` stays where it is.
  for (std::size_t read = 0; read < all.size();) {
    const std::size_t end = lineEnd(all, read);
    const std::u16string_view line = all.substr(read, end - read);
    const std::u16string_view content = line.substr(0, line.size() - feedOfLine(line).size());
    const std::size_t h = hash(content);
    Slot& slot = kept.find(h, [&](const Slot& k) { return same(std::u16string_view(data + k.location, k.length), content); });
    if (slot.free()) {
      kept.keep(slot, h, write, content.size());
      if (write != read) std::char_traits<char16_t>::move(data + write, line.data(), line.size());
      write += line.size();
    }
    read = end;
  }
  text.resize(write);
}

}  // namespace

void removeDuplicateLines(std::u16string& text, LineSameness sameness) {
  if (sameness == LineSameness::Exact) {
    removeDuplicates(text, hashOf, [](std::u16string_view a, std::u16string_view b) { return a == b; });
  } else {
    removeDuplicates(text, FoldedHash(),
                     [](std::u16string_view a, std::u16string_view b) { return isEqualToStringNoCase(a, b); });
  }
}

std::u16string stringByRemovingDuplicateLines(std::u16string_view text, LineSameness sameness) {
  std::u16string out(text);
  removeDuplicateLines(out, sameness);
  return out;
}

void Quillora::removeDuplicateLinesService(Pasteboard& pboard, std::u16string_view, Error& error,
                                           LineSameness sameness) {
  editPlainText(*this, pboard, u"Error: Couldn't remove duplicate lines of string.", error,
                [sameness](std::u16string& t) { removeDuplicateLines(t, sameness); });
}

void Quillora::doRemoveDuplicateLinesService(Pasteboard& pboard, std::u16string_view userData, Error& error) {
  removeDuplicateLinesService(pboard, userData, error, LineSameness::Exact);
}

void Quillora::doRemoveDuplicateLinesIgnoringCaseService(Pasteboard& pboard, std::u16string_view userData,
                                                        Error& error) {
  removeDuplicateLinesService(pboard, userData, error, LineSameness::IgnoringCase);
}

}  // namespace quillora
