// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/base/base64.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "quillora/platform/base/detail/base64.h"

namespace quillora {

namespace base64_internal {

namespace {

// Encodes bytes to Base64 and decodes them back, letting the vector blocks take the long runs and
// the scalar code what they leave. An encode call checks the output length once, encodes the whole
// 3-byte groups straight into the buffer, then builds a short last group apart. Strict decoding
// looks units up in a table per alphabet and alternates between blocks and scalar loop, reporting
// the position of a fault. The two lenient decoders read a unit outside the alphabet as digit 0
// and report no error; one of them ends at the first zero byte. The tables are built at compile
// time and never change, so calls share no mutable state.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Digit value of each unit below 256; everything else, "=" included, is 0.
constexpr std::array<std::uint8_t, 256> makeDigits() {
  std::array<std::uint8_t, 256> t{};
  for (unsigned v = 0; v < 64; ++v) t[static_cast<unsigned char>(kAlphabet[v])] = static_cast<std::uint8_t>(v);
  return t;
}
constexpr std::array<std::uint8_t, 256> kDigits = makeDigits();

// Units above 255 are outside the alphabet; the select compiles to a
// conditional move, not a branch.
inline std::uint32_t digit(char16_t u) { return u < 256 ? kDigits[u] : 0u; }

// Joins four digits into 24 bits, the first one highest, so that the three bytes come out by
// shifts of 16, 8 and 0. "YWJj" has digits 24, 22, 9, 35, which give 0x616263, "abc".
inline std::uint32_t group(const char16_t* in) {
  return digit(in[0]) << 18 | digit(in[1]) << 12 | digit(in[2]) << 6 | digit(in[3]);
}

// The last, short group: missing units count as 0.
inline std::uint32_t lastGroup(const char16_t* in, std::size_t left) {
  // `left` must not exceed 4, the size of the scratch group; the callers here pass 1 to 3. Copying
  // first keeps group() from reading past the input.
  char16_t units[4] = {0, 0, 0, 0};
  for (std::size_t k = 0; k < left; ++k) units[k] = in[k];
  return group(units);
}

// The two characters of every 12 bits, as the units of one 32-bit (UTF-16)
// or 16-bit (bytes) store: half the lookups and stores of a table of single
// characters.
template <class Word>
struct PairTable {
  Word pairs[4096];
};
template <class Word>
constexpr PairTable<Word> makePairs() {
  // Half the bits of Word, the width of one output unit: 16 for UTF-16, 8 for bytes.
  constexpr unsigned shift = sizeof(Word) * 4;
  PairTable<Word> t{};
  for (unsigned v = 0; v < 4096; ++v) {
    const Word first = static_cast<unsigned char>(kAlphabet[v >> 6]);
    const Word second = static_cast<unsigned char>(kAlphabet[v & 63]);
    // putGroup copies the word in memory order, so the first character has to sit at the lower
    // address: the low half on a little-endian machine, the high half otherwise. Entry 0x616
    // splits into 24 and 22 and stores "YW" either way.
    t.pairs[v] = static_cast<Word>(std::endian::native == std::endian::little ? first | second << shift
                                                                                : first << shift | second);
  }
  return t;
}
constexpr PairTable<std::uint32_t> kPairs16 = makePairs<std::uint32_t>();
constexpr PairTable<std::uint16_t> kPairs8 = makePairs<std::uint16_t>();

// `v` must be below 2^24, or `v >> 12` runs past the 4096 entries. Four units are written whatever
// the group holds.
inline void putGroup(std::uint32_t v, char16_t* out) {
  std::memcpy(out, &kPairs16.pairs[v >> 12], 4);
  std::memcpy(out + 2, &kPairs16.pairs[v & 0xFFF], 4);
}
inline void putGroup(std::uint32_t v, char* out) {
  std::memcpy(out, &kPairs8.pairs[v >> 12], 2);
  std::memcpy(out + 2, &kPairs8.pairs[v & 0xFFF], 2);
}

template <class Unit>
void encodeScalarUnits(const unsigned char* in, std::size_t n, Unit* out) {
  // The output is always whole groups of 4 units, also for a short tail, so `out` needs that room.
  // Missing bytes count as 0: the single byte "a" gives "YQAA", and the caller has to drop or
  // overwrite the surplus "A"s.
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3, out += 4)
    putGroup(static_cast<std::uint32_t>(in[i]) << 16 | static_cast<std::uint32_t>(in[i + 1]) << 8 | in[i + 2], out);
  if (i < n) {
    const std::uint32_t b1 = i + 1 < n ? in[i + 1] : 0u;
    putGroup(static_cast<std::uint32_t>(in[i]) << 16 | b1 << 8, out);
  }
}

// The strict decoder's view of a unit: its digit (0-63), or one of these.
constexpr std::uint8_t kSpace = 64, kPad = 65, kInvalid = 255;

struct StrictTable {
  std::uint8_t value[256];
};
constexpr StrictTable makeStrict(Base64Alphabet alphabet) {
  StrictTable t{};
  // The fill has to come first: a zero left in the table would read as the digit "A".
  for (auto& v : t.value) v = kInvalid;
  for (unsigned v = 0; v < 62; ++v) t.value[static_cast<unsigned char>(kAlphabet[v])] = static_cast<std::uint8_t>(v);
  // Either passes both this test and the next, so it accepts all four characters, and "+" and "-"
  // both mean 62.
  if (alphabet != Base64Alphabet::Url) t.value['+'] = 62, t.value['/'] = 63;
  if (alphabet != Base64Alphabet::Standard) t.value['-'] = 62, t.value['_'] = 63;
  for (unsigned char c : {' ', '\t', '\r', '\n', '\f'}) t.value[c] = kSpace;
  t.value['='] = kPad;
  return t;
}
// Indexed by the numeric value of Base64Alphabet, so the order here must follow the order of the
// enumerators.
constexpr StrictTable kStrict[] = {makeStrict(Base64Alphabet::Standard), makeStrict(Base64Alphabet::Url),
                                   makeStrict(Base64Alphabet::Either)};

// Plain char may be signed; without the cast a byte above 0x7F could become a negative index.
inline std::uint8_t strictValue(const StrictTable& table, char c) { return table.value[static_cast<unsigned char>(c)]; }
inline std::uint8_t strictValue(const StrictTable& table, char16_t c) { return c < 256 ? table.value[c] : kInvalid; }

// Passes false because a zero byte is ordinary data to the strict decoder, not an end mark.
inline std::size_t strictBlocks(Kernel kernel, const char16_t* in, std::size_t n, unsigned char* out) {
  return decodeBlocks(kernel, in, n, out, false);
}
inline std::size_t strictBlocks(Kernel kernel, const char* in, std::size_t n, unsigned char* out) {
  return decodeBlocks(kernel, in, n, out);
}

// Whole groups go to the vector blocks while they take them; the scalar loop
// takes over at a unit they refuse and hands back at the first group
// boundary after a unit that is not a digit (a line break, most often).
template <class Unit>
Base64Result decodeStrict(Kernel kernel, const Unit* in, std::size_t n, char* outChars, std::size_t room,
                          Base64Alphabet alphabet) {
  auto* const out = reinterpret_cast<unsigned char*>(outChars);
  const StrictTable& table = kStrict[static_cast<int>(alphabet)];
  // The blocks know the standard alphabet only; with the URL one they would
  // take "+" and "/".
  const bool blocks = kernel != Kernel::Scalar && alphabet != Base64Alphabet::Url;
  // `bits` and `count` hold the digits of the group in progress, `groupAt` the input position of
  // its first digit, for error results. `count` is 0 whenever the outer loop starts another round,
  // so the blocks always begin on a group boundary. `o` never exceeds `room`, which keeps `room -
  // o` from wrapping.
  std::size_t i = 0, o = 0, groupAt = 0;
  std::uint32_t bits = 0;
  unsigned count = 0;
  while (i < n) {
    if (blocks) {
      // Only as many units as leave room for the 4 bytes a block stores past its output.
      const std::size_t limit = room - o >= 4 ? std::min(n - i, (room - o - 4) / 3 * 4) : 0;
      // With 16 bytes of room left the limit is 16 units: 12 bytes of result and 4 of slack. With
      // only 12 left it is 8 units, too few for a block, and the scalar loop finishes the exact
      // fit.
      const std::size_t done = strictBlocks(kernel, in + i, limit, out + o);
      i += done;
      o += done / 4 * 3;
    }
    // Starting each round at false also guarantees progress: the scalar loop returns to the blocks
    // only after consuming a white-space unit, so a refused block cannot be offered again
    // unchanged.
    bool passed = false;  // over a unit that is not a digit since the blocks stopped
    for (; i < n; ++i) {
      // A whole group of digits at once: the lines of wrapped text are
      // mostly these (BM_Base64DecodeBufferWrapped).
      while (count == 0 && !(passed && blocks) && i + 4 <= n && room - o >= 3) {
        const std::uint32_t a = strictValue(table, in[i]), b = strictValue(table, in[i + 1]),
                            c = strictValue(table, in[i + 2]), d = strictValue(table, in[i + 3]);
        // Digits stay below 64 while space, pad and invalid all have a bit at 64 or higher, so one
        // comparison covers the four. Nothing is consumed on a break; the code below then takes
        // the same units singly and finds the exact position.
        if ((a | b | c | d) >= 64) break;
        const std::uint32_t v = a << 18 | b << 12 | c << 6 | d;
        out[o] = static_cast<unsigned char>(v >> 16);
        out[o + 1] = static_cast<unsigned char>(v >> 8);
        out[o + 2] = static_cast<unsigned char>(v);
        o += 3;
        i += 4;
      }
      // The group loop above may have used up the input, and the next line would read past it.
      if (i == n) break;
      const std::uint8_t v = strictValue(table, in[i]);
      if (v < 64) {
        if (count == 0) {
          if (passed && blocks) break;
          groupAt = i;
        }
        bits = bits << 6 | v;
        if (++count == 4) {
          // Reports where the group began, not its fourth digit: "YWJjZGVm" into 3 bytes writes
          // "abc" and returns position 4.
          if (room - o < 3) return {Base64Error::OutputTooSmall, groupAt};
          out[o] = static_cast<unsigned char>(bits >> 16);
          out[o + 1] = static_cast<unsigned char>(bits >> 8);
          out[o + 2] = static_cast<unsigned char>(bits);
          o += 3;
          bits = 0;
          count = 0;
        }
      } else if (v == kSpace) {
        // `count` and `bits` stay as they are, so a group may continue across white space, as in
        // "YW Jj".
        passed = true;
      } else if (v == kPad) {
        // The number of "=" is not checked: "YWI", "YWI=" and "YWI===" all decode to "ab". The
        // rest is scanned only so that a later digit or stray character is still an error.
        for (std::size_t k = i + 1; k < n; ++k) {
          const std::uint8_t after = strictValue(table, in[k]);
          if (after != kPad && after != kSpace) return {Base64Error::InvalidCharacter, k};
        }
        // Ends the outer loop as well; a group cut short by the padding is finished after it.
        i = n;
        break;
      } else {
        return {Base64Error::InvalidCharacter, i};
      }
    }
  }
  // One digit carries 6 bits, too few for a byte.
  if (count == 1) return {Base64Error::InvalidCharacter, groupAt};
  if (count > 1) {
    const std::size_t left = count - 1;  // 2 digits give one byte, 3 give two
    if (room - o < left) return {Base64Error::OutputTooSmall, groupAt};
    // Moves the short group to where a full one would have it, so the same shifts apply. "YWI"
    // leaves 0x18588, which becomes 0x616200: "a", then "b".
    bits <<= 6 * (4 - count);
    out[o++] = static_cast<unsigned char>(bits >> 16);
    if (left == 2) out[o++] = static_cast<unsigned char>(bits >> 8);
  }
  return {Base64Error::None, o};
}

}  // namespace

void encodeScalar(const unsigned char* in, std::size_t n, char16_t* out) noexcept { encodeScalarUnits(in, n, out); }
void encodeScalar(const unsigned char* in, std::size_t n, char* out) noexcept { encodeScalarUnits(in, n, out); }

// The blocks stop at a multiple of 3 bytes, so the scalar code resumes on a group boundary at 4
// units for every 3 bytes done. A short tail still writes a full group of 4 units.
void encodeWith(Kernel kernel, const unsigned char* in, std::size_t n, char16_t* out) noexcept {
  const std::size_t done = encodeBlocks(kernel, in, n, out);
  encodeScalar(in + done, n - done, out + done / 3 * 4);
}
void encodeWith(Kernel kernel, const unsigned char* in, std::size_t n, char* out) noexcept {
  const std::size_t done = encodeBlocks(kernel, in, n, out);
  encodeScalar(in + done, n - done, out + done / 3 * 4);
}

// Each started group gives 3 bytes, so `out` needs base64DecodedRoom(n). White space and "=" are
// not skipped but count as 0: "YQ==" gives "a" and two zero bytes.
std::size_t decodeDataScalar(const char16_t* in, std::size_t n, unsigned char* out) noexcept {
  unsigned char* const start = out;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4, out += 3) {
    const std::uint32_t v = group(in + i);
    out[0] = static_cast<unsigned char>(v >> 16);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v);
  }
  if (i < n) {
    const std::uint32_t v = lastGroup(in + i, n - i);
    out[0] = static_cast<unsigned char>(v >> 16);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v);
    out += 3;
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t decodeTextScalar(const char16_t* in, std::size_t n, unsigned char* out) noexcept {
  unsigned char* const start = out;
  for (std::size_t i = 0; i < n; i += 4) {
    const std::uint32_t v = i + 4 <= n ? group(in + i) : lastGroup(in + i, n - i);
    const auto b0 = static_cast<unsigned char>(v >> 16), b1 = static_cast<unsigned char>(v >> 8),
               b2 = static_cast<unsigned char>(v);
    // Bytes ahead of the first zero are kept, the zero and all after it are dropped: "YQ==" gives
    // just "a".
    if (b0 == 0 || b1 == 0 || b2 == 0) {  // the group holds the end
      if (b0 == 0) break;
      *out++ = b0;
      if (b1 == 0) break;
      *out++ = b1;
      break;
    }
    out[0] = b0;
    out[1] = b1;
    out[2] = b2;
    out += 3;
  }
  return static_cast<std::size_t>(out - start);
}

