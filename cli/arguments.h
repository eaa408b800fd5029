// SPDX-License-Identifier: Apache-2.0
// Command-line options as GNU programs take them, on getopt_long.
//
//   constexpr OptionSpec kOptions[] = {{"out", 'o', OptionSpec::Required}, {"strict"}};
//   auto parsed = parseArguments({"upper", "-o", "x.txt", "a.txt"}, kOptions);
//   if (auto* error = std::get_if<std::string>(&parsed)) return usageError(*error, "run");
//   Arguments& a = std::get<Arguments>(parsed);   // a.operands: upper, a.txt
//
// Options and operands may come in any order; "--" ends the options and "-"
// is an operand. A long option may be shortened to any prefix that names only
// it. A required value follows as the next argument or after '='
// ("--out x", "--out=x", "-o x", "-ox"); an optional one only after '=' or
// attached to the short form ("--in-place=.bak", "-i.bak").
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillora::cli {

struct OptionSpec {
  enum Argument { None, Required, Optional };
  std::string_view name;  // the long name, without "--"
  char shortName = 0;     // 0 for none
  Argument argument = None;
};

struct ParsedOption {
  std::string_view name;  // the option's long name
  std::optional<std::string> value;
};

struct Arguments {
  std::vector<ParsedOption> options;  // in the order given
  std::vector<std::string> operands;  // in the order given

  [[nodiscard]] bool has(std::string_view name) const;
  // Every value given to the option, in order.
  [[nodiscard]] std::vector<std::string> values(std::string_view name) const;
};

// The options and operands of `args` (the arguments after the command name),
// or the translated message for what is wrong: an unknown or ambiguous
// option, a missing value, a value given to an option that takes none.
[[nodiscard]] std::variant<Arguments, std::string> parseArguments(const std::vector<std::string_view>& args,
                                                                  std::span<const OptionSpec> specs);

// The arguments of `command` as parseArguments reads them, or the exit status
// the command ends with at once: a usage error, reported, or its help (with
// --help), printed.
[[nodiscard]] std::variant<Arguments, int> commandArguments(const std::vector<std::string_view>& args,
                                                            std::span<const OptionSpec> specs,
                                                            std::string_view command);

}  // namespace quillora::cli
