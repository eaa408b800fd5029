// SPDX-License-Identifier: Apache-2.0
#include "quillora/host/service.h"

#include "quillora/platform/system/bundle.h"
#include "quillora/platform/text/exception.h"
#include "quillora/platform/text/format.h"
#include "quillora/platform/base/memory.h"
#include "quillora/platform/text/utf.h"
#include "quillora/text/line_model.h"

namespace quillora {

void Service::didPerformService() { didPerformService_ = true; }

bool Service::launchedAsApplication() {
  if (didPerformService_) return false;
  // No request reached a pasteboard in the first slice: the user opened us.
  Desktop& d = desktop();
  d.updateDynamicServices();
  d.activateIgnoringOtherApps(true);
  const Bundle& bundle = d.mainBundle();
  std::u16string title = bundle.objectForInfoDictionaryKey("CFBundleName").value_or(u"");
  std::u16string message = formatString(bundle.localizedStringForKey(u"SERVICE_LAUNCH"), {});
  std::u16string quit = bundle.localizedStringForKey(u"Quit");
  std::u16string help = bundle.localizedStringForKey(u"Help");
  int answer = d.runInformationalAlertPanel(title, message, quit, std::u16string_view(help), std::nullopt);
  if (answer == NSAlertAlternateReturn) {
    std::optional<std::string> readMe = bundle.pathForResource("Read Me", "pdf");
    if (!readMe || !d.openFile(*readMe)) d.beep();
  }
  d.terminate();
  return true;  // not reached: terminate ends the process
}

void Service::_writeString(PasteboardText text, Pasteboard& pboard) {
  if (const auto* styled = std::get_if<AttributedText>(&text)) {
    std::optional<Data> data;
    std::string_view type;
    try {
      Range whole{0, styled->length()};
      const DocumentAttributes* document = selectionDocumentAttributes(pboard);
      if (styled->containsAttachments()) {
        data = RTFDFromRange(*styled, whole, document);
        type = NSRTFDPboardType;
      } else {
        data = RTFFromRange(*styled, whole, document);
        type = NSRTFPboardType;
      }
    } catch (const PlatformException& e) {
      std::u16string stack;
      for (const std::string& frame : e.callStackSymbols()) {
        if (!stack.empty()) stack += u'\n';
        stack += utf16FromUtf8(frame);
      }
      desktop().log(formatString(u"%@ (%@):\n%@\n%@\n%@",
                                 {u"_writeString", className(), e.name(), e.reason(), stack}));
      return;
    }
    if (!data) return;
    pboard.declareTypes({std::string(type)});
    pboard.setData(std::move(*data), type);
  } else if (auto* plain = std::get_if<std::u16string>(&text)) {
    pboard.declareTypes({std::string(NSStringPboardType)});
    pboard.setString(std::move(*plain), NSStringPboardType);
  }
}

bool Service::alsoToGeneralPasteboard(const Pasteboard& pboard) {
  if (pboard.name() == NSGeneralPboard) return false;
  auto app = desktop().activeApplication();
  auto name = app.find("NSApplicationName");
  return name != app.end() && name->second == u"Mail";
}

void Service::writeString(PasteboardText text, Pasteboard& pboard) {
  didPerformService();
  if (alsoToGeneralPasteboard(pboard)) {
    // The copy is of the same result: it gets the selection's document too.
    writingGeneralCopy_ = selectionDocumentAttributes(pboard) != nullptr;
    _writeString(text, desktop().generalPasteboard());
    writingGeneralCopy_ = false;
  }
  _writeString(std::move(text), pboard);
  read_.reset();  // the request is answered
}

void Service::keepDocumentAttributes(const Pasteboard& pboard, DocumentAttributes attributes) {
  read_ = ReadSelection{&pboard, pboard.changeCount(), std::move(attributes)};
}

const DocumentAttributes* Service::selectionDocumentAttributes(const Pasteboard& pboard) const {
  if (!read_) return nullptr;
  if (&pboard == read_->from) return pboard.changeCount() == read_->changeCount ? &read_->attributes : nullptr;
  return writingGeneralCopy_ ? &read_->attributes : nullptr;
}

void Service::writeUtf8String(Data bytes, Pasteboard& pboard) {
  didPerformService();
  auto store = [](Data data, Pasteboard& to) {
    to.declareTypes({std::string(NSStringPboardType)});
    to.setData(std::move(data), NSStringPboardType);
  };
  if (alsoToGeneralPasteboard(pboard)) store(bytes, desktop().generalPasteboard());
  store(std::move(bytes), pboard);
}

PasteboardText Service::getStringOfPboard(Pasteboard& pboard, bool attributed) {
  return getStringOfPboard(pboard, attributed, nullptr);
}

PasteboardText Service::getStringOfPboard(Pasteboard& pboard, bool attributed,
                                          DocumentAttributes* documentAttributes) {
  didPerformService();
  read_.reset();
  DocumentAttributes document;
  std::optional<AttributedText> styled;
  bool parsed = false;
  if (pboard.hasType(NSRTFDPboardType)) {
    if (auto data = pboard.dataForType(NSRTFDPboardType)) {
      styled = initWithRTFD(*data, &document);
      parsed = true;  // a failed RTFD parse does not try the RTF
    }
  }
  if (!parsed && pboard.hasType(NSRTFPboardType)) {
    if (auto data = pboard.dataForType(NSRTFPboardType)) styled = initWithRTF(*data, &document);
  }
  if (documentAttributes) *documentAttributes = styled ? document : DocumentAttributes();
  if (styled) {
    read_ = ReadSelection{&pboard, pboard.changeCount(), std::move(document)};
    if (attributed) return std::move(*styled);
    return styled->string();
  }
  if (pboard.hasType(NSStringPboardType)) {
    if (auto s = pboard.stringForType(NSStringPboardType)) return std::move(*s);
  }
  return std::monostate{};
}

PasteboardText Service::takeStringOfPboard(Pasteboard& pboard, bool attributed) {
  // Styled types come first when reading, so only a pasteboard of plain text
  // alone lends it.
  if (pboard.lendsText() && !pboard.hasType(NSRTFDPboardType) && !pboard.hasType(NSRTFPboardType)) {
    if (std::optional<std::u16string> text = pboard.takeString(NSStringPboardType)) {
      didPerformService();
      read_.reset();  // plain text: no document
      return std::move(*text);
    }
  }
  return getStringOfPboard(pboard, attributed);
}

const std::u16string* Service::readStringOfPboard(Pasteboard& pboard, PasteboardText& holder) {
  if (!pboard.hasType(NSRTFDPboardType) && !pboard.hasType(NSRTFPboardType)) {
    if (const std::u16string* stored = pboard.storedString(NSStringPboardType)) {
      didPerformService();
      read_.reset();  // plain text: no document
      return stored;
    }
  }
  holder = getStringOfPboard(pboard, false);
  return std::get_if<std::u16string>(&holder);
}

PasteboardText Service::getMutableStringOfPboard(Pasteboard& pboard) {
  return mutableCopyOfPboardString(takeStringOfPboard(pboard, true));
}

PasteboardText Service::getEmptyMutableStringAndLines(LineList& lines, Pasteboard& pboard) {
  PasteboardText text = takeStringOfPboard(pboard, true);
  didPerformService();
  if (const auto* styled = std::get_if<AttributedText>(&text)) {
    lines = quillora::lines(*styled);
    return AttributedText();
  }
  if (auto* plain = std::get_if<std::u16string>(&text)) {
    PlainLines& list = lines.emplace<PlainLines>();
    list.text = std::move(*plain);
    const char16_t* base = list.text.data();
    reserveLarge(list.ranges, numberOfLines(list.text));  // counting first spares the regrowth copies
    forEachLine(list.text, [&](std::u16string_view line) {
      list.ranges.push_back({static_cast<std::size_t>(line.data() - base), line.size()});
    });
    return std::u16string();
  }
  lines = std::monostate{};
  return std::monostate{};
}

PasteboardText Service::mutableCopyOfPboardString(PasteboardText text) { return text; }

}  // namespace quillora
