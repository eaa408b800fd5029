// SPDX-License-Identifier: Apache-2.0
// QUILLORA_API marks what the shared libraries export: the classes, functions
// and variables declared in installed headers (docs/shared-libraries.md). The
// libraries are compiled with hidden visibility, so everything else (the
// sources' helpers, detail/ headers) stays inside its library. In static
// archives the mark changes nothing.
//
//   class QUILLORA_API Pasteboard { ... };
//   [[nodiscard]] QUILLORA_API std::u16string stringByTrimmingFeeds(std::u16string_view text);
#pragma once

#if defined(__GNUC__)
#define QUILLORA_API __attribute__((visibility("default")))
#else
#define QUILLORA_API
#endif
