// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/format.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora {
namespace {

std::string show(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// got is computed while the array is being built, so all calls of a table have run before the
// first comparison, and a crash in one of them is not labelled with its name.
struct Case {
  const char* name;
  std::u16string got;
  std::u16string want;
};

// A pointer range lets tables of any length share this loop. EXPECT does not stop it, so a failing
// row leaves the others to be checked.
void check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    EXPECT_EQ(show(c->got), show(c->want));
  }
}

TEST(FormatString, Integers) {
  // Integer arguments keep their full 64-bit value and length modifiers do not narrow them: %hd
  // prints 70000, where a 16-bit short would wrap to 4464. %u shows -1 as 2^64 - 1. A sign counts
  // towards the width, so %05d turns -42 into -0042.
  const Case cases[] = {
      {"decimal", formatString(u"%d lines", {42}), u"42 lines"},
      {"negative", formatString(u"%i", {-7}), u"-7"},
      {"64-bit", formatString(u"%d", {INT64_MIN}), u"-9223372036854775808"},
      {"unsigned of negative", formatString(u"%u", {-1}), u"18446744073709551615"},
      {"hex", formatString(u"%x %X %#x", {255, 255, 255}), u"ff FF 0xff"},
      {"octal", formatString(u"%o", {8}), u"10"},
      {"width", formatString(u"[%5d]", {42}), u"[   42]"},
      {"left", formatString(u"[%-5d]", {42}), u"[42   ]"},
      {"zero pad", formatString(u"%05d", {-42}), u"-0042"},
      {"plus and space", formatString(u"%+d % d", {3, 3}), u"+3  3"},
      {"precision", formatString(u"%.3d", {7}), u"007"},
      {"length modifiers say nothing", formatString(u"%ld %lld %zu %hd %hhd", {1, 2, 3, 70000, 300}),
       u"1 2 3 70000 300"},
      {"char16_t is an integer", formatString(u"%d", {u'A'}), u"65"},
  };
  check(std::begin(cases), std::end(cases));
}

TEST(FormatString, FloatingPoint) {
  // Width covers the whole field: 3.14 takes four places, so %8.2f puts four spaces before it.
  const Case cases[] = {
      {"fixed", formatString(u"%.1f%%", {99.5}), u"99.5%"},
      {"default precision", formatString(u"%f", {0.5}), u"0.500000"},
      {"seconds as the stopwatch logs them", formatString(u"%@: %fs", {u"sort", 1.25}), u"sort: 1.250000s"},
      {"exponent", formatString(u"%e", {12345.678}), u"1.234568e+04"},
      {"general", formatString(u"%g %G", {0.0001, 1e-10}), u"0.0001 1E-10"},
      {"width", formatString(u"[%8.2f]", {3.14159}), u"[    3.14]"},
      {"infinity", formatString(u"%f", {1.0 / 0.0}), u"inf"},
  };
  check(std::begin(cases), std::end(cases));
  // Longer than any small buffer: the whole number comes out.
  const std::u16string big = formatString(u"%.300f", {1.0});
  // One digit, the point and 300 decimals make 302 units, so a result cut to a fixed buffer would
  // show here.
  EXPECT_EQ(big.size(), 302u);
  EXPECT_EQ(big.substr(0, 4), u"1.00");
}

