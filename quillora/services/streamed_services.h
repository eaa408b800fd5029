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
// own; a piece that is all ASCII goes through the services' byte forms
// (ascii_services.h) when every service of the chain has one. The one state
// carried from piece to piece is whether a stage's input so far ended with a
// feed, for the services that join runs of feeds.
//
// tests/services/streamed_services_test.cc checks every entry on random
// texts cut at random line ends against the whole-text result, byte for byte.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/services/byte_stream.h"
#include "quillora/services/quillora.h"

namespace quillora {

// How one service streams: its handler, its byte forms, and what it does at piece boundaries.
struct QUILLORA_API StreamedService {
  // The handler's message name ("doUpperService").
  std::string_view handler;
  // The byte form for pieces that are all ASCII; null when there is none.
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

  // Whether the handler at `stage` wrote its result for some piece; a
  // service that never wrote changed nothing.
  [[nodiscard]] bool wrote(std::size_t stage) const { return stages_[stage].wrote; }
  [[nodiscard]] std::size_t size() const { return stages_.size(); }

  // Byte forms on (the default) or off, so tests can hold the two paths
  // against each other.
  void useAsciiForms(bool use) { ascii_ = use; }

 private:
  struct Stage {
    const StreamedService* service;
    bool afterFeed = false;  // the input so far ended with a feed
    bool wrote = false;
  };
  std::variant<std::string_view, std::u16string> runAscii(char* data, std::size_t size);
  std::variant<std::string_view, std::u16string> runUtf16(std::string_view piece);

  Quillora& provider_;
  std::vector<Stage> stages_;
  bool ascii_ = true, allAscii_ = true;
  std::string out_;
  // Where the out-of-place byte forms write, kept from piece to piece: a stage
  // reads one and writes the other.
  std::string grown_[2];
};

}  // namespace quillora
