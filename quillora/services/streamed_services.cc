// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/streamed_services.h"

#include <algorithm>
#include <array>

#include "quillora/platform/text/utf.h"
#include "quillora/services/ascii_services.h"
#include "quillora/services/base64_services.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

unsigned tabWidth() { return static_cast<unsigned>(Quillora::tabs()); }

constexpr std::array kTable = {
    StreamedService{.handler = "doUpperService", .ascii = asciiUppercase, .asciiOnly = true},
    StreamedService{.handler = "doLowerService", .ascii = asciiLowercase, .asciiOnly = true},
    StreamedService{"doCapitalizeWordsService"},
    StreamedService{"doShiftLeftService"},
    StreamedService{"doShiftRightService"},
    StreamedService{.handler = "doEntabService",
                    .asciiRoom = asciiNoGrowthRoom,
                    .asciiInto = [](const char* d, std::size_t n, char* out) { return asciiEntab(d, n, tabWidth(), out); }},
    StreamedService{.handler = "doDetabService",
                    .asciiRoom = [](const char* d, std::size_t n) { return asciiDetabRoom(d, n, tabWidth()); },
                    .asciiInto = [](const char* d, std::size_t n, char* out) { return asciiDetab(d, n, tabWidth(), out); }},
    StreamedService{.handler = "doTrimLeftService",
                    .asciiRoom = asciiNoGrowthRoom,
                    .asciiInto = [](const char* d, std::size_t n, char* out) { return asciiTrimLines(d, n, true, false, out); }},
    StreamedService{.handler = "doTrimRightService",
                    .asciiRoom = asciiNoGrowthRoom,
                    .asciiInto = [](const char* d, std::size_t n, char* out) { return asciiTrimLines(d, n, false, true, out); }},
    StreamedService{.handler = "doTrimService",
                    .asciiRoom = asciiNoGrowthRoom,
                    .asciiInto = [](const char* d, std::size_t n, char* out) { return asciiTrimLines(d, n, true, true, out); }},
    StreamedService{.handler = "doRemoveMultipleSpacesService",
                    .asciiRoom = asciiNoGrowthRoom,
                    .asciiInto = asciiRemoveMultipleSpaces},
    StreamedService{.handler = "doRemoveMultipleFeedsService",
                    .joinsFeedRuns = true,
                    .asciiRoom = asciiNoGrowthRoom,
                    .asciiInto = asciiRemoveMultipleFeeds},
    StreamedService{"doRemoveQuotesService"},
    StreamedService{.handler = "doRemoveLineEndingsService",
                    .keepsLineEnds = false,
                    .asciiRoom = asciiNoGrowthRoom,
                    .asciiInto = [](const char* d, std::size_t n, char* out) { return asciiReplaceLineEndings(d, n, ' ', out); }},
    StreamedService{.handler = "doMacintoshLineEndingsService",
                    .asciiRoom = asciiNoGrowthRoom,
                    .asciiInto = [](const char* d, std::size_t n, char* out) { return asciiReplaceLineEndings(d, n, '\r', out); }},
    StreamedService{.handler = "doUnixLineEndingsService",
                    .asciiRoom = asciiNoGrowthRoom,
                    .asciiInto = [](const char* d, std::size_t n, char* out) { return asciiReplaceLineEndings(d, n, '\n', out); }},
    StreamedService{.handler = "doWindowsLineEndingsService",
                    .asciiRoom = asciiWindowsLineEndingsRoom,
                    .asciiInto = asciiWindowsLineEndings},
    StreamedService{"doStraightQuotesService"},
    StreamedService{"doRotateService", asciiRotate13},
    StreamedService{"doRemoveDiacriticsService"},
    StreamedService{"doNormalizeNFCService"},
    StreamedService{"doNormalizeNFDService"},
    StreamedService{"doExpandLigaturesService"},
    // ASCII is its own transliteration (its normal form and diacritic-free form).
    StreamedService{.handler = "doTransliterateToAsciiService",
                    .ascii = [](char*, std::size_t n) { return n; },
                    .asciiOnly = true},
    StreamedService{.handler = "doEncodeBase64Service", .stream = base64EncodingStream},
    StreamedService{.handler = "doDecodeBase64Service", .stream = base64DecodingStream},
};

}  // namespace