TEST(FormatString, Texts) {
  const std::u16string reason = u"font value is not a font";
  // Width and precision count UTF-16 units, but precision does not split a pair. U+1F600 takes two
  // units, so %.1@ gives nothing, %.2@ gives the whole character and %3@ pads it with one space.
  const Case cases[] = {
      {"the conversion-failure log line", formatString(u"%@ (%@):\n%@\n%@\n%@",
                                                       {u"_writeString", u"Quillora", "NSInvalidArgumentException",
                                                        reason, "0 quillora\n1 libc"}),
       u"_writeString (Quillora):\nNSInvalidArgumentException\nfont value is not a font\n0 quillora\n1 libc"},
      {"UTF-8 argument", formatString(u"%s", {"caf\xC3\xA9"}), u"caf\u00E9"},
      {"invalid UTF-8 is replaced, not dropped", formatString(u"%s", {"a\xFFz"}), u"a\uFFFDz"},
      {"width", formatString(u"[%6@]", {u"ab"}), u"[    ab]"},
      {"left", formatString(u"[%-6@]", {u"ab"}), u"[ab    ]"},
      {"precision", formatString(u"%.2s", {"abc"}), u"ab"},
      {"precision keeps a pair whole", formatString(u"%.1@|%.2@", {u"\U0001F600x", u"\U0001F600x"}),
       u"|\U0001F600"},
      {"width counts code units", formatString(u"[%3@]", {u"\U0001F600"}), u"[ \U0001F600]"},
      {"description of an integer", formatString(u"%@", {42}), u"42"},
      {"description of a double", formatString(u"%@ %@", {0.5, 0.1}), u"0.5 0.1"},
      {"characters", formatString(u"%c%c|%3c", {u'A', 0x1F600, u'z'}), u"A\U0001F600|  z"},
      {"literal text outside the BMP", formatString(u"\U0001F600 %d", {1}), u"\U0001F600 1"},
      {"an argument's '%' is not a directive", formatString(u"%@", {u"100%d"}), u"100%d"},
  };
  check(std::begin(cases), std::end(cases));
}

// Directives without a fitting argument stand in the output as written; every
// directive still takes its argument, so later ones stay aligned.
TEST(FormatString, UnfitDirectivesAreCopied) {
  // In "%s|%d" with 5 and 6, %s uses up the 5 although it does not fit, so %d still receives 6 and
  // the result is "%s|6". Integers and doubles do not stand in for each other: 5 is refused by
  // %.1f and 5.0 by %d.
  const Case cases[] = {
      {"missing argument", formatString(u"%d and %d", {1}), u"1 and %d"},
      {"no arguments", formatString(u"%@ %5.2f", {}), u"%@ %5.2f"},
      {"text for an integer", formatString(u"%d %@", {u"x", u"y"}), u"%d y"},
      {"integer for a text", formatString(u"%s|%d", {5, 6}), u"%s|6"},
      {"integer for a double", formatString(u"%.1f", {5}), u"%.1f"},
      {"double for an integer", formatString(u"%d", {5.0}), u"%d"},
      {"not a code point", formatString(u"%c%c", {-1, 0x110000}), u"%c%c"},
      {"extra arguments are ignored", formatString(u"%d", {1, 2}), u"1"},
  };
  check(std::begin(cases), std::end(cases));
}

// What is not a directive is copied and takes no argument.
TEST(FormatString, MalformedDirectivesAreCopied) {
  // In "%k %d" with the single argument 1, %k is copied and leaves the 1 for %d. A width or
  // precision of 99999999 makes the directive malformed instead of being clamped, so no huge
  // padding is produced and the next %d still prints 1.
  const Case cases[] = {
      {"percent", formatString(u"100%% sure", {}), u"100% sure"},
      {"lone percent at the end", formatString(u"100%", {1}), u"100%"},
      {"cut off after flags and width", formatString(u"%-5", {1}), u"%-5"},
      {"cut off after a length modifier", formatString(u"%ll", {1}), u"%ll"},
      {"unknown conversion", formatString(u"%k %d", {1}), u"%k 1"},
      {"non-ASCII conversion", formatString(u"%\u00E9 %d", {1}), u"%\u00E9 1"},
      {"percent with a width", formatString(u"%5% %d", {1}), u"%5% 1"},
      {"star width is not supported", formatString(u"%*d", {3, 1}), u"%*d"},
      {"absurd width", formatString(u"%99999999d|%d", {1}), u"%99999999d|1"},
      {"absurd precision", formatString(u"%.99999999f|%d", {1}), u"%.99999999f|1"},
  };
  check(std::begin(cases), std::end(cases));
}

// Arguments without a directive to use them add nothing to the output.
TEST(FormatString, EmptyFormat) { EXPECT_EQ(formatString(u"", {1, u"x"}), u""); }

}  // namespace
}  // namespace quillora
