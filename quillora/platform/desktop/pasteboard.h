// SPDX-License-Identifier: Apache-2.0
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
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/text/pasteboard_types.h"

namespace quillora {

// A named pasteboard: typed contents declared, written and read through the desktop's back-end.
class QUILLORA_API Pasteboard {
 public:
  // The pasteboard of this name (NSGeneralPboard is the shared one).
  explicit Pasteboard(std::string name) : name_(std::move(name)) {}

  // Its name.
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
  // The data of a type as stored, without a copy; nullptr unless it was set
  // with setData. Plain text read from a file stays its UTF-8 bytes here.
  [[nodiscard]] const Data* storedData(std::string_view type) const;
  // A pasteboard that lends its text hands the plain text it holds to a
  // reader that writes a result back, by move instead of a copy: a chain of
  // services on one large text then holds it once. Off unless asked for; a
  // desktop's pasteboard keeps what it holds.
  void setLendsText(bool lends) { lendsText_ = lends; }
  [[nodiscard]] bool lendsText() const { return lendsText_; }
  // The UTF-16 text of `type`, moved out, when the pasteboard lends it and
  // holds it as set with setString; the type then holds nothing until the
  // next declareTypes. None otherwise, and nothing changes.
  [[nodiscard]] std::optional<std::u16string> takeString(std::string_view type);
  // True from a takeString until the next declareTypes: a reader took the
  // text and wrote nothing back.
  [[nodiscard]] bool lent() const { return lent_; }
  // Puts a taken text back, unchanged, for a reader that writes nothing
  // after all: the pasteboard is as it was before the take. Nothing happens
  // unless a text of `type` is out on loan.
  void giveBack(std::u16string text, std::string_view type);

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
  bool lendsText_ = false;
  bool lent_ = false;
};

}  // namespace quillora
