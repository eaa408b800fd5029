// Removing the lines that repeat an earlier one, exactly or ignoring case.
#include "services/duplicate_lines_services.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "host/platform/base/memory.h"
#include "services/edit_in_place.h"
#include "services/quillora.h"
#include "strings/insensitive_comparison.h"
#include "text/line_model.h"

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

struct Slot {
  std::size_t hash = 0;
  std::size_t kept = 0;  // 1 + the index of the kept line; 0 for a free slot
};

template <class Hash, class Same>
void removeDuplicates(std::u16string& text, Hash&& hash, Same&& same) {
  const std::size_t count = numberOfLines(text);
  if (count < 2) return;
  // At most half full, so that a probe ends after a few slots.
  std::vector<Slot> slots(std::bit_ceil(2 * count));
  adviseHugePages(slots.data(), slots.size() * sizeof(Slot));
  const std::size_t mask = slots.size() - 1;
  std::vector<Range> kept;  // the contents of the kept lines, where they now stand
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
    std::size_t i = h & mask;
    bool repeated = false;
    for (; slots[i].kept != 0; i = (i + 1) & mask) {
      const Range k = kept[slots[i].kept - 1];
      if (slots[i].hash == h && same(std::u16string_view(data + k.location, k.length), content)) {
        repeated = true;
        break;
      }
    }
    if (!repeated) {
      kept.push_back({write, content.size()});
      slots[i] = {h, kept.size()};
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
