// Pasteboards: named stores of data by type, and the text they carry.
//
//   Pasteboard pb("svc-1");
//   pb.declareTypes({std::string(NSStringPboardType)});
//   pb.setString(u"hello", NSStringPboardType);
//
// Data is raw bytes (std::string used as a byte buffer). A plain string set with
// setString stays UTF-16 and reads back as data in UTF-8.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "host/platform/attributed_text.h"

namespace quillora {

using Data = std::string;  // bytes

inline constexpr std::string_view NSRTFDPboardType = "NeXT RTFD pasteboard type";
inline constexpr std::string_view NSRTFPboardType = "NeXT Rich Text Format v1.0 pasteboard type";
inline constexpr std::string_view NSStringPboardType = "NSStringPboardType";
inline constexpr std::string_view NSGeneralPboard = "Apple CFPasteboard general";

class Pasteboard {
 public:
  explicit Pasteboard(std::string name) : name_(std::move(name)) {}

  [[nodiscard]] const std::string& name() const { return name_; }
  // The types held, in the order they were declared.
  [[nodiscard]] const std::vector<std::string>& types() const { return types_; }
  [[nodiscard]] bool hasType(std::string_view type) const;

  // Contents of a declared type, or nothing when the type holds none.
  [[nodiscard]] std::optional<Data> dataForType(std::string_view type) const;
  // Text of a declared type (data is read as UTF-8; invalid UTF-8 gives nothing).
  [[nodiscard]] std::optional<std::u16string> stringForType(std::string_view type) const;

  // The text of a type as stored, without a copy; nullptr unless it was set
  // with setString. For transports that hand large results on.
  [[nodiscard]] const std::u16string* storedString(std::string_view type) const;
  // Counts declareTypes calls: tells whether anything was written.
  [[nodiscard]] int changeCount() const { return changeCount_; }

  // Empties the pasteboard and announces exactly these types.
  void declareTypes(std::vector<std::string> types);
  // Sets contents of a declared type; returns false for an undeclared type.
  bool setData(Data data, std::string_view type);
  bool setString(std::u16string text, std::string_view type);

 private:
  using Contents = std::variant<Data, std::u16string>;
  std::string name_;
  std::vector<std::string> types_;
  std::map<std::string, Contents, std::less<>> contents_;
  int changeCount_ = 0;
};

// What the pasteboard reading operations return and the writing ones accept:
// none (monostate), plain text, or styled text. Copies keep the kind.
using PasteboardText = std::variant<std::monostate, std::u16string, AttributedText>;

[[nodiscard]] inline bool isNone(const PasteboardText& t) {
  return std::holds_alternative<std::monostate>(t);
}

// Calls f with the plain or the styled text; does nothing for none. Lets one
// overloaded operation serve both kinds: withText(t, [](auto& s) { trim(s); }).
template <class Text, class F>
  requires std::is_same_v<std::remove_const_t<Text>, PasteboardText>
void withText(Text& text, F&& f) {
  if (auto* plain = std::get_if<std::u16string>(&text)) f(*plain);
  else if (auto* styled = std::get_if<AttributedText>(&text)) f(*styled);
}

}  // namespace quillora
