// A provider on the staged bundle, and a way to run one handler on a
// pasteboard and see what it did.
//
//   TEST_F(ServiceTest, X) { Result r = runPlain("doRotateService", u"abc"); EXPECT_EQ(r.text, u"nop"); }
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/platform/bundle.h"
#include "host/platform/local_desktop.h"
#include "services/quillora.h"

namespace quillora::testing {

class ServiceTest : public ::testing::Test {
 protected:
  struct Result {
    Quillora::Error error;
    bool written = false;
    std::vector<std::string> types;
    std::optional<std::u16string> text;  // the plain string written, if any
  };

  static LocalDesktop::Options quiet() {
    LocalDesktop::Options o;
    o.systemLog = false;
    return o;
  }

  Result run(std::string_view handler, Pasteboard& pb) {
    Result r;
    const int before = pb.changeCount();
    EXPECT_TRUE(provider.performService(handler, pb, u"", r.error));
    r.written = pb.changeCount() != before;
    r.types = pb.types();
    r.text = pb.stringForType(NSStringPboardType);
    return r;
  }
  Result runPlain(std::string_view handler, std::u16string in) {
    Pasteboard pb("service");
    pb.declareTypes({std::string(NSStringPboardType)});
    pb.setString(std::move(in), NSStringPboardType);
    return run(handler, pb);
  }
  // A pasteboard holding nothing the services read.
  Result runWithoutText(std::string_view handler) {
    Pasteboard pb("service");
    pb.declareTypes({"public.png"});
    return run(handler, pb);
  }

  LocalDesktop desktop{Bundle(Bundle::defaultRoot()), quiet()};
  Quillora provider{desktop};
};

}  // namespace quillora::testing
