// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/text/encoding_detection.h"

#include <uchardet.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "quillora/platform/text/utf.h"

namespace quillora {

namespace {

// ---- Plausibility --------------------------------------------------------

// What a unit is to the plausibility pass: its kind in the low nibble, its
// script bucket in the high one.
enum Kind : std::uint8_t {
  kSpace,       // white space and separators
  kLower,       // small letters
  kUpper,       // capitals and title case
  kCaseless,    // letters without case (CJK, Hebrew, Arabic, Thai, modifiers)
  kMark,        // combining marks
  kDigit,
  kJoiner,      // what may stand inside a word: ASCII punctuation, ’ – — ·
  kPunctuation, // ordinary punctuation and symbols
  kRare,        // signs prose hardly uses, the marks of a wrong table
  kBad,         // controls, private use, unassigned, noncharacters
};
enum Script : std::uint8_t { kCommon, kLatin, kCyrillic, kGreek, kHebrew, kArabic, kThai, kCJK, kOther };

constexpr bool isLetter(std::uint8_t kind) { return kind == kLower || kind == kUpper || kind == kCaseless; }

// The letters of Windows-1252's range 0x80 to 0x9F, where Mac OS Roman has
// the accented letters of Western prose (ö reads as š there); Western
// prose, which is what Windows-1252 holds, hardly uses them (œ it does).
constexpr bool isUncommonWestern(char16_t c) {
  return c == 0x0160 || c == 0x0161 || c == 0x017D || c == 0x017E || c == 0x0192 || c == 0x0178;
}

bool isRare(UChar32 c) {
  switch (c) {
    case 0xA4: case 0xA6: case 0xA8: case 0xAC: case 0xAF: case 0xB4: case 0xB6: case 0xB8:
    case 0xBC: case 0xBD: case 0xBE:
    case 0x0192: case 0x02C6: case 0x02C7: case 0x02D8: case 0x02D9: case 0x02DA: case 0x02DB: case 0x02DC:
    case 0x02DD: case 0x2020: case 0x2021: case 0x2030: case 0x2039: case 0x203A: case 0x2044: case 0x2202:
    case 0x2206: case 0x220F: case 0x2211: case 0x221A: case 0x221E: case 0x222B: case 0x2248: case 0x2260:
    case 0x2264: case 0x2265: case 0x25CA: case 0xFB01: case 0xFB02: case 0x2116:
    case 0x2219: case 0x00AA: case 0x00BA:
      return true;
    default:
      return (c >= 0x2500 && c <= 0x25FF) || (c >= 0x2320 && c <= 0x2321);  // box drawing, blocks, shapes
  }
}

Script scriptBucket(UChar32 c) {
  UErrorCode err = U_ZERO_ERROR;
  switch (uscript_getScript(c, &err)) {
    case USCRIPT_LATIN: return kLatin;
    case USCRIPT_CYRILLIC: return kCyrillic;
    case USCRIPT_GREEK: return kGreek;
    case USCRIPT_HEBREW: return kHebrew;
    case USCRIPT_ARABIC: return kArabic;
    case USCRIPT_THAI: return kThai;
    case USCRIPT_HAN: case USCRIPT_HIRAGANA: case USCRIPT_KATAKANA: case USCRIPT_HANGUL: case USCRIPT_BOPOMOFO:
      return kCJK;
    case USCRIPT_COMMON: case USCRIPT_INHERITED: return kCommon;
    default: return kOther;
  }
}

Kind kindOf(UChar32 c) {
  if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return kSpace;
  // ASCII punctuation reads the same in every set weighed, so it says
  // nothing ("name;city", "Mo-Fr"); nor do the dashes and apostrophes
  // that join words ("Mo–Fr", "don’t").
  if ((c < 0x80 && c > ' ' && !u_isalnum(c)) || c == 0x2019 || c == 0x02BC || c == 0x2010 || c == 0x2011 ||
      c == 0x2013 || c == 0x2014 || c == 0xB7 || c == 0xAD)
    return kJoiner;
  if (isRare(c)) return kRare;
  if (U_IS_UNICODE_NONCHAR(c)) return kBad;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR: case U_PRIVATE_USE_CHAR: case U_UNASSIGNED: case U_SURROGATE: case U_FORMAT_CHAR:
      return c == 0x200C || c == 0x200D || c == 0x200E || c == 0x200F || c == 0xFEFF ? kMark : kBad;
    case U_SPACE_SEPARATOR: case U_LINE_SEPARATOR: case U_PARAGRAPH_SEPARATOR: return kSpace;
    case U_LOWERCASE_LETTER: return kLower;
    case U_UPPERCASE_LETTER: case U_TITLECASE_LETTER: return kUpper;
    case U_OTHER_LETTER: case U_MODIFIER_LETTER: return kCaseless;
    case U_NON_SPACING_MARK: case U_COMBINING_SPACING_MARK: case U_ENCLOSING_MARK: return kMark;
    case U_DECIMAL_DIGIT_NUMBER: return kDigit;
    default: return kPunctuation;
  }
}

const std::array<std::uint8_t, 65536>& unitClasses() {
  static const auto* table = [] {
    auto* t = new std::array<std::uint8_t, 65536>;
    for (UChar32 c = 0; c < 65536; ++c) {
      // A surrogate (strict decoding gives them only in pairs) stands for a
      // character beyond the BMP: a caseless letter of no particular script.
      const bool surrogate = U_IS_SURROGATE(c);
      const Kind kind = surrogate ? kCaseless : kindOf(c);
      const int script = isLetter(kind) && !surrogate ? scriptBucket(c) : kCommon;
      (*t)[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(kind | script << 4);
    }
    return t;
  }();
  return *table;
}

// ---- Opinions ------------------------------------------------------------

// uchardet's answer for the sample, as an encoding of the table.
std::optional<StringEncoding> uchardetOpinion(std::string_view sample) {
  std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
  if (!detector || uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0) return std::nullopt;
  uchardet_data_end(detector.get());
  const std::string_view name = uchardet_get_charset(detector.get());
  if (name.empty()) return std::nullopt;
  return encodingForCharsetName(name);
}

// Encodings mistaken for each other: when one is a candidate, so are the rest.
constexpr StringEncoding kLatinSets[] = {NSWindowsCP1252StringEncoding, ISOLatin9StringEncoding,
                                         NSISOLatin1StringEncoding,     NSMacOSRomanStringEncoding,
                                         NSWindowsCP1250StringEncoding, NSISOLatin2StringEncoding,
                                         MacCentralEurRomanStringEncoding, ISOLatin7StringEncoding,
                                         NSWindowsCP1254StringEncoding, ISOLatin5StringEncoding};
constexpr StringEncoding kCyrillicSets[] = {NSWindowsCP1251StringEncoding, KOI8RStringEncoding,
                                            ISOLatinCyrillicStringEncoding, DOSRussianStringEncoding,
                                            DOSCyrillicStringEncoding,     MacCyrillicStringEncoding,
                                            KOI8UStringEncoding};
constexpr StringEncoding kGreekSets[] = {ISOLatinGreekStringEncoding, NSWindowsCP1253StringEncoding};
constexpr StringEncoding kHebrewSets[] = {ISOLatinHebrewStringEncoding, WindowsHebrewStringEncoding};
constexpr StringEncoding kKoreanSets[] = {EUCKRStringEncoding, DOSKoreanStringEncoding};
constexpr StringEncoding kChineseSets[] = {GB18030StringEncoding, GBKStringEncoding};

bool isUnicodeForm(StringEncoding e) {
  return e == NSUnicodeStringEncoding || e == NSUTF16BigEndianStringEncoding ||
         e == NSUTF16LittleEndianStringEncoding || e == NSUTF32StringEncoding || e == NSUTF32BigEndianStringEncoding ||
         e == NSUTF32LittleEndianStringEncoding;
}

void addWithRelatives(std::vector<StringEncoding>& list, StringEncoding e) {
  auto add = [&list](StringEncoding x) {
    if (std::find(list.begin(), list.end(), x) == list.end()) list.push_back(x);
  };
  add(e);
  for (std::span<const StringEncoding> family :
       {std::span<const StringEncoding>(kLatinSets), std::span<const StringEncoding>(kCyrillicSets),
        std::span<const StringEncoding>(kGreekSets), std::span<const StringEncoding>(kHebrewSets),
        std::span<const StringEncoding>(kKoreanSets), std::span<const StringEncoding>(kChineseSets)}) {
    if (std::find(family.begin(), family.end(), e) != family.end())
      for (StringEncoding x : family) add(x);
  }
}

std::optional<std::u16string> decodeSample(std::string_view sample, StringEncoding encoding, bool complete) {
  return initWithData(sample, encoding, complete);
}

// `encoding` when the sample reads in it as plausible text.
std::optional<StringEncoding> ifReads(std::string_view sample, StringEncoding encoding, bool complete) {
  const std::optional<std::u16string> text = decodeSample(sample, encoding, complete);
  if (text && implausibility(*text) <= kMaximumImplausibility) return encoding;
  return std::nullopt;
}

std::optional<StringEncoding> markedEncoding(std::string_view h) {
  // UTF-32's marks first: FF FE 00 00 also starts like UTF-16's FF FE.
  if (h.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || h.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
    return NSUTF32StringEncoding;
  if (h.starts_with("\xEF\xBB\xBF")) return NSUTF8StringEncoding;
  if (h.starts_with("\xFF\xFE") || h.starts_with("\xFE\xFF")) return NSUnicodeStringEncoding;
  return std::nullopt;
}

// The most plausible of `forms` that reads the sample.
std::optional<StringEncoding> mostPlausible(std::string_view sample, const std::vector<StringEncoding>& forms,
                                            bool complete) {
  std::optional<StringEncoding> best;
  double bestScore = kMaximumImplausibility;
  for (StringEncoding e : forms) {
    if (const std::optional<std::u16string> text = decodeSample(sample, e, complete)) {
      const double score = implausibility(*text);
      if (score <= bestScore && (!best || score < bestScore)) best = e, bestScore = score;
    }
  }
  return best;
}

// A Unicode form without a mark, by where the NUL bytes stand; or, in 7-bit
// bytes, by one control byte standing on one side of nearly every two-byte
// unit, as the high byte of a script's block does (UTF-16 of Thai, 0E01 to
// 0E5B, has neither NULs nor high bytes); a few controls in ASCII text
// (backspaces, bells) never look like that.
std::optional<StringEncoding> unicodeWithoutMark(std::string_view sample, bool complete) {
  std::size_t nul[4] = {};
  std::array<std::array<std::size_t, 32>, 2> controls{};  // per side of the unit, per control byte
  for (std::size_t i = 0; i < sample.size(); ++i) {
    const auto b = static_cast<unsigned char>(sample[i]);
    nul[i & 3] += b == 0;
    if (b < 0x20) ++controls[i & 1][b];
  }
  auto dominated = [&](std::size_t side) {
    const std::size_t units = (sample.size() + 1 - side) / 2;
    for (std::size_t b = 1; b < 0x20; ++b)
      if (b != '\t' && b != '\n' && b != '\r' && controls[side][b] >= 0.6 * static_cast<double>(units)) return true;
    return false;
  };
  const std::size_t all = nul[0] + nul[1] + nul[2] + nul[3];
  std::vector<StringEncoding> forms;
  const double units4 = static_cast<double>(sample.size() / 4);
  if (units4 >= 1 && nul[2] >= 0.9 * units4 && nul[3] >= 0.9 * units4) forms.push_back(NSUTF32LittleEndianStringEncoding);
  if (units4 >= 1 && nul[0] >= 0.9 * units4 && nul[1] >= 0.9 * units4) forms.push_back(NSUTF32BigEndianStringEncoding);
  if (!forms.empty()) return mostPlausible(sample, forms, complete);
  // UTF-16 of any script has NULs at least in its spaces and line ends; a
  // stray NUL or two in 8-bit text is not that. They mostly stand on the
  // high side of the units, but not only (一 is 4E00), so both orders are
  // weighed, the likelier first, as a tie goes to it.
  const std::size_t odd = nul[1] + nul[3], even = nul[0] + nul[2];
  if (all > 0 && static_cast<double>(all) >= static_cast<double>(sample.size()) / 128) {
    forms.push_back(odd >= even ? NSUTF16LittleEndianStringEncoding : NSUTF16BigEndianStringEncoding);
    forms.push_back(odd >= even ? NSUTF16BigEndianStringEncoding : NSUTF16LittleEndianStringEncoding);
  }
  if (forms.empty() && sample.size() >= 2) {
    if (dominated(1)) forms.push_back(NSUTF16LittleEndianStringEncoding);
    if (dominated(0)) forms.push_back(NSUTF16BigEndianStringEncoding);
  }
  return forms.empty() ? std::nullopt : mostPlausible(sample, forms, complete);
}

std::optional<StringEncoding> iso2022ByEscapes(std::string_view sample, bool complete) {
  if (sample.find("\x1B$)C") != std::string_view::npos)
    if (auto e = ifReads(sample, ISO2022KRStringEncoding, complete)) return e;
  for (std::string_view cn : {"\x1B$)A", "\x1B$)G", "\x1B$*H"})
    if (sample.find(cn) != std::string_view::npos) return ifReads(sample, ISO2022CNStringEncoding, complete);
  for (std::string_view jp : {"\x1B$B", "\x1B$@", "\x1B(J", "\x1B(I"})
    if (sample.find(jp) != std::string_view::npos) return ifReads(sample, NSISO2022JPStringEncoding, complete);
  return std::nullopt;
}

}  // namespace

namespace {

// `western`: the text was read as Windows-1252, so letters that Western
// prose hardly uses weigh as well.
double implausibility(std::u16string_view text, bool western) {
  const std::array<std::uint8_t, 65536>& classes = unitClasses();
  // Penalty points; the state of the word being read.
  std::size_t penalty = 0, letters = 0;
  std::uint8_t lastKind = kSpace, wordScript = kCommon;
  bool symbolAfterLetter = false, loneCapital = false;
  for (char16_t unit : text) {
    const std::uint8_t cls = classes[unit];
    const std::uint8_t kind = cls & 0x0F, script = cls >> 4;
    if (isLetter(kind)) {
      ++letters;
      if (western) penalty += isUncommonWestern(unit);
      if (unit >= 0x80 && kind == kUpper && script == kLatin && lastKind == kSpace) loneCapital = true;
      else loneCapital = false;
      if (symbolAfterLetter) penalty += 3;
      if (wordScript != kCommon && script != kCommon && script != wordScript) penalty += 3;
      if (kind == kUpper && lastKind == kLower) penalty += 1;
      if (script != kCommon) wordScript = script;
      symbolAfterLetter = false;
    } else {
      // A capital with a diacritic standing alone as a word ("10 Û only":
      // Mac OS Roman's euro sign in Windows-1252).
      if (loneCapital && kind == kSpace) penalty += 2;
      if (kind != kMark) loneCapital = false;
      switch (kind) {
        case kBad: penalty += 10; break;
        case kRare: penalty += 2; break;
        case kMark:
          if (lastKind == kSpace) penalty += 2;  // a mark on nothing
          break;
        default: break;
      }
      // Scripts written without spaces put punctuation right between letters.
      if (kind == kPunctuation || kind == kRare)
        symbolAfterLetter = (isLetter(lastKind) || lastKind == kMark) && wordScript != kCJK && wordScript != kThai;
      else if (kind != kMark && kind != kJoiner) symbolAfterLetter = false;
      if (kind != kMark && kind != kJoiner) wordScript = kCommon;
    }
    if (kind != kMark) lastKind = kind;
  }
  if (loneCapital) penalty += 2;  // the text's last word
  if (letters == 0) return penalty == 0 ? 0.0 : 1.0;
  // Per letter, but a text of a few words is weighed as if it had ten, so
  // that one legitimate sign in it does not outweigh its letters.
  return static_cast<double>(penalty) / static_cast<double>(std::max<std::size_t>(letters, 10));
}

}  // namespace

double implausibility(std::u16string_view text) { return implausibility(text, false); }

std::vector<StringEncoding> detectTextEncodings(std::string_view bytes, bool complete) {
  const std::string_view sample = bytes.substr(0, kDetectionSample);
  complete = complete && sample.size() == bytes.size();
  if (std::optional<StringEncoding> marked = markedEncoding(sample)) {
    if (decodeSample(sample, *marked, complete)) return {*marked};
  }
  const bool high = std::any_of(sample.begin(), sample.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (!high) {
    if (std::optional<StringEncoding> e = iso2022ByEscapes(sample, complete)) return {*e};
  }
  if (std::optional<StringEncoding> e = unicodeWithoutMark(sample, complete)) return {*e};
  if (!high) {
    // What follows the sample may still hold UTF-8.
    if (!complete) return {NSASCIIStringEncoding, NSUTF8StringEncoding};
    return {NSASCIIStringEncoding};
  }
  if (decodeSample(sample, NSUTF8StringEncoding, complete)) return {NSUTF8StringEncoding};

  // uchardet first; ICU's guesses where uchardet answers nothing that reads.
  std::vector<StringEncoding> candidates;
  const std::optional<StringEncoding> first = uchardetOpinion(sample);
  if (first) addWithRelatives(candidates, *first);
  struct Reading {
    StringEncoding encoding;
    double implausibility;
  };
  std::vector<Reading> readings;
  auto weigh = [&](const std::vector<StringEncoding>& list) {
    for (StringEncoding e : list) {
      // The Unicode forms without a mark were weighed by their own signs
      // above; the detectors' guesses of them, on bytes without those signs,
      // read pairs of letters as CJK.
      if (isUnicodeForm(e)) continue;
      if (std::any_of(readings.begin(), readings.end(), [e](const Reading& r) { return r.encoding == e; })) continue;
      if (std::optional<std::u16string> text = decodeSample(sample, e, complete)) {
        const double score = implausibility(*text, e == NSWindowsCP1252StringEncoding);
        if (score <= kMaximumImplausibility) readings.push_back({e, score});
      }
    }
  };
  weigh(candidates);
  // ICU's opinion too when uchardet's has no reading, or only doubtful ones.
  constexpr double kDoubtful = 0.02;
  if (std::none_of(readings.begin(), readings.end(), [](const Reading& r) { return r.implausibility <= kDoubtful; })) {
    std::vector<StringEncoding> second;
    for (StringEncoding e : detectEncodings(sample, 10)) addWithRelatives(second, e);
    weigh(second);
  }
  // Neither has a reading (a word or two, "a\xF1o"): the Western sets, in
  // which most 8-bit text is, if one reads plausibly.
  if (readings.empty()) weigh({NSWindowsCP1252StringEncoding, NSMacOSRomanStringEncoding});
  // Most plausible first; the first opinion (uchardet's, else ICU's best)
  // stands against one only slightly more plausible.
  if (readings.empty()) return {};
  const Reading opinion = readings.front();
  std::stable_sort(readings.begin(), readings.end(),
                   [](const Reading& a, const Reading& b) { return a.implausibility < b.implausibility; });
  constexpr double kClearly = 0.004;
  if (opinion.implausibility <= readings.front().implausibility + kClearly) {
    readings.erase(std::find_if(readings.begin(), readings.end(),
                                [&](const Reading& r) { return r.encoding == opinion.encoding; }));
    readings.insert(readings.begin(), opinion);
  }
  std::vector<StringEncoding> answer;
  for (const Reading& r : readings) answer.push_back(r.encoding);
  return answer;
}

}  // namespace quillora
