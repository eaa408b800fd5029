// SPDX-License-Identifier: Apache-2.0
// Any bytes as a property list: reading never crashes and never throws; what
// reads writes back in both forms, and each form reads back as the same value
// (XML keeps dates to the second, cut toward zero, as libplist writes them).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quillora/platform/system/property_list.h"

namespace {

using quillora::PropertyList;

// Equality with the dates of `xml` allowed to have lost their fraction.
bool sameWithDatesToTheSecond(const PropertyList& full, const PropertyList& xml) {
  if (full.type() != xml.type()) return full == xml;
  if (const auto d = full.asDate()) {
    const double want = std::trunc(d->timeIntervalSinceReferenceDate);
    const double got = xml.asDate()->timeIntervalSinceReferenceDate;
    return want == got || (std::isnan(want) && std::isnan(got));
  }
  if (const auto* a = full.asArray()) {
    if (a->size() != xml.count()) return false;
    for (std::size_t i = 0; i < a->size(); ++i) {
      if (!sameWithDatesToTheSecond((*a)[i], xml.objectAtIndex(i))) return false;
    }
    return true;
  }
  if (const auto* d = full.asDictionary()) {
    if (d->size() != xml.count()) return false;
    for (const auto& [key, value] : *d) {
      if (!sameWithDatesToTheSecond(value, xml.objectForKey(key))) return false;
    }
    return true;
  }
  return full == xml;
}

// Whether the writer may refuse the value: a text or key holding U+0000
// (libplist writes C strings), or for XML a date it cannot spell.
bool unwritable(const PropertyList& v, quillora::PropertyListFormat format) {
  if (const auto d = v.asDate()) {
    return format == quillora::PropertyListFormat::xml && !quillora::iso8601StringFromDate(*d);
  }
  if (const auto* t = v.asText()) return t->find(u'\0') != std::u16string::npos;
  if (const auto* a = v.asArray()) {
    for (const PropertyList& e : *a) {
      if (unwritable(e, format)) return true;
    }
  }
  if (const auto* d = v.asDictionary()) {
    for (const auto& [key, value] : *d) {
      if (key.find(u'\0') != std::u16string::npos || unwritable(value, format)) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const quillora::PropertyListReadResult r = quillora::readPropertyList(bytes);
  if (r.ok() != r.error.empty()) std::abort();
  if (!r.ok()) return 0;

  const auto binary = quillora::writePropertyList(r.value, quillora::PropertyListFormat::binary);
  if (!binary.bytes) {
    if (!unwritable(r.value, quillora::PropertyListFormat::binary)) std::abort();
    return 0;
  }
  const PropertyList fromBinary = quillora::propertyListWithData(*binary.bytes);
  if (!(fromBinary == r.value)) std::abort();

  const auto xml = quillora::writePropertyList(r.value, quillora::PropertyListFormat::xml);
  if (!xml.bytes) {
    if (!unwritable(r.value, quillora::PropertyListFormat::xml)) std::abort();
    return 0;
  }
  const PropertyList fromXml = quillora::propertyListWithData(*xml.bytes);
  if (!sameWithDatesToTheSecond(r.value, fromXml)) std::abort();
  return 0;
}
