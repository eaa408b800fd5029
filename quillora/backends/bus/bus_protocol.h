// SPDX-License-Identifier: Apache-2.0
// How a service request travels on the session bus: names, signatures and
// the pasteboard's wire form, shared by the provider and its callers.
//
//   bus name     org.quillora.<port>          org.quillora.Quillora
//   object       /org/quillora/<port>         /org/quillora/Quillora
//   interface    org.quillora.Services
//   method       the handler's name           doUpperService
//   in           s user data, s pasteboard name, as types, a{say} data by type
//   out          b written, as types, a{say} data by type, s error ("" for none)
//
// Types are the pasteboard type names (NSStringPboardType, ...); plain text
// travels as UTF-8. A type may be listed without data. "written" tells
// whether the handler wrote the pasteboard at all.
#pragma once

#include <systemd/sd-bus.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/desktop/pasteboard.h"

namespace quillora::bus {

inline constexpr std::string_view kInterface = "org.quillora.Services";
inline constexpr const char* kRequestSignature = "ssasa{say}";
inline constexpr const char* kReplySignature = "basa{say}s";

// Bounds on what a pasteboard on the bus may hold. The bus itself carries at
// most 128 MiB a message; the limit leaves room for a result that grows.
inline constexpr std::size_t kMaxContentsBytes = std::size_t{32} << 20;
inline constexpr std::size_t kMaxTypes = 32;
inline constexpr std::size_t kMaxNameBytes = 255;

// The bus name and object path of a port; none for a port that cannot be part
// of a bus name (letters, digits, '_' and '-', not starting with a digit).
[[nodiscard]] QUILLORA_API std::optional<std::string> busNameForPort(std::string_view port);
[[nodiscard]] QUILLORA_API std::optional<std::string> objectPathForPort(std::string_view port);

// The most one array may hold on the bus (2^26 bytes, the D-Bus limit). The
// data map a{say} is one array, so all of a pasteboard's data together must
// stay below it; a message that breaks the limit makes the bus drop the
// connection that sent it, and every call queued on it.
inline constexpr std::size_t kMaxArrayBytes = std::size_t{1} << 26;

// Appends `as` and `a{say}`: the pasteboard's types and the data of each.
// Answers -E2BIG, having appended nothing more of the data, when the data
// map would outgrow kMaxArrayBytes.
QUILLORA_API int appendContents(sd_bus_message* m, const Pasteboard& pboard);

// Reads `as` and `a{say}` into `pboard` (declared afresh). Answers what is
// wrong with them, or none. Contents over the limits, data for an undeclared
// type and a type given twice are wrong; `pboard` is then left empty. A
// caller reading an answer allows more (a result may outgrow its request).
[[nodiscard]] QUILLORA_API std::optional<std::string> readContents(sd_bus_message* m, Pasteboard& pboard,
                                                      std::size_t maxBytes = kMaxContentsBytes);

// The text of a failed sd-bus call: the error's message, else strerror.
[[nodiscard]] QUILLORA_API std::string busErrorText(int r, const sd_bus_error* error);

}  // namespace quillora::bus
