// SPDX-License-Identifier: Apache-2.0
// The exit statuses of the quillora command, one table for every command
// (the manual page and `quillora --help` show the same table).
//
//   return kExitCannotWrite;   // 5: the output could not be written
#pragma once

namespace quillora::cli {

inline constexpr int kExitDone = 0;           // done
inline constexpr int kExitServiceFailed = 1;  // the service (or the desktop) failed
inline constexpr int kExitUsage = 2;          // bad usage: unknown command, option or service
inline constexpr int kExitUnchanged = 3;      // --strict, and a service changed nothing
inline constexpr int kExitBadInput = 4;       // input unreadable or malformed
inline constexpr int kExitCannotWrite = 5;    // the output could not be written

}  // namespace quillora::cli
