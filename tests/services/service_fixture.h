// SPDX-License-Identifier: Apache-2.0
// A provider on a quiet local desktop, and requests with plain or styled
// selections.
//
//   TEST_F(ServiceFixture, ...) {
//     ServiceResult r = runPlain("doTrimService", u" a ");
//     EXPECT_EQ(r.plain, u"a");
//   }
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quillora/platform/system/bundle.h"
#include "quillora/backends/local/local_desktop.h"
#include "quillora/platform/rich/rich_text.h"
#include "quillora/platform/text/utf.h"
#include "quillora/services/quillora.h"

namespace quillora::testing {

struct ServiceResult {
  Quillora::Error error;
  std::vector<std::string> types;      // what the pasteboard holds afterwards
  std::optional<std::u16string> plain;  // its plain string, if any
  bool written = false;                 // whether the handler wrote the pasteboard at all
};

class ServiceFixture : public ::testing::Test {
 protected:
  static LocalDesktop::Options quiet() {
    LocalDesktop::Options o;
    o.systemLog = false;
    return o;
  }

  ServiceResult run(std::string_view handler, Pasteboard& pb) {
    ServiceResult r;
    const int before = pb.changeCount();
    EXPECT_TRUE(provider.performService(handler, pb, u"", r.error)) << handler;
    r.written = pb.changeCount() != before;
    r.types = pb.types();
    r.plain = pb.stringForType(NSStringPboardType);
    return r;
  }

  ServiceResult runPlain(std::string_view handler, std::u16string_view text) {
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSStringPboardType)});
    pb.setString(std::u16string(text), NSStringPboardType);
    return run(handler, pb);
  }

  // A pasteboard with `text` as RTF, or RTFD when it holds attachments.
  static Pasteboard styledPasteboard(const AttributedText& text) {
    Pasteboard pb("service");
    const bool rtfd = text.containsAttachments();
    const std::string_view type = rtfd ? NSRTFDPboardType : NSRTFPboardType;
    std::optional<Data> data =
        rtfd ? RTFDFromRange(text, {0, text.length()}) : RTFFromRange(text, {0, text.length()});
    EXPECT_TRUE(data.has_value());
    pb.declareTypes({std::string(type)});
    pb.setData(data.value_or(Data()), type);
    return pb;
  }

  // The selection as RTF, or RTFD when it holds attachments.
  // The plain selection as the command line leaves a file on the
  // pasteboard: its bytes, held as data.
  ServiceResult runBytes(std::string_view handler, std::string bytes) {
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSStringPboardType)});
    pb.setData(std::move(bytes), NSStringPboardType);
    return run(handler, pb);
  }

  // The handler does with a file's bytes what it does with the string they
  // hold; bytes that are no UTF-8 are no string, and it fails as without text.
  void expectBytesReadAsTheString(std::string_view handler, const std::string& bytes) {
    const ServiceResult got = runBytes(handler, bytes);
    Pasteboard string("service");
    string.declareTypes({std::string(NSStringPboardType)});
    std::u16string text;
    if (decodeUtf8(bytes, text, true).status == Utf8Status::Ok) string.setString(text, NSStringPboardType);
    const ServiceResult want = run(handler, string);
    EXPECT_EQ(got.error, want.error) << handler;
    EXPECT_EQ(got.written, want.written) << handler;
    EXPECT_EQ(got.plain, want.plain) << handler;
  }

  ServiceResult runStyled(std::string_view handler, const AttributedText& text) {
    Pasteboard pb = styledPasteboard(text);
    return run(handler, pb);
  }

  // The styled text the handler writes for `pb`, read back from its RTF or
  // RTFD; none when it wrote neither.
  std::optional<AttributedText> styledResult(std::string_view handler, Pasteboard& pb) {
    ServiceResult r = run(handler, pb);
    EXPECT_FALSE(r.error) << handler;
    if (auto rtfd = pb.dataForType(NSRTFDPboardType)) return initWithRTFD(*rtfd);
    if (auto rtf = pb.dataForType(NSRTFPboardType)) return initWithRTF(*rtf);
    return std::nullopt;
  }
  std::optional<AttributedText> styledResult(std::string_view handler, const AttributedText& text) {
    Pasteboard pb = styledPasteboard(text);
    return styledResult(handler, pb);
  }

  // The characters a styled selection arrives with after the trip through RTF.
  static std::u16string charactersAfterCodec(const AttributedText& text) {
    if (text.containsAttachments()) {
      auto back = initWithRTFD(RTFDFromRange(text, {0, text.length()}).value_or(Data()));
      return back ? back->string() : std::u16string();
    }
    auto back = initWithRTF(RTFFromRange(text, {0, text.length()}).value_or(Data()));
    return back ? back->string() : std::u16string();
  }

  // A pasteboard without any text type.
  ServiceResult runWithoutText(std::string_view handler) {
    Pasteboard pb("service");
    pb.declareTypes({"public.png"});
    return run(handler, pb);
  }

  // The handler turns the plain selection `in` into the plain text `want`.
  void expectPlainResult(std::string_view handler, std::u16string_view in, std::u16string_view want) {
    ServiceResult r = runPlain(handler, in);
    EXPECT_FALSE(r.error) << handler;
    EXPECT_EQ(r.types, std::vector<std::string>{std::string(NSStringPboardType)}) << handler;
    EXPECT_EQ(r.plain, want) << handler;
  }

  // Without any text on the pasteboard the handler stores `message` and
  // leaves the pasteboard as it was.
  void expectFailureWithoutText(std::string_view handler, std::u16string_view message) {
    ServiceResult r = runWithoutText(handler);
    EXPECT_EQ(r.error, message) << handler;
    EXPECT_EQ(r.types, std::vector<std::string>{"public.png"}) << handler;
  }

  LocalDesktop desktop{Bundle(Bundle::defaultRoot()), quiet()};
  Quillora provider{desktop};
};

inline Attributes boldHelvetica() { return {{std::string(NSFontAttributeName), Font{u"Helvetica", 12, true}}}; }

// Styled text whose words alternate between plain and bold, so a styled
// selection has several runs.
inline AttributedText styledText(std::u16string_view chars) {
  AttributedText t;
  bool bold = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= chars.size(); ++i) {
    if (i == chars.size() || chars[i] == u' ') {
      if (i > start) t.append(chars.substr(start, i - start), bold ? boldHelvetica() : Attributes{});
      if (i < chars.size()) t.append(u" ", {});
      bold = !bold;
      start = i + 1;
    }
  }
  return t;
}

// `before`, one attachment (an embedded file), `after`.
inline AttributedText textWithAttachment(std::u16string_view before, std::u16string_view after) {
  AttributedText t{std::u16string(before)};
  Attachment file{"note.txt", std::make_shared<const std::string>("hello")};
  t.append(u"\uFFFC", Attributes{{std::string(NSAttachmentAttributeName), file}});
  t.append(after, {});
  return t;
}

// The plain string type alone: what every line service writes.
inline const std::vector<std::string>& plainOnly() {
  static const std::vector<std::string> types{std::string(NSStringPboardType)};
  return types;
}

}  // namespace quillora::testing
