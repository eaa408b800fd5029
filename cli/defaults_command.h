// SPDX-License-Identifier: Apache-2.0
// `quillora defaults`: the user defaults from the command line, with the type
// flags of the desktop's own defaults command.
//
//   quillora defaults read                      every key and value, as lines of the file
//   quillora defaults read KEY                  the value (a text as it stands)
//   quillora defaults write KEY VALUE           a text
//   quillora defaults write KEY -int 4          also -string, -float, -bool, -date, -data
//   quillora defaults write KEY -array a -int 2 an array; -array-add appends to one
//   quillora defaults write KEY -dict k v ...   a dictionary; -dict-add adds entries
//   quillora defaults delete KEY
//
// In -array and -dict each value is a text unless a type flag stands before
// it. Values of keys Quillora itself reads are checked before they are
// stored: TabulatorWidth must be a whole number. Exit status: 0 done, 1 no
// such key, 2 bad usage or value, 5 the file could not or must not be written.
#pragma once

#include <string_view>
#include <vector>

namespace quillora {
class UserDefaults;
}

namespace quillora::cli {

// Runs the command on `defaults` (the words after "defaults") and answers
// the exit status; messages go to standard error, readings to standard output.
int defaultsCommand(const std::vector<std::string_view>& args, UserDefaults& defaults);

// One line on standard error when the defaults file is there but is not read
// (it is too large): every command then runs with the built-in defaults.
void reportUnreadDefaults(UserDefaults& defaults);

}  // namespace quillora::cli