// All of `n` goes to the blocks, with no limit such as decodeStrict sets, so `out` needs 4 bytes
// of slack past the result for their last store.
std::size_t decodeDataWith(Kernel kernel, const char16_t* in, std::size_t n, unsigned char* out) noexcept {
  const std::size_t done = decodeBlocks(kernel, in, n, out, false);
  return done / 4 * 3 + decodeDataScalar(in + done, n - done, out + done / 4 * 3);
}

// With true, a block that would yield a zero byte is refused whole, and the scalar code then finds
// the exact end inside it. The slack decodeDataWith needs applies here too.
std::size_t decodeTextWith(Kernel kernel, const char16_t* in, std::size_t n, unsigned char* out) noexcept {
  const std::size_t done = decodeBlocks(kernel, in, n, out, true);
  return done / 4 * 3 + decodeTextScalar(in + done, n - done, out + done / 4 * 3);
}

Base64Result decodeStrictWith(Kernel kernel, const char* in, std::size_t n, char* out, std::size_t room,
                              Base64Alphabet alphabet) noexcept {
  return decodeStrict(kernel, in, n, out, room, alphabet);
}
Base64Result decodeStrictWith(Kernel kernel, const char16_t* in, std::size_t n, char* out, std::size_t room,
                              Base64Alphabet alphabet) noexcept {
  return decodeStrict(kernel, in, n, out, room, alphabet);
}

}  // namespace base64_internal

