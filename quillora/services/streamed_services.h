// SPDX-License-Identifier: Apache-2.0
// The services whose result on a text is the concatenation of their results
// on the text's pieces cut at line ends, and the chain that runs them piece
// by piece, so that `quillora run` can stream plain text in bounded memory.
// Beside them, in the same table, the services that stream as bytes cut
// anywhere between UTF-8 sequences (byte_stream.h), with their own state;
// such a service streams alone, not in a chain.
//
//   Quillora provider(desktop);
//   StreamedChain chain(provider, {"doUpperService", "doTrimService"});
//   for (each piece) {
//     auto result = chain.run(piece.data(), piece.size());
//     if (auto* error = std::get_if<std::u16string>(&result)) fail(*error);
//     write(std::get<std::string_view>(result));
//   }
//
// Each piece goes through the handlers themselves, on a pasteboard of its
// own; a piece goes through the services' byte forms (ascii_services.h)
// when every service of the chain has one that takes it: all ASCII, or, for
// the forms that edit only ASCII characters, free of white characters beyond
// ASCII; the case services map UTF-8 pieces beyond ASCII themselves
// (full_case_mapping.h), and hand a piece they cannot map alone to their
// handler, and the rest of the chain with it. The state carried from
// piece to piece is whether a stage's input so far ended with a feed, for
// the services that join runs of feeds, and the counts of a chain that ends
// with statistics.
//
// tests/services/streamed_services_test.cc checks every entry on random
// texts cut at random line ends against the whole-text result, byte for byte.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/services/ascii_services.h"
#include "quillora/services/byte_stream.h"
#include "quillora/services/quillora.h"
#include "quillora/services/statistics_service.h"

namespace quillora {

// How one service streams: its handler, its byte forms, and what it does at piece boundaries.
struct QUILLORA_API StreamedService {
  // The handler's message name ("doUpperService").
  std::string_view handler;
  // The byte form (ascii_services.h); null when there is none. It takes any
  // piece that classifyPiece finds free of white characters beyond ASCII,
  // unless `asciiOnly`.
  std::size_t (*ascii)(char* data, std::size_t size) = nullptr;
  // A piece's result ends at a line end when the piece did. Removing line
  // endings does not, so it may only end a chain.
  bool keepsLineEnds = true;
  // Runs of feeds become one LF: feeds that open a piece after input that
  // ended with a feed belong to a run whose LF was already written.
  bool joinsFeedRuns = false;
  // A byte form that writes into a buffer of its own, in place of `ascii`:
  // the room it needs, then the result written there; answers its size.
  std::size_t (*asciiRoom)(const char* data, std::size_t size) = nullptr;
  std::size_t (*asciiInto)(const char* data, std::size_t size, char* out) = nullptr;
  // A byte-stream service: a fresh stream for each input. Null for those
  // served piece by piece through their handlers.
  std::unique_ptr<ByteStream> (*stream)() = nullptr;
  // The byte form takes only pieces that are all ASCII: the service changes
  // characters beyond ASCII too (case, transliteration).
  bool asciiOnly = false;
  // For such a service, a form for the other pieces, into a buffer of its
  // own of utf8Room(size) bytes; none when the piece needs the handler.
  std::size_t (*utf8Room)(std::size_t size) = nullptr;
  std::optional<std::size_t> (*utf8Into)(std::string_view piece, char* out) = nullptr;
  // Statistics: the text passes unchanged, counted on the way; the caller
  // presents the counts once the text has ended (StreamedChain::statistics).
  bool counts = false;
};

// The table, one entry per streamed handler.
[[nodiscard]] QUILLORA_API std::span<const StreamedService> streamedServices();
// The entry of `handler`, or null when it does not stream.
[[nodiscard]] QUILLORA_API const StreamedService* streamedService(std::string_view handler);
// Whether the chain of these handlers, in this order, streams: every member
// is in the table and only the last may lose line ends; or the chain is one
// byte-stream service.
[[nodiscard]] QUILLORA_API bool streamsChain(std::span<const std::string> handlers);

// A chain of streamed services run piece by piece, as described above.
class QUILLORA_API StreamedChain {
 public:
  // `handlers` must stream as a chain (streamsChain) of services served
  // through their handlers.
  StreamedChain(Quillora& provider, std::span<const std::string> handlers);

  // Runs the chain on the next piece of the text: valid UTF-8 that ends
  // with a line end (a CR only when the text does not go on with LF), or the
  // text's last piece. The piece's bytes may be overwritten. Answers the
  // result's UTF-8, valid until the next call, or the error message a
  // service set (then the chain is spent).
  [[nodiscard]] std::variant<std::string_view, std::u16string> run(char* data, std::size_t size);
  // The same for a piece whose bytes the caller has classified already.
  [[nodiscard]] std::variant<std::string_view, std::u16string> run(char* data, std::size_t size, PieceBytes bytes);

  // Whether the chain serves a piece beyond ASCII differently by whether it
  // holds white characters there; when not, a caller that knows a piece is
  // not all ASCII may pass it as WhiteBeyondAscii without classifying it.
  [[nodiscard]] bool tellsWhiteApart() const { return !withWhite_; }

  // Whether the handler at `stage` wrote its result for some piece; a
  // service that never wrote changed nothing.
  [[nodiscard]] bool wrote(std::size_t stage) const { return stages_[stage].wrote; }
  [[nodiscard]] std::size_t size() const { return stages_.size(); }
  // The counts of the text so far when the chain ends with statistics, else null.
  [[nodiscard]] const StatisticsOfUtf8* statistics() const { return counting_ ? &statistics_ : nullptr; }

  // Byte forms on (the default) or off, so tests can hold the two paths
  // against each other.
  void useAsciiForms(bool use) { ascii_ = use; }

 private:
  struct Stage {
    const StreamedService* service;
    bool afterFeed = false;  // the input so far ended with a feed
    bool wrote = false;
  };
  std::variant<std::string_view, std::u16string> runBytes(char* data, std::size_t size, bool ascii);
  // The stages from `from` on, through their handlers.
  std::variant<std::string_view, std::u16string> runUtf16(std::string_view piece, std::size_t from = 0);
  // The buffer of grown_ that the next out-of-place stage writes, `room` bytes at least.
  char* nextBuffer(int& held, std::size_t room);

  Quillora& provider_;
  std::vector<Stage> stages_;
  bool ascii_ = true, allAscii_ = true;
  // Every stage has a form for pieces beyond ASCII free of white characters
  // there; for those with white characters there.
  bool beyondAscii_ = true, withWhite_ = true;
  bool counting_ = false;
  StatisticsOfUtf8 statistics_;
  std::string out_;
  // Where the out-of-place byte forms write, kept from piece to piece: a stage
  // reads one and writes the other.
  std::string grown_[2];
};

}  // namespace quillora
