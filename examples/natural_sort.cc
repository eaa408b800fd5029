// SPDX-License-Identifier: Apache-2.0
// Lists a folder's names in natural order, as a file browser shows them:
//   natural_sort photos   ->   IMG_2.jpg, IMG_10.jpg, ...
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "quillora/files/utf8.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: natural_sort FOLDER\n";
    return 2;
  }
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
    names.push_back(entry.path().filename().string());
  }
  if (error) {
    std::cerr << "natural_sort: " << argv[1] << ": " << error.message() << '\n';
    return 1;
  }
  try {
    quillora::sortByLastPathComponent(names, quillora::NaturalOrder::CaseInsensitive);
  } catch (const quillora::InvalidUtf8& e) {
    std::cerr << "natural_sort: a name is not UTF-8: " << e.what() << '\n';
    return 1;
  }
  for (const std::string& name : names) std::cout << name << '\n';
  return 0;
}