namespace {

// A `pad` of 0 means no padding, in the length as well as in the output. The length check comes
// before any store, so a failed call leaves `out` untouched.
template <class Unit>
Base64Result encodeInto(std::string_view bytes, std::span<Unit> out, Unit pad) noexcept {
  const std::size_t n = bytes.size(), length = base64EncodedLength(n, pad != 0);
  if (out.size() < length) return {Base64Error::OutputTooSmall, 0};
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  // Only whole groups are encoded in place, since encodeWith would write 4 units for a short one.
  // Four bytes unpadded have length 6: units 0-3 are written directly, and 2 digits are copied to
  // units 4 and 5.
  const std::size_t whole = n - n % 3;
  base64_internal::encodeWith(base64_internal::bestKernel(), in, whole, out.data());
  if (whole < n) {  // the short last group through a scratch group, so that nothing lands past `length`
    Unit last[4];
    base64_internal::encodeScalar(in + whole, n - whole, last);
    Unit* to = out.data() + whole / 3 * 4;
    const std::size_t digits = n - whole + 1;
    std::copy(last, last + digits, to);
    if (pad != 0) std::fill(to + digits, to + 4, pad);
  }
  return {Base64Error::None, length};
}

}  // namespace

Base64Result encodeBase64(std::string_view bytes, std::span<char> out, char pad) noexcept {
  return encodeInto(bytes, out, pad);
}
Base64Result encodeBase64(std::string_view bytes, std::span<char16_t> out, char16_t pad) noexcept {
  return encodeInto(bytes, out, pad);
}

