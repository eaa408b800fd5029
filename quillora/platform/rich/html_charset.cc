// SPDX-License-Identifier: Apache-2.0
#include "quillora/platform/rich/detail/html_charset.h"

#include <unicode/ucnv.h>

#include <memory>
#include <vector>

#include "quillora/platform/rich/detail/html_ascii.h"
#include "quillora/platform/rich/detail/html_gumbo.h"
#include "quillora/platform/text/utf.h"

namespace quillora::html_internal {

namespace {

// Labels as browsers read them, where ICU's own aliases differ.
std::string canonicalLabel(std::string_view label) {
  // Comparisons below are exact, so blanks and case are removed first: " Latin1 " becomes "latin1"
  // and then "windows-1252".
  std::string l = lowerCase(trimmed(label));
  static constexpr std::string_view kLatin1[] = {"latin1",   "iso-8859-1", "iso8859-1", "iso_8859-1", "l1",
                                                 "us-ascii", "ascii",      "cp819",     "ibm819",     "x-cp1252",
                                                 "cp1252",   "csisolatin1", "iso-ir-100", "ansi_x3.4-1968"};
  for (std::string_view name : kLatin1)
    if (l == name) return "windows-1252";
  if (l == "gb2312" || l == "gbk" || l == "x-gbk" || l == "csgb2312" || l == "chinese") return "gb18030";
  if (l == "iso-8859-9" || l == "latin5" || l == "l5") return "windows-1254";
  if (l == "iso-8859-11" || l == "tis-620") return "windows-874";
  if (l == "euc-kr" || l == "ks_c_5601-1987" || l == "korean") return "windows-949";
  if (l == "x-sjis" || l == "sjis" || l == "ms_kanji" || l == "csshiftjis") return "shift_jis";
  if (l == "utf8" || l == "unicode-1-1-utf-8") return "utf-8";
  // Any other label passes through in lower case; whether it names an encoding is settled when ICU
  // is asked to open it.
  return l;
}

bool isUtf8Label(std::string_view label) { return label == "utf-8"; }
// The charset a <meta> declares, found by parsing the first 1024 bytes.
std::optional<std::string> metaCharset(std::string_view data) {
  // The cut may fall inside a tag or a character; the parser still builds a tree from what is
  // there.
  const GumboTree tree(data.substr(0, 1024));
  std::optional<std::string> found;
  std::vector<const GumboNode*> stack{tree.output->root};
  while (!stack.empty() && !found) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    // Only element nodes have `v.element` filled in; for text or comments that union member would
    // be read wrongly.
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& e = node->v.element;
    if (e.tag == GUMBO_TAG_META) {
      if (const char* cs = attributeOf(e, "charset")) {
        found = trimmed(cs);
      } else if (const char* equiv = attributeOf(e, "http-equiv"); equiv && equalsIgnoringCase(trimmed(equiv), "content-type")) {
        if (const char* content = attributeOf(e, "content")) {
          const std::string c = lowerCase(content);
          // In "text/html; charset=utf-8" the word is found at 11, so `i` is 18, at the '='; the
          // value then runs from 19 to 24, "utf-8".
          if (std::size_t at = c.find("charset"); at != std::string::npos) {
            std::size_t i = at + 7;
            while (i < c.size() && isHTMLSpace(c[i])) ++i;
            if (i < c.size() && c[i] == '=') {
              ++i;
              while (i < c.size() && isHTMLSpace(c[i])) ++i;
              // Zero means unquoted: the value then ends at a blank or ';'. A quoted one runs to
              // the same quote mark, or to the end if that never comes.
              const char quote = i < c.size() && (c[i] == '"' || c[i] == '\'') ? c[i] : 0;
              if (quote) ++i;
              std::size_t end = i;
              while (end < c.size() && (quote ? c[end] != quote : !isHTMLSpace(c[end]) && c[end] != ';')) ++end;
              // An empty value leaves `found` unset, so the search goes on to later elements.
              if (end > i) found = c.substr(i, end - i);
            }
          }
        }
      }
    }
    // Pushed last to first, so that the first child is popped first: the walk is in document order
    // and the earliest declaration wins.
    for (unsigned i = e.children.length; i-- > 0;) stack.push_back(static_cast<const GumboNode*>(e.children.data[i]));
  }
  return found;
}

// Decodes with an ICU converter, substituting U+FFFD for bad bytes; none
// when ICU knows no converter of that name (`why` gets unknownEncoding) or
// the conversion fails all the same (undecodable).
std::optional<std::u16string> decodeWith(std::string_view data, const std::string& name, StatusCode& why) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> cnv(ucnv_open(name.c_str(), &err), ucnv_close);
  // Set ahead of each step that can fail, so `why` means something only when nothing is returned.
  why = StatusCode::unknownEncoding;
  if (U_FAILURE(err) || !cnv) return std::nullopt;
  why = StatusCode::undecodable;
  // The extra unit keeps the buffer from being empty, so that doubling it makes it larger.
  std::u16string out(data.size() + 1, u'\0');
  UChar* target = reinterpret_cast<UChar*>(out.data());
  const char* source = data.data();
  err = U_ZERO_ERROR;
  // The flush argument is true because all the input is here: a sequence cut off at the end is
  // then treated as bad, not held back for more.
  ucnv_toUnicode(cnv.get(), &target, target + out.size(), &source, data.data() + data.size(), nullptr, true, &err);
  while (err == U_BUFFER_OVERFLOW_ERROR) {
    // Resizing may move the buffer, so the progress is kept as a count and `target` rebuilt from
    // it; `source` already stands where conversion stopped.
    const std::size_t done = static_cast<std::size_t>(target - reinterpret_cast<UChar*>(out.data()));
    out.resize(out.size() * 2);
    target = reinterpret_cast<UChar*>(out.data()) + done;
    // ICU calls do nothing when handed a failure code, so without this reset the loop would never
    // end.
    err = U_ZERO_ERROR;
    ucnv_toUnicode(cnv.get(), &target, reinterpret_cast<UChar*>(out.data()) + out.size(), &source,
                   data.data() + data.size(), nullptr, true, &err);
  }
  if (U_FAILURE(err)) return std::nullopt;
  out.resize(static_cast<std::size_t>(target - reinterpret_cast<UChar*>(out.data())));
  return out;
}

}  // namespace

