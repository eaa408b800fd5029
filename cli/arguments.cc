// SPDX-License-Identifier: Apache-2.0
#include "cli/arguments.h"

#include <getopt.h>

#include "cli/help.h"
#include "cli/messages.h"

namespace quillora::cli {

namespace {

// Long options report as 256 + their index, clear of every short option.
constexpr int kLongBase = 256;

}  // namespace

bool Arguments::has(std::string_view name) const {
  for (const ParsedOption& o : options)
    if (o.name == name) return true;
  return false;
}

// Repeated options give one entry each, in command-line order. An option given without a value
// adds nothing, so has() can be true while this list is empty.
std::vector<std::string> Arguments::values(std::string_view name) const {
  std::vector<std::string> out;
  for (const ParsedOption& o : options)
    if (o.name == name && o.value) out.push_back(*o.value);
  return out;
}

// Returns the parsed options and operands, or a translated message for the first error met;
// nothing is printed here. getopt_long keeps its state in globals, so two parses must not overlap.
std::variant<Arguments, std::string> parseArguments(const std::vector<std::string_view>& args,
                                                    std::span<const OptionSpec> specs) {
  // getopt_long starts at index 1, so a program name fills slot 0. The argv pointers refer into
  // these strings, which must not be added to or moved afterwards.
  std::vector<std::string> store{"quillora"};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : store) argv.push_back(s.data());
  argv.push_back(nullptr);

  std::vector<std::string> names;
  // longOptions keeps c_str() pointers into these strings. Without the reserve, growth would move
  // them and leave earlier pointers dangling.
  names.reserve(specs.size());
  std::vector<option> longOptions;
  // ':' first: a missing value answers ':' instead of '?'.
  std::string shortOptions = ":";
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const OptionSpec& s = specs[i];
    names.emplace_back(s.name);
    int hasArg = s.argument == OptionSpec::Required   ? required_argument
                 : s.argument == OptionSpec::Optional ? optional_argument
                                                      : no_argument;
    // With a null flag, getopt_long returns the last field: the third spec answers 258, which
    // specOf turns back into specs[2].
    longOptions.push_back({names.back().c_str(), hasArg, nullptr, kLongBase + static_cast<int>(i)});
    if (s.shortName) {
      shortOptions += s.shortName;
      if (s.argument != OptionSpec::None) shortOptions += ':';
      if (s.argument == OptionSpec::Optional) shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  auto specOf = [&](int value) -> const OptionSpec* {
    if (value >= kLongBase && value < kLongBase + static_cast<int>(specs.size())) return &specs[value - kLongBase];
    for (const OptionSpec& s : specs)
      if (s.shortName && s.shortName == value) return &s;
    return nullptr;
  };
  auto spelled = [](const OptionSpec& s, bool asShort) {
    return asShort && s.shortName ? "-" + std::string(1, s.shortName) : "--" + std::string(s.name);
  };

  Arguments out;
  const int argc = static_cast<int>(store.size());
  opterr = 0;
  optind = 0;  // glibc: start afresh, whatever an earlier parse left
  for (;;) {
    int index = -1;
    int c = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), &index);
    if (c == -1) break;
    // After a long option, optind is already past its word, hence the step back.
    const std::string given = optind >= 1 && optind - 1 < argc ? argv[optind - 1] : "";
    if (c == ':') {
      const OptionSpec* s = specOf(optopt);
      return tr(u"option '%@' needs a value", {s ? spelled(*s, optopt < kLongBase) : given});
    }
    if (c == '?') {
      // For '?', optopt holds a long option's number only when a known option was given an
      // unwanted "=value". It is the character for an unknown short option, and 0 for an unknown
      // or ambiguous long one.
      if (const OptionSpec* s = optopt >= kLongBase ? specOf(optopt) : nullptr)
        return tr(u"option '%@' takes no value", {spelled(*s, false)});
      if (optopt) return tr(u"unknown option '-%@'", {std::string(1, static_cast<char>(optopt))});
      std::string_view word = given;
      word = word.substr(0, word.find('='));
      std::string_view prefix = word.substr(word.starts_with("--") ? 2 : 0);
      std::string matches;
      int count = 0;
      // With specs "verbose" and "version", "--ver=1" is cut to "ver" and both are listed as
      // candidates.
      for (const OptionSpec& s : specs) {
        if (!prefix.empty() && s.name.starts_with(prefix)) {
          matches += (count++ ? ", --" : "--") + std::string(s.name);
        }
      }
      if (count > 1) return tr(u"option '%@' is ambiguous: %@", {word, matches});
      return tr(u"unknown option '%@'", {word});
    }
    const OptionSpec* s = specOf(c);
    if (!s) return tr(u"unknown option '%@'", {given});
    ParsedOption o{s->name, std::nullopt};
    // optarg is null when no value was given, so "--name=" stores an empty value, distinct from
    // none.
    if (optarg) o.value = optarg;
    out.options.push_back(std::move(o));
  }
  // getopt_long has by default moved the operands behind the options, so they start at optind.
  for (int i = optind; i < argc; ++i) out.operands.emplace_back(argv[i]);
  return out;
}

// The int is what usageError or printHelp returned, and the command should then stop. A parse
// error wins over "help".
std::variant<Arguments, int> commandArguments(const std::vector<std::string_view>& args,
                                              std::span<const OptionSpec> specs, std::string_view command) {
  auto parsed = parseArguments(args, specs);
  if (auto* wrong = std::get_if<std::string>(&parsed)) return usageError(*wrong, command);
  Arguments& a = std::get<Arguments>(parsed);
  if (a.has("help")) return printHelp(command);
  return std::move(a);
}

}  // namespace quillora::cli
