// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/rich_text.h"

#include <utility>
#include <vector>

#include "quillora/platform/rich/rtf_reader.h"
#include "quillora/platform/rich/rtf_writer.h"
#include "quillora/platform/rich/rtfd.h"

namespace quillora {

// Converts between RTF or RTFD bytes and styled text by delegating to the RTF reader and writer.
// The RTFD pair adds a package layer: its files are handed to the reader as a name-to-contents
// map, and come back from the writer through a list it is given.
std::optional<AttributedText> initWithRTF(std::string_view data, DocumentAttributes* documentAttributes) {
  auto text = readRTF(data, nullptr, documentAttributes);
  // Set after reading and only on success, so it replaces any DocumentType that came from the
  // document.
  if (text && documentAttributes) (*documentAttributes)["DocumentType"] = "NSRTF";
  return text;
}

std::optional<AttributedText> initWithRTFD(std::string_view data, DocumentAttributes* documentAttributes) {
  auto package = decodeRTFD(data);
  if (!package) return std::nullopt;
  AttachmentFiles files;
  for (RTFDFile& f : package->files) files.emplace(std::move(f.name), std::move(f.contents));
  auto text = readRTF(package->rtf, &files, documentAttributes);
  if (text && documentAttributes) (*documentAttributes)["DocumentType"] = "NSRTFD";
  return text;
}

std::optional<Data> RTFFromRange(const AttributedText& text, Range range,
                                 const DocumentAttributes* documentAttributes) {
  return writeRTF(text, range, nullptr, documentAttributes);
}

std::optional<Data> RTFDFromRange(const AttributedText& text, Range range,
                                  const DocumentAttributes* documentAttributes) {
  // The text is written first, since writeRTF is what gets the file list that encodeRTFD then
  // packs.
  RTFDPackage package;
  package.rtf = writeRTF(text, range, &package.files, documentAttributes);
  return encodeRTFD(package);
}

}  // namespace quillora