// The evidence is tried in order: byte order mark, caller's label, <meta>, valid UTF-8, then
// windows-1252. When `owned` is given, its last bytes must be those of `data`; its buffer may be
// moved into the result, so neither should be used after success.
std::optional<Decoded> decode(std::string_view data, const std::optional<std::string>& callerLabel,
                              std::string* owned, Status& why) {
  // `bytes` is the end of `data`.
  const auto kept = [&](std::string_view bytes) {
    if (!owned) return std::string(bytes);
    // Drops what precedes `bytes`: with 10 bytes owned and a 3-byte mark skipped, 7 remain and the
    // first 3 go.
    owned->erase(0, owned->size() - bytes.size());
    return std::move(*owned);
  };
  auto recode = [&](std::string_view bytes, const std::string& name) -> std::optional<Decoded> {
    // UTF-8 is passed on without conversion, so this branch cannot fail. `owned` is touched only
    // on a path that returns a result, which leaves `data` intact for the next attempt after a
    // failure.
    if (isUtf8Label(name)) return Decoded{kept(bytes), name};
    StatusCode code = StatusCode::ok;
    auto text = decodeWith(bytes, name, code);
    if (!text) {
      why = Status(code, code == StatusCode::unknownEncoding ? "no encoding is named \"" + name + "\""
                                                             : "the bytes cannot be read as " + name);
      return std::nullopt;
    }
    return Decoded{utf8FromUtf16(*text), name};
  };
  if (data.starts_with("\xEF\xBB\xBF")) return Decoded{kept(data.substr(3)), "utf-8"};
  if (data.starts_with("\xFF\xFE")) return recode(data.substr(2), "utf-16le");
  if (data.starts_with("\xFE\xFF")) return recode(data.substr(2), "utf-16be");
  // The caller's label is final: if it fails, nothing else is tried.
  if (callerLabel) return recode(data, canonicalLabel(*callerLabel));
  if (auto meta = metaCharset(data)) {
    std::string name = canonicalLabel(*meta);
    // A page that says UTF-16 in ASCII bytes is not UTF-16.
    if (name.starts_with("utf-16")) name = "utf-8";
    // A failed <meta> label falls through to the guesses below, with `why` already set; look at
    // the result before reading `why`.
    if (auto d = recode(data, name)) return d;
  }
  // Plain ASCII passes this test too and is reported as utf-8.
  if (!firstInvalidUtf8(data)) return Decoded{kept(data), "utf-8"};
  return recode(data, "windows-1252");
}

}  // namespace quillora::html_internal
