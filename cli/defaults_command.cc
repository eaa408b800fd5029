// SPDX-License-Identifier: Apache-2.0
#include "cli/defaults_command.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/messages.h"
#include "quillora/platform/system/defaults_syntax.h"
#include "quillora/platform/system/key_value_file.h"
#include "quillora/platform/system/property_list.h"
#include "quillora/platform/system/user_defaults.h"
#include "quillora/platform/text/utf.h"

namespace quillora::cli {

namespace {

using Type = PropertyList::Type;

// kNoSuchKey answers both a read and a delete of a missing key. kNotWritten also covers a change
// refused because the file on disk was never read.
constexpr int kDone = 0, kNoSuchKey = 1, kBadUsage = 2, kNotWritten = 5;

// The line breaks matter: usage prints each line as a separate diagnostic.
constexpr const char* kUsage =
    "use 'defaults read [KEY]', 'defaults write KEY VALUE', 'defaults write KEY -TYPE VALUE...'\n"
    "  (-string, -int, -float, -bool, -date, -data, -array, -array-add, -dict, -dict-add)\n"
    "  or 'defaults delete KEY'";

// Only the first line carries the "defaults: " prefix. The answer is kBadUsage whatever the
// message, so callers can return the call itself.
int usage(const std::string& message) {
  // Each line of the message a diagnostic line of its own.
  std::string_view rest = message;
  // Testing `first` as well lets an empty message still print one line.
  for (bool first = true; !rest.empty() || first; first = false) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    printError((first ? "defaults: " : "") + std::string(rest.substr(0, end)));
    // Steps over the line break too, but not past the end, which remove_prefix does not allow.
    // With "a\nb", end is 1 and two characters go; then "b" has no break, end is its size 1, and
    // one character goes.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  std::fputs("Try 'quillora --help' for more information.\n", stderr);
  return kBadUsage;
}

// The type a scalar flag names; none for anything else.
std::optional<Type> scalarFlag(std::string_view flag) {
  // Some types have two spellings. The container flags are left out on purpose: valueToWrite tells
  // them apart by their names, and inside a container they count as no type flag.
  if (flag == "-string") return Type::text;
  if (flag == "-int" || flag == "-integer") return Type::integer;
  if (flag == "-float" || flag == "-real") return Type::real;
  if (flag == "-bool" || flag == "-boolean") return Type::boolean;
  if (flag == "-date") return Type::date;
  if (flag == "-data") return Type::data;
  return std::nullopt;
}

// A value that is none means failure, and only then is error meant to be read. Callers test
// value.isNone() and not whether error is empty.
struct Parsed {
  PropertyList value;
  std::string error;  // when value is none
};

// A word of the command line as a value of `type`; a text is the word itself.
Parsed scalar(std::string_view text, Type type) {
  // A text skips the literal parser, so digits or quotes in it stay as typed: `4` without a flag
  // is the text "4", not a number.
  if (type == Type::text) {
    if (firstInvalidUtf8(text)) return {{}, "a text that is not valid UTF-8"};
    return {PropertyList::text(utf16FromUtf8(text)), {}};
  }
  const DefaultsLiteralResult r = parseDefaultsLiteral(text, type);
  if (r.ok()) return {r.value, {}};
  // The parser's error is joined on after "is", so it has to read as the end of that sentence.
  return {{}, "'" + std::string(text) + "' is " + r.error};
}

// The values of -array (or the value half of -dict pairs): each a text, or a
// scalar flag and its value.
struct Values {
  // The words are views into the command line and must not outlive it. `at` is the next word not
  // yet taken; the -dict loop moves it as well, to take the keys between the values.
  std::vector<std::string_view> words;
  std::size_t at = 0;
  std::string error;

