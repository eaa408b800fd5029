// SPDX-License-Identifier: Apache-2.0
#include "quillora/text/attributed_editing.h"

#include <algorithm>
#include <vector>

#include "quillora/text/attributed_builder.h"

namespace quillora {

namespace {

constexpr char16_t kAttachmentCharacter = u'\uFFFC';

// Up to this many runs an edit in place is cheaper than rebuilding the text:
// each in-place change of a run may move the tail of the run list once
// (bench/cleanup_bench.cc, the styled removals on 100,000 runs).
constexpr std::size_t kInPlaceRuns = 16;

Attributes withChanged(const Attributes& attributes, const std::optional<AttributeValue>& value,
                       std::string_view name) {
  Attributes changed = attributes;
  if (value) changed.set(name, *value);
  else changed.remove(name);
  return changed;
}

}  // namespace

void removeAttachments(AttributedText& text) {
  if (!text.containsAttachments()) return;
  text.beginEditing();
  const std::size_t n = text.length();
  text.fixAttributesInRange({0, n});
  const std::u16string_view chars = text.string();
  AttributedBuilder kept(text);
  bool removed = false;
  std::size_t i = 0;
  while (i < n) {
    Range run;
    const AttributeValue* attachment = text.attribute(NSAttachmentAttributeName, i, &run, {i, n - i});
    if (run.length == 0) break;
    if (!attachment) {
      kept.copy(i, run.end());  // a whole stretch without attachments in one step
      i = run.end();
      continue;
    }
    // Inside an attachment run only the attachment characters go.
    while (i < run.end()) {
      if (chars[i] == kAttachmentCharacter) {
        removed = true;
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < run.end() && chars[j] != kAttachmentCharacter) ++j;
      kept.copy(i, j);
      i = j;
    }
  }
  kept.copy(i, n);
  if (removed) text = std::move(kept).finish();
  text.endEditing();
}

bool removeTables(AttributedText& text) {
  auto inTable = [](const Attributes& a) {
    const ParagraphStyle* style = a.get<ParagraphStyle>(NSParagraphStyleAttributeName);
    return style && !style->textBlocks.empty();
  };
  bool any = false;
  for (std::size_t k = 0; k < text.runCount() && !any; ++k) any = inTable(*text.run(k).attributes);
  if (!any) return false;
  // Cells lie in many short runs: one pass that copies every run, rather
  // than an edit per run.
  AttributedText out;
  out.reserve(text.length());
  const std::u16string_view chars = text.string();
  for (std::size_t k = 0; k < text.runCount(); ++k) {
    const AttributedText::Run run = text.run(k);
    const std::u16string_view piece = chars.substr(run.range.location, run.range.length);
    if (!inTable(*run.attributes)) {
      out.appendWithRunAttributes(piece, text, k);
      continue;
    }
    Attributes flat = *run.attributes;
    ParagraphStyle style = *flat.get<ParagraphStyle>(NSParagraphStyleAttributeName);
    style.textBlocks.clear();
    flat.set(NSParagraphStyleAttributeName, std::move(style));
    out.append(piece, flat);
  }
  text = std::move(out);
  return true;
}

void removeLinks(AttributedText& text) {
  text.beginEditing();
  const std::size_t n = text.length();
  text.fixAttributesInRange({0, n});
  // The link runs: neighbouring runs with the same link value form one.
  std::vector<Range> links;
  for (std::size_t i = 0; i < n;) {
    Range run;
    const AttributeValue* link = text.attribute(NSLinkAttributeName, i, &run, {i, n - i});
    if (run.length == 0) break;
    if (link) links.push_back(run);
    i = run.end();
  }
  if (links.size() <= kInPlaceRuns) {
    for (Range r : links) {
      text.removeAttribute(NSLinkAttributeName, r);
      text.removeAttribute(NSUnderlineStyleAttributeName, r);
      text.removeAttribute(NSForegroundColorAttributeName, r);
    }
  } else {
    // Many links: one pass that copies every run, without the three
    // attributes where it carries a link.
    AttributedText out;
    const std::u16string_view chars = text.string();
    for (std::size_t k = 0; k < text.runCount(); ++k) {
      const AttributedText::Run run = text.run(k);
      const std::u16string_view piece = chars.substr(run.range.location, run.range.length);
      if (!run.attributes->contains(NSLinkAttributeName)) {
        out.append(piece, *run.attributes);
        continue;
      }
      Attributes plain = *run.attributes;
      plain.remove(NSLinkAttributeName);
      plain.remove(NSUnderlineStyleAttributeName);
      plain.remove(NSForegroundColorAttributeName);
      out.append(piece, plain);
    }
    text = std::move(out);
  }
  text.endEditing();
}

void removeAttribute(AttributedText& text, std::optional<std::string_view> name) {
  if (!name) return;
  text.beginEditing();
  text.removeAttribute(*name, {0, text.length()});  // one pass over the runs, one merge
  text.endEditing();
}

void setAttribute(AttributedText& text, const std::optional<AttributeValue>& value,
                  std::optional<std::string_view> name, Range range) {
  if (!name) return;
  const std::size_t n = text.length();
  if (range.location >= n) return;
  const std::size_t end = range.location + std::min(range.length, n - range.location);
  if (end <= range.location) return;

  const std::size_t firstRun = runIndexAt(text, range.location);
  const std::size_t lastRun = runIndexAt(text, end - 1);
  if (lastRun - firstRun < kInPlaceRuns) {
    // Run by run: every run keeps its other attributes.
    std::size_t i = range.location;
    while (i < end) {
      Range run;
      const Attributes& attributes = text.attributesAtIndex(i, &run, {i, end - i});
      if (run.length == 0) break;
      const std::size_t stop = std::min(run.end(), end);
      text.setAttributes(withChanged(attributes, value, *name), {i, stop - i});
      i = stop;
    }
    return;
  }
  // Many runs: the same change, built in one pass, so that runs that become
  // equal merge without moving the run list each time.
  AttributedText out;
  const std::u16string_view chars = text.string();
  for (std::size_t k = 0; k < text.runCount(); ++k) {
    const AttributedText::Run run = text.run(k);
    const std::size_t s = run.range.location, e = run.range.end();
    const std::size_t inFrom = std::clamp(range.location, s, e), inTo = std::clamp(end, s, e);
    if (inFrom > s) out.append(chars.substr(s, inFrom - s), *run.attributes);
    if (inTo > inFrom) out.append(chars.substr(inFrom, inTo - inFrom), withChanged(*run.attributes, value, *name));
    if (e > inTo) out.append(chars.substr(inTo, e - inTo), *run.attributes);
  }
  text = std::move(out);
}

void appendString(AttributedText& text, std::u16string_view item) { text.mutableString().appendString(item); }

void appendString(AttributedText& text, const AttributedText& item) { text.appendAttributedString(item); }

void appendFormat(AttributedText& text, std::optional<std::u16string_view> format,
                  std::initializer_list<FormatArgument> args) {
  if (!format) return;
  const std::u16string formatted = formatString(*format, args);
  if (!formatted.empty()) appendString(text, std::u16string_view(formatted));
}

void appendFormat(std::u16string& text, std::optional<std::u16string_view> format,
                  std::initializer_list<FormatArgument> args) {
  if (!format) return;
  text += formatString(*format, args);
}

}  // namespace quillora
