// SPDX-License-Identifier: Apache-2.0
// For the tests of atomic_file.h: the path taken where the file system has no
// O_TMPFILE, on any file system.
//
//   atomic_file_internal::useUnnamedTemporaryFiles(false);   // named, locked temporary files
#pragma once

#include "quillora/platform/base/export.h"

namespace quillora::atomic_file_internal {

// Whether AtomicFile tries O_TMPFILE first (the default) or always names its
// temporary file. For every AtomicFile opened afterwards, in any thread.
QUILLORA_API void useUnnamedTemporaryFiles(bool use);

}  // namespace quillora::atomic_file_internal
