// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/streamed_services.h"

#include <algorithm>
#include <array>

#include "quillora/platform/text/full_case_mapping.h"
#include "quillora/platform/text/utf.h"
#include "quillora/services/ascii_services.h"
#include "quillora/services/base64_services.h"
#include "quillora/text/character_classes.h"

namespace quillora {

namespace {

// Each tab lambda asks for the width anew, so the room and the write of one detab must see the
// same tabs() value: the buffer is sized by the first and filled by the second.
unsigned tabWidth() { return static_cast<unsigned>(Quillora::tabs()); }

// Entries are found by name, so their order is free. The function pointers come in pairs that
// runBytes calls together: asciiRoom with asciiInto, utf8Room with utf8Into. An entry with a
// handler name alone has no byte form, and one such stage sends the whole chain through the
// pasteboard. The lambdas that only return n report an unchanged size and touch no byte.
constexpr std::array kTable = {
    StreamedService{.handler = "doUpperService",
                    .ascii = asciiUppercase,
                    .asciiOnly = true,
                    .utf8Room = fullCaseUtf8Room,
                    .utf8Into = fullUppercaseUtf8},
    StreamedService{.handler = "doLowerService",
                    .ascii = asciiLowercase,
                    .asciiOnly = true,
                    .utf8Room = fullCaseUtf8Room,
                    .utf8Into = fullLowercaseUtf8},
    StreamedService{.handler = "doCapitalizeWordsService",
                    .ascii = asciiCapitalizeWords,
                    .asciiOnly = true,
                    .utf8Room = capitalizeWordsUtf8Room,
                    .utf8Into = capitalizeWordsUtf8},
    StreamedService{"doShiftLeftService"},
    StreamedService{.handler = "doShiftRightService", .asciiRoom = asciiShiftRightRoom, .asciiInto = asciiShiftRight},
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
    // Plain text has no attachments and no links: both leave it as it is.
    StreamedService{"doRemoveAttachmentsService", [](char*, std::size_t n) { return n; }},
    StreamedService{"doRemoveLinksService", [](char*, std::size_t n) { return n; }},
    StreamedService{.handler = "doStatisticsService", .counts = true},
    StreamedService{.handler = "doEncodeBase64Service", .stream = base64EncodingStream},
    StreamedService{.handler = "doDecodeBase64Service", .stream = base64DecodingStream},
};

}  // namespace

std::span<const StreamedService> streamedServices() { return kTable; }

// Linear search for the exact name. The answer points into the constant table, so stages can keep
// it for as long as they live.
const StreamedService* streamedService(std::string_view handler) {
  auto it = std::find_if(kTable.begin(), kTable.end(), [&](const StreamedService& s) { return s.handler == handler; });
  return it == kTable.end() ? nullptr : &*it;
}

// A lone handler needs only its table entry, which is how a byte stream passes. In a longer chain
// each stage must hand whole lines to the next: trim then remove line endings streams, but the
// reverse does not, since trim would get pieces without their line ends.
bool streamsChain(std::span<const std::string> handlers) {
  if (handlers.empty()) return false;
  if (handlers.size() == 1) return streamedService(handlers[0]) != nullptr;
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    const StreamedService* s = streamedService(handlers[i]);
    if (!s || s->stream || (!s->keepsLineEnds && i + 1 < handlers.size())) return false;
  }
  return true;
}

// Folds the abilities of the stages into three flags, so one stage without a form turns that form
// off for the whole chain. Upper then trim gives allAscii_ true, beyondAscii_ true (upper has
// utf8Into, trim is not asciiOnly) and withWhite_ false, because trim has no utf8Into.
StreamedChain::StreamedChain(Quillora& provider, std::span<const std::string> handlers) : provider_(provider) {
  for (const std::string& h : handlers) {
    const StreamedService* s = streamedService(h);
    // Statistics gets a stage too, although no form runs for it, so that the indexes of wrote()
    // and the answer of size() match the handlers given.
    stages_.push_back({s});
    if (s && s->counts) {
      counting_ = true;  // the last stage: it changes nothing
      continue;
    }
    allAscii_ = allAscii_ && s && (s->ascii || s->asciiInto);
    // An asciiOnly service qualifies only through utf8Into. Transliteration has none, so its
    // chains send every piece beyond ASCII to the handlers.
    beyondAscii_ = beyondAscii_ && s && (!s->asciiOnly || s->utf8Into);
    withWhite_ = withWhite_ && s && s->utf8Into;
  }
}

std::variant<std::string_view, std::u16string> StreamedChain::run(char* data, std::size_t size) {
  return run(data, size, classifyPiece({data, size}));
}