std::span<const StreamedService> streamedServices() { return kTable; }

const StreamedService* streamedService(std::string_view handler) {
  auto it = std::find_if(kTable.begin(), kTable.end(), [&](const StreamedService& s) { return s.handler == handler; });
  return it == kTable.end() ? nullptr : &*it;
}

bool streamsChain(std::span<const std::string> handlers) {
  if (handlers.empty()) return false;
  if (handlers.size() == 1) return streamedService(handlers[0]) != nullptr;
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    const StreamedService* s = streamedService(handlers[i]);
    if (!s || s->stream || (!s->keepsLineEnds && i + 1 < handlers.size())) return false;
  }
  return true;
}

StreamedChain::StreamedChain(Quillora& provider, std::span<const std::string> handlers) : provider_(provider) {
  for (const std::string& h : handlers) {
    const StreamedService* s = streamedService(h);
    stages_.push_back({s});
    allAscii_ = allAscii_ && s && (s->ascii || s->asciiInto);
    anyAsciiOnly_ = anyAsciiOnly_ || (s && s->asciiOnly);
  }
}

std::variant<std::string_view, std::u16string> StreamedChain::run(char* data, std::size_t size) {
  if (ascii_ && allAscii_) {
    const PieceBytes bytes = classifyPiece({data, size});
    if (bytes == PieceBytes::Ascii || (bytes == PieceBytes::NoWhiteBeyondAscii && !anyAsciiOnly_))
      return runAscii(data, size);
  }
  return runUtf16({data, size});
}

std::variant<std::string_view, std::u16string> StreamedChain::runAscii(char* data, std::size_t size) {
  int held = -1;  // the buffer of grown_ that holds the text; -1 for the piece's own
  for (Stage& stage : stages_) {
    if (stage.service->joinsFeedRuns && stage.afterFeed) {
      std::size_t feeds = 0;
      while (feeds < size && isAsciiFeed(static_cast<unsigned char>(data[feeds]))) ++feeds;
      data += feeds;
      size -= feeds;
    }
    if (size > 0) stage.afterFeed = isAsciiFeed(static_cast<unsigned char>(data[size - 1]));
    if (stage.service->ascii) {
      size = stage.service->ascii(data, size);
    } else {
      held = held == 0 ? 1 : 0;
      std::string& into = grown_[held];
      const std::size_t room = stage.service->asciiRoom(data, size);
      // Grown only, never shrunk, so that steady state allocates nothing.
      if (into.size() < room) into.resize(room);
      size = stage.service->asciiInto(data, size, into.data());
      data = into.data();
    }
    // The handlers write their result for any text, so the byte form does too.
    stage.wrote = true;
  }
  return std::string_view(data, size);
}

std::variant<std::string_view, std::u16string> StreamedChain::runUtf16(std::string_view piece) {
  Pasteboard pb("quillora-stream");
  pb.declareTypes({std::string(NSStringPboardType)});
  pb.setString(utf16FromUtf8(piece), NSStringPboardType);
  for (Stage& stage : stages_) {
    const std::u16string* text = pb.storedString(NSStringPboardType);
    if (!text) return u"Error: the streamed result is not plain text.";
    if (stage.service->joinsFeedRuns && stage.afterFeed) {
      const auto kept = std::find_if(text->begin(), text->end(), [](char16_t u) { return !isFeedCharacter(u); });
      if (kept != text->begin()) pb.setString(std::u16string(kept, text->end()), NSStringPboardType);
      text = pb.storedString(NSStringPboardType);
    }
    if (!text->empty()) stage.afterFeed = isFeedCharacter(text->back());
    Quillora::Error error;
    const int before = pb.changeCount();
    provider_.performService(stage.service->handler, pb, u"", error);
    if (error) return std::move(*error);
    stage.wrote = stage.wrote || pb.changeCount() != before;
  }
  const std::u16string* result = pb.storedString(NSStringPboardType);
  if (!result) return u"Error: the streamed result is not plain text.";
  out_.clear();
  appendUtf8(*result, out_);
  return std::string_view(out_);
}

}  // namespace quillora