  bool more() const { return at < words.size(); }
  // Call only while more() holds, as the first word is taken without a check. It uses up one word
  // for a text and two for a flag with its value, and answers none on failure.
  PropertyList next() {
    const std::string_view word = words[at++];
    const std::optional<Type> type = scalarFlag(word);
    if (!type) {
      // A dash followed by anything but a digit is taken for a mistyped flag. So "-5" and a lone
      // "-" are texts, while "-x" is refused.
      if (!word.empty() && word[0] == '-' && word.size() > 1 && !(word[1] >= '0' && word[1] <= '9')) {
        error = "'" + std::string(word) + "' is no type flag here";
        return {};
      }
      return scalar(word, Type::text).value;
    }
    if (!more()) {
      error = std::string(word) + " needs a value";
      return {};
    }
    // The word after a flag is not tested for being a flag itself, so `-string -x` is the way to
    // put the text "-x" into a container.
    Parsed p = scalar(words[at++], *type);
    if (p.value.isNone()) error = p.error;
    return p.value;
  }
};

// Checks a value for a key that Quillora reads itself.
std::optional<std::string> checkKnownKey(std::string_view key, const PropertyList& value) {
  // Answers a message when the value is refused and nothing when it may be stored. Keys other than
  // this one pass unchecked.
  if (key != "TabulatorWidth") return std::nullopt;
  if (value.type() == Type::integer) return std::nullopt;
  // A number written without -int arrives as a text, so its form is checked here. " +4 " passes:
  // the blanks go, then one sign, and "4" is all digits.
  if (const std::u16string* text = value.asText()) {
    std::u16string_view s = *text;
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    if (!s.empty() && (s.front() == u'+' || s.front() == u'-')) s.remove_prefix(1);
    // Starts false for an empty rest, so blanks alone or a lone sign are refused.
    bool digits = !s.empty();
    for (const char16_t c : s) digits = digits && c >= u'0' && c <= u'9';
    if (digits) return std::nullopt;
    return "TabulatorWidth must be a whole number, such as 4 (tab stops lie 2 to 99 columns apart), not '" +
           utf8FromUtf16(*text) + "'";
  }
  // Reached by types that are neither integer nor text, such as a real or an array, which have no
  // text to quote in the message.
  return "TabulatorWidth must be a whole number, such as 4 (tab stops lie 2 to 99 columns apart)";
}

std::string typeWord(const PropertyList& v) { return std::string(defaultsTypeName(v.type()).value_or("nothing")); }

// What -array or -dict (`adding`: -array-add, -dict-add) starts from: a new
// container, or a copy of the one stored, so that the stored value stays as
// it is until the new one replaces it. None, with the reason, when the key
// holds something else.
Parsed startingContainer(std::string_view key, Type type, bool adding, UserDefaults& defaults) {
  PropertyList fresh = type == Type::array ? PropertyList::array() : PropertyList::dictionary();
  // Without `adding` the store is not asked at all, so -array and -dict replace a value of any
  // type. With it, a missing key leads to the fresh container below.
  const PropertyList existing = adding ? defaults.objectForKey(key) : PropertyList();
  if (existing.isNone()) return {fresh, {}};
  if (existing.type() != type) {
    return {{}, std::string(key) + " holds a " + typeWord(existing) + ", not " +
                    (type == Type::array ? "an array" : "a dictionary")};
  }
  return {existing.shallowCopy(), {}};
}

// The value `write KEY ...` stores, or why there is none.
Parsed valueToWrite(std::string_view key, const std::vector<std::string_view>& rest, UserDefaults& defaults) {
  // A single word that is no flag is stored as it stands, even "-x", since the dash test in Values
  // applies only inside containers. `rest` must hold at least one word; defaultsCommand sees to
  // that by asking for three arguments.
  if (rest.size() == 1 && !scalarFlag(rest[0]) && rest[0] != "-array" && rest[0] != "-array-add" &&
      rest[0] != "-dict" && rest[0] != "-dict-add") {
    return scalar(rest[0], Type::text);
  }
  const std::string_view flag = rest[0];
  if (const std::optional<Type> type = scalarFlag(flag)) {
    // The flag and exactly one value: `-int 4 5` and a bare `-int` both end here.
    if (rest.size() != 2) return {{}, std::string(flag) + " takes one value"};
    return scalar(rest[1], *type);
  }
  // Everything after the flag. With no words left the loops below do not run, so `-array` alone
  // stores an empty array and `-array-add` alone keeps the elements there are.
  Values values{{rest.begin() + 1, rest.end()}, 0, {}};
  if (flag == "-array" || flag == "-array-add") {
    Parsed start = startingContainer(key, Type::array, flag == "-array-add", defaults);
    if (start.value.isNone()) return start;
    PropertyList array = start.value;
    while (values.more()) {
      PropertyList e = values.next();
      if (e.isNone()) return {{}, values.error};
      array.addObject(std::move(e));
    }
    return {array, {}};
  }
  if (flag == "-dict" || flag == "-dict-add") {
    Parsed start = startingContainer(key, Type::dictionary, flag == "-dict-add", defaults);
    if (start.value.isNone()) return start;
    PropertyList dict = start.value;
    while (values.more()) {
      // The key is taken raw, without looking for flags: in `-dict -int 4` the key is "-int" and
      // its value the text "4".
      const std::string_view entryKey = values.words[values.at++];
      if (!values.more()) return {{}, "the key '" + std::string(entryKey) + "' has no value"};
      PropertyList v = values.next();
      if (v.isNone()) return {{}, values.error};
      if (firstInvalidUtf8(entryKey)) return {{}, "a key that is not valid UTF-8"};
      dict.setObjectForKey(std::move(v), utf16FromUtf8(entryKey));
    }
    return {dict, {}};
  }
  // Several words without a leading flag also end here, as in `write KEY two words`, which needs
  // quotes in the shell to be one text.
  return {{}, "'" + std::string(flag) + "' is no type flag"};
}

// Called after the change has been made in `defaults`; this step brings it to the file and turns a
// failure into a message and exit status.
int store(UserDefaults& defaults) {
  if (defaults.synchronize()) return kDone;
  // Said once already, by reportUnreadDefaults.
  if (defaults.readProblem()) return kNotWritten;
  // A stated reason for refusing comes first; the general message with the file's path is for when
  // there is none.
  if (const auto why = defaults.writeRefusal()) {
    printError(*why);
  } else {
    printError("cannot write " + defaults.file().string());
  }
  return kNotWritten;
}

int read(const std::vector<std::string_view>& args, UserDefaults& defaults) {
  if (args.size() == 1) {
    for (const auto& [key, value] : defaults.dictionaryRepresentation()) {
      if (const auto line = formatDefaultsEntry(key, value)) std::printf("%s\n", line->c_str());
    }
    return kDone;
  }
  // A key of invalid form is reported as having no value, with status 1, whereas write and delete
  // treat it as bad usage.
  const PropertyList value = isValidKeyValueKey(args[1]) ? defaults.objectForKey(args[1]) : PropertyList();
  if (value.isNone()) {
    printError("no value for '" + std::string(args[1]) + "'");
    return kNoSuchKey;
  }
  // A text is printed bare, without the quoting of a literal, so that a script can use it
  // directly.
  if (const std::u16string* text = value.asText()) {
    std::printf("%s\n", utf8FromUtf16(*text).c_str());
  } else if (const auto literal = defaultsLiteral(value)) {
    std::printf("%s\n", literal->c_str());
  }
  return kDone;
}

}  // namespace

// store stays silent about an unread file because it counts on this message, so call this before a
// command that may write.
void reportUnreadDefaults(UserDefaults& defaults) {
  if (const auto why = defaults.readProblem()) printError(*why);
}

// A known verb with the wrong number of words matches no branch and falls through to the usage
// text at the end.
int defaultsCommand(const std::vector<std::string_view>& args, UserDefaults& defaults) {
  if (args.empty()) return usage(kUsage);
  const std::string_view verb = args[0];
  if (verb == "read" && args.size() <= 2) return read(args, defaults);
  if (verb == "delete" && args.size() == 2) {
    if (!isValidKeyValueKey(args[1])) return usage("'" + std::string(args[1]) + "' is not a valid key");
    // Looked up first, so deleting a missing key answers 1 and does not touch the file.
    if (defaults.objectForKey(args[1]).isNone()) {
      printError("no value for '" + std::string(args[1]) + "'");
      return kNoSuchKey;
    }
    defaults.removeObjectForKey(args[1]);
    return store(defaults);
  }
  if (verb == "write" && args.size() >= 3) {
    const std::string_view key = args[1];
    if (!isValidKeyValueKey(key)) return usage("'" + std::string(key) + "' is not a valid key");
    // The value is built and checked in full before `defaults` changes, so an error in any word
    // leaves the stored value as it was.
    const Parsed p = valueToWrite(key, {args.begin() + 2, args.end()}, defaults);
    if (p.value.isNone()) return usage(p.error);
    if (const auto problem = checkKnownKey(key, p.value)) {
      printError(*problem);
      return kBadUsage;
    }
    // A value or key the defaults refuse shows up as this exception. It is reported as bad usage,
    // and store is not reached.
    try {
      defaults.setObjectForKey(p.value, key);
    } catch (const std::invalid_argument& e) {
      return usage(e.what());
    }
    return store(defaults);
  }
  return usage(kUsage);
}

}  // namespace quillora::cli