Base64Result decodeBase64(std::string_view text, std::span<char> out, Base64Alphabet alphabet) noexcept {
  return base64_internal::decodeStrictWith(base64_internal::bestKernel(), text.data(), text.size(), out.data(),
                                           out.size(), alphabet);
}
Base64Result decodeBase64(std::u16string_view text, std::span<char> out, Base64Alphabet alphabet) noexcept {
  return base64_internal::decodeStrictWith(base64_internal::bestKernel(), text.data(), text.size(), out.data(),
                                           out.size(), alphabet);
}

std::string base64Encoded(std::string_view bytes) {
  // Exactly the padded length, so the encoder cannot run out of room and its result needs no
  // check.
  std::string out(base64EncodedLength(bytes.size(), true), '\0');
  (void)encodeBase64(bytes, std::span<char>(out));
  return out;
}

std::optional<std::string> base64Decoded(std::string_view text, Base64Alphabet alphabet) {
  // An upper bound: white space, padding and a short last group make the result smaller, hence the
  // resize to the count actually written.
  std::string out(base64DecodedRoom(text.size()), '\0');
  const Base64Result r = decodeBase64(text, std::span<char>(out), alphabet);
  if (r.error != Base64Error::None) return std::nullopt;
  out.resize(r.count);
  return out;
}

}  // namespace quillora
