// SPDX-License-Identifier: Apache-2.0
// gumbo's tree for the HTML import's parts: a parse that frees itself, and
// an element's attribute by name. The parse is linear in the input.
#pragma once

#include <gumbo.h>

#include <string_view>

namespace quillora::html_internal {

struct GumboTree {
  GumboOptions options = kGumboDefaultOptions;
  GumboOutput* output = nullptr;
  explicit GumboTree(std::string_view utf8) {
    options.max_errors = 0;  // errors are not needed, and a broken page has many
    output = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
  }
  ~GumboTree() {
    if (output) gumbo_destroy_output(&options, output);
  }
  GumboTree(const GumboTree&) = delete;
  GumboTree& operator=(const GumboTree&) = delete;
};

[[nodiscard]] inline const char* attributeOf(const GumboElement& e, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
  return a ? a->value : nullptr;
}

}  // namespace quillora::html_internal
