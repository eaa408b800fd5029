// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/desktop/pasteboard.h"

#include <algorithm>

#include "quillora/platform/text/utf.h"

namespace quillora {

bool Pasteboard::hasType(std::string_view type) const {
  return std::find(types_.begin(), types_.end(), type) != types_.end();
}

std::optional<Data> Pasteboard::dataForType(std::string_view type) const {
  auto it = contents_.find(type);
  if (it == contents_.end()) return std::nullopt;
  if (const auto* data = std::get_if<Data>(&it->second)) return *data;
  return utf8FromUtf16(std::get<std::u16string>(it->second));
}

std::optional<std::u16string> Pasteboard::stringForType(std::string_view type) const {
  auto it = contents_.find(type);
  if (it == contents_.end()) return std::nullopt;
  if (const auto* text = std::get_if<std::u16string>(&it->second)) return *text;
  std::u16string text;
  if (decodeUtf8(std::get<Data>(it->second), text).status != Utf8Status::Ok) return std::nullopt;
  return text;
}

const std::u16string* Pasteboard::storedString(std::string_view type) const {
  auto it = contents_.find(type);
  return it == contents_.end() ? nullptr : std::get_if<std::u16string>(&it->second);
}

const Data* Pasteboard::storedData(std::string_view type) const {
  auto it = contents_.find(type);
  return it == contents_.end() ? nullptr : std::get_if<Data>(&it->second);
}

std::optional<std::u16string> Pasteboard::takeString(std::string_view type) {
  if (!lendsText_) return std::nullopt;
  auto it = contents_.find(type);
  if (it == contents_.end()) return std::nullopt;
  auto* text = std::get_if<std::u16string>(&it->second);
  if (!text) return std::nullopt;
  std::u16string taken = std::move(*text);
  contents_.erase(it);
  lent_ = true;
  return taken;
}

void Pasteboard::giveBack(std::u16string text, std::string_view type) {
  if (!lent_ || !hasType(type) || contents_.contains(type)) return;
  contents_.emplace(std::string(type), Contents(std::move(text)));
  lent_ = false;
}

void Pasteboard::declareTypes(std::vector<std::string> types) {
  ++changeCount_;
  lent_ = false;
  contents_.clear();
  types_.clear();
  for (auto& t : types)
    if (!hasType(t)) types_.push_back(std::move(t));
}

bool Pasteboard::setData(Data data, std::string_view type) {
  if (!hasType(type)) return false;
  contents_.insert_or_assign(std::string(type), Contents(std::move(data)));
  return true;
}

bool Pasteboard::setString(std::u16string text, std::string_view type) {
  if (!hasType(type)) return false;
  contents_.insert_or_assign(std::string(type), Contents(std::move(text)));
  return true;
}

}  // namespace quillora
