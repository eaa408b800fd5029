// SPDX-License-Identifier: Apache-2.0
// Service: the pasteboard exchange and launch detection every provider shares.
//
//   class Quillora : public Service { ... handlers ... };
//   PasteboardText t = getMutableStringOfPboard(pboard);   // RTFD, RTF, then plain
//   ... transform t ...
//   writeString(t, pboard);                                // exactly one type
//
// All operations are virtual and reach one another through the object, so an
// override takes effect in the others. didPerformService turns true on the
// first pasteboard access and never resets.
//
// Document attributes (page set-up, `\info` title and author, ...) belong to
// the document, not to its characters, so styled text does not carry them.
// The provider keeps those of the styled selection it read last, with the
// pasteboard it came from, and writes them with a styled result to that
// pasteboard (and to the general pasteboard's copy): every handler that
// reads styled text and writes styled text back keeps them without doing
// anything, and no handler's text type changes. They hold for one request:
// a write, a read of plain text, or a change to the pasteboard since the read
// drops them, so a result never gets another selection's page set-up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quillora/platform/base/export.h"
#include "quillora/platform/desktop/desktop.h"
#include "quillora/platform/desktop/pasteboard.h"
#include "quillora/platform/rich/rich_text.h"

namespace quillora {

// The lines of pasteboard text, of the kind that was read: none, plain lines
// or styled lines (the line model of text/line_model.h).
// The lines of plain text as ranges over the text they were cut from, which
// the list owns: four million lines cost two allocations, not four million
// (bench/cleanup_bench.cc). Ranges, not views, so moving the list is safe.
struct QUILLORA_API PlainLines {
  // The text the lines were cut from, and each line's range in it, without its line end.
  std::u16string text;
  std::vector<Range> ranges;

  // The number of lines, and line `i` (< size()) as a view into `text`.
  [[nodiscard]] std::size_t size() const { return ranges.size(); }
  [[nodiscard]] std::u16string_view line(std::size_t i) const {
    return std::u16string_view(text).substr(ranges[i].location, ranges[i].length);
  }
};

// The lines of pasteboard text: none, plain lines or styled lines.
using LineList = std::variant<std::monostate, PlainLines, std::vector<AttributedText>>;

// The base of a services provider: it answers no request itself, notes that one was served, and reads and writes pasteboard text.
class QUILLORA_API Service : public ServicesProvider {
 public:
  // A provider on `desktop`, which must outlive it.
  explicit Service(Desktop& desktop) : desktop_(desktop) {}
  ~Service() override = default;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // The base class has no handlers: every request is unknown to it.
  bool performService(std::string_view, Pasteboard&, std::u16string_view, std::optional<std::u16string>&) override {
    return false;
  }

  // Notes that a request was served, so that the host keeps running as a provider rather than as an application.
  virtual void didPerformService();
  // Asked after every run-loop slice; true means the process is ending.
  virtual bool launchedAsApplication();
  // By value: a handler that hands its result over with std::move pays for
  // no copy of a large text.
  virtual void _writeString(PasteboardText text, Pasteboard& pboard);
  virtual void writeString(PasteboardText text, Pasteboard& pboard);
  // writeString for plain text held as UTF-8 bytes the caller has checked:
  // stored as they are, so a large result needs no UTF-16 copy.
  virtual void writeUtf8String(Data bytes, Pasteboard& pboard);
  virtual PasteboardText getStringOfPboard(Pasteboard& pboard, bool attributed);
  virtual PasteboardText getStringOfPboard(Pasteboard& pboard, bool attributed,
                                           DocumentAttributes* documentAttributes);
  // Reads like getStringOfPboard, for a handler that always writes a result
  // back when there is text: a pasteboard that lends its text
  // (Pasteboard::lendsText) hands its plain text over by move, not a copy.
  virtual PasteboardText takeStringOfPboard(Pasteboard& pboard, bool attributed);
  // The selection's characters for a handler that only reads them: the
  // plain text the pasteboard holds, without a copy, or else what
  // getStringOfPboard(pboard, false) answers, kept in `holder`. Nullptr
  // without text. Valid until the pasteboard is written or `holder` goes.
  const std::u16string* readStringOfPboard(Pasteboard& pboard, PasteboardText& holder);
  // A mutable copy of takeStringOfPboard(pboard, true): the caller writes it
  // back, changed or not.
  virtual PasteboardText getMutableStringOfPboard(Pasteboard& pboard);
  // Reads like takeStringOfPboard(pboard, true), stores the lines of what it
  // read in `lines` and answers a new empty text of the same kind; none (and
  // no lines) when there is no text. The caller writes a result back.
  virtual PasteboardText getEmptyMutableStringAndLines(LineList& lines, Pasteboard& pboard);
  // A new copy of the same kind; none for none. Takes its argument by value so
  // that a caller handing over a temporary pays for no second copy.
  virtual PasteboardText mutableCopyOfPboardString(PasteboardText text);
  // The document attributes of the styled selection read from `pboard` for
  // this request, which a styled result written there gets; null when the
  // selection read last was plain, came from another pasteboard, or the
  // pasteboard was written since.
  [[nodiscard]] const DocumentAttributes* selectionDocumentAttributes(const Pasteboard& pboard) const;
  // Makes `attributes` the document of the selection just read from
  // `pboard`, for a handler that reads a document kind of its own (HTML):
  // its styled result gets them as selectionDocumentAttributes says.
  void keepDocumentAttributes(const Pasteboard& pboard, DocumentAttributes attributes);

  // Whether a request was served; the desktop the provider runs on.
  [[nodiscard]] bool hasPerformedService() const { return didPerformService_; }
  [[nodiscard]] Desktop& desktop() const { return desktop_; }
  // The class name the log line of a failed conversion names.
  [[nodiscard]] virtual std::u16string_view className() const { return u"Service"; }

 private:
  // Whether the result goes to the general pasteboard too, as Mail wants.
  [[nodiscard]] bool alsoToGeneralPasteboard(const Pasteboard& pboard);

  // The styled selection read last: where from, that pasteboard's change
  // count then, and its document attributes.
  struct ReadSelection {
    const Pasteboard* from = nullptr;
    int changeCount = 0;
    DocumentAttributes attributes;
  };

  Desktop& desktop_;
  bool didPerformService_ = false;
  std::optional<ReadSelection> read_;
  bool writingGeneralCopy_ = false;  // writeString's copy for the general pasteboard is being written
};

}  // namespace quillora