std::variant<std::string_view, std::u16string> StreamedChain::run(char* data, std::size_t size, PieceBytes bytes) {
  // The flag that must hold grows stricter with the piece: ASCII needs no more than allAscii_,
  // while white characters beyond ASCII need utf8Into at every stage that edits.
  const bool takes = bytes == PieceBytes::Ascii                ? true
                     : bytes == PieceBytes::NoWhiteBeyondAscii ? beyondAscii_
                                                               : withWhite_;
  auto result = ascii_ && allAscii_ && takes ? runBytes(data, size, bytes == PieceBytes::Ascii) : runUtf16({data, size});
  // Counts the output of the last stage, not the piece that came in, and does so once whichever
  // path produced it. An error message is not counted.
  if (auto* text = std::get_if<std::string_view>(&result); text && counting_) statistics_.add(*text);
  return result;
}

// Alternates the buffers: held goes from -1 to 0, then 1, then 0 again. The stage's input is never
// in the buffer handed out, so the resize cannot move the bytes about to be read. A buffer may be
// longer than its text, so callers go by the size the form answers.
char* StreamedChain::nextBuffer(int& held, std::size_t room) {
  held = held == 0 ? 1 : 0;
  std::string& into = grown_[held];
  // Grown only, never shrunk, so that steady state allocates nothing.
  if (into.size() < room) into.resize(room);
  return into.data();
}

// Takes the piece through the stages as bytes, with data and size describing the current text:
// first the caller's piece, later one of the grown_ buffers.
std::variant<std::string_view, std::u16string> StreamedChain::runBytes(char* data, std::size_t size, bool ascii) {
  int held = -1;  // the buffer of grown_ that holds the text; -1 for the piece's own
  for (std::size_t s = 0; s < stages_.size(); ++s) {
    Stage& stage = stages_[s];
    if (stage.service->counts) continue;
    if (!ascii && stage.service->utf8Into) {
      char* into = nextBuffer(held, stage.service->utf8Room(size));
      const std::optional<std::size_t> mapped = stage.service->utf8Into({data, size}, into);
      // The form wrote into the other buffer, so data still holds this stage's input. The handlers
      // take over at stage s, not at 0, because the earlier stages have already edited the text.
      if (!mapped) return runUtf16({data, size}, s);
      data = into;
      size = *mapped;
      stage.wrote = true;
      continue;
    }
    // After a piece "a\n", the piece "\n\nb\n" loses its two opening feeds and goes on as "b\n",
    // so the joined result is "a\nb\n", as for the whole text.
    if (stage.service->joinsFeedRuns && stage.afterFeed) {
      std::size_t feeds = 0;
      while (feeds < size && isAsciiFeed(static_cast<unsigned char>(data[feeds]))) ++feeds;
      data += feeds;
      size -= feeds;
    }
    // Read before the form runs, since an in-place form may overwrite the last byte. An empty
    // input leaves the flag alone: a piece of feeds only, emptied above, still counts as ending
    // with a feed.
    if (size > 0) stage.afterFeed = isAsciiFeed(static_cast<unsigned char>(data[size - 1]));
    if (stage.service->ascii) {
      size = stage.service->ascii(data, size);
    } else {
      char* into = nextBuffer(held, stage.service->asciiRoom(data, size));
      size = stage.service->asciiInto(data, size, into);
      data = into;
    }
    // The handlers write their result for any text, so the byte form does too.
    stage.wrote = true;
  }
  return std::string_view(data, size);
}

// The handler path, used for a whole piece or, from runBytes, for the stages left after a form
// gave up. The text lives on a pasteboard between stages, and the result is converted back to
// UTF-8 in out_.
std::variant<std::string_view, std::u16string> StreamedChain::runUtf16(std::string_view piece, std::size_t from) {
  Pasteboard pb("quillora-stream");
  pb.declareTypes({std::string(NSStringPboardType)});
  pb.setString(utf16FromUtf8(piece), NSStringPboardType);
  for (std::size_t s = from; s < stages_.size(); ++s) {
    Stage& stage = stages_[s];
    if (stage.service->counts) continue;
    const std::u16string* text = pb.storedString(NSStringPboardType);
    if (!text) return u"Error: the streamed result is not plain text.";
    if (stage.service->joinsFeedRuns && stage.afterFeed) {
      const auto kept = std::find_if(text->begin(), text->end(), [](char16_t u) { return !isFeedCharacter(u); });
      if (kept != text->begin()) pb.setString(std::u16string(kept, text->end()), NSStringPboardType);
      // Fetched again because setString replaced the string that the old pointer referred to.
      text = pb.storedString(NSStringPboardType);
    }
    if (!text->empty()) stage.afterFeed = isFeedCharacter(text->back());
    Quillora::Error error;
    // Taken after the feeds were cut, so that this function's own setString does not pass for a
    // write by the handler.
    const int before = pb.changeCount();
    provider_.performService(stage.service->handler, pb, u"", error);
    // The first error ends the run: later stages do not see the piece, and the message takes the
    // place of the text.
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
