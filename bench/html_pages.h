// SPDX-License-Identifier: Apache-2.0
// HTML pages for the import benchmarks: mail-like paragraphs with bold,
// italic and links, character references, a table and a list now and then,
// some inline styles; the same page for the same size.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace quillora::bench {

// Builds synthetic HTML pages in memory by appending whole blocks until the requested size is
// reached. Each page starts with a fixed head, and the closing tags follow the last block, so the
// result is complete HTML and somewhat longer than asked. The generators are local and seeded with
// constants, so calls share no state and repeat their choices. One function favours running text,
// the other table structure.
inline std::string htmlPage(std::size_t bytes) {
  static const char* const kWords[] = {"harbour", "opens", "at",    "six",    "and",   "the",  "first", "ferry",
                                       "leaves",  "a",     "little", "later", "than",  "usual", "tide", "pier",
                                       "caf&eacute;", "&amp;", "&#8211;", "M&uuml;ller"};
  std::mt19937 rng(3);
  // Bounds are inclusive: sentences run from 8 to 30 words, and kind has 20 values, four of which
  // add markup, so about one word in five is styled or linked.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1), length(8, 30), kind(0, 19);
  auto sentence = [&](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
      if (i) s += ' ';
      const std::size_t k = kind(rng);
      // Some words are character references, so they also land inside href values and styled
      // spans.
      const char* w = kWords[pick(rng)];
      if (k == 0) s += std::string("<b>") + w + "</b>";
      else if (k == 1) s += std::string("<i>") + w + "</i>";
      else if (k == 2) s += std::string("<a href=\"https://example.org/") + w + "\">" + w + "</a>";
      else if (k == 3) s += std::string("<span style=\"color: #c00; font-weight: bold\">") + w + "</span>";
      else s += w;
    }
    return s;
  };
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Harbour news</title>"
      "<style>p { margin: 0 }</style></head><body>\n";
  // The slack leaves room for the block that crosses the limit, which saves a reallocation of the
  // whole page near the end.
  page.reserve(bytes + 4096);
  for (std::size_t block = 0; page.size() < bytes; ++block) {
    // Of every 25 blocks, number 12 is a list, number 24 a table and the other 23 are paragraphs.
    if (block % 25 == 24) {
      page += "<table border=1><tr><th>Day</th><th>High</th><th>Low</th></tr>\n";
      for (int r = 0; r < 5; ++r) page += "<tr><td>" + sentence(1) + "</td><td>05:1" + std::to_string(r) +
                                          "</td><td>" + sentence(2) + "</td></tr>\n";
      page += "</table>\n";
    } else if (block % 25 == 12) {
      page += "<ul>";
      // Halving the length gives items of 4 to 15 words.
      for (int r = 0; r < 4; ++r) page += "<li>" + sentence(length(rng) / 2) + "</li>";
      page += "</ul>\n";
    } else {
      page += "<p>" + sentence(length(rng)) + ".</p>\n";
    }
  }
  page += "</body></html>\n";
  return page;
}

// A page that is mostly tables and lists, as a timetable or a report
// exported to HTML is: a header row, days spanning their rows, a cell now
// and then spanning two columns or holding a small table, nested lists.
inline std::string htmlTablePage(std::size_t bytes) {
  static const char* const kPlaces[] = {"North pier", "Harbour mouth", "Old quay", "Lighthouse", "Ferry slip"};
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> minute(0, 59), place(0, 4), odd(0, 9);
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tide tables</title></head><body>\n";
  page.reserve(bytes + 4096);
  for (int week = 0; page.size() < bytes; ++week) {
    page += "<h2>Week " + std::to_string(week + 1) + "</h2>\n<table border=1 cellpadding=4>\n<thead><tr bgcolor=#ddeeff>"
            "<th>Day</th><th>Place</th><th>High</th><th>Low</th></tr></thead>\n<tbody>\n";
    for (int day = 0; day < 7; ++day) {
      for (int tide = 0; tide < 2; ++tide) {
        page += "<tr>";
        // Only the first of a day's two rows writes this cell; rowspan carries it over the second,
        // which must leave it out to keep four columns.
        if (tide == 0) page += "<td rowspan=2 valign=top>Day " + std::to_string(day + 1) + "</td>";
        page += "<td>" + std::string(kPlaces[place(rng)]) + "</td>";
        // odd is drawn again for the second test, so about 10% of rows have no reading, 9% a
        // nested table and 81% plain times. Each branch must fill exactly the last two columns,
        // here with a single colspan.
        if (odd(rng) == 0) {
          page += "<td colspan=2 style=\"background-color: #fee\">no reading</td>";
        } else if (odd(rng) == 0) {
          page += "<td><table><tr><td>0" + std::to_string(minute(rng) % 10) + ":" + std::to_string(minute(rng)) +
                  "</td><td>3.1 m</td></tr></table></td><td>1" + std::to_string(minute(rng) % 10) + ":00</td>";
        } else {
          page += "<td>0" + std::to_string(minute(rng) % 10) + ":" + std::to_string(minute(rng)) + " <b>3." +
                  std::to_string(minute(rng) % 10) + "</b></td><td>1" + std::to_string(minute(rng) % 10) + ":" +
                  std::to_string(minute(rng)) + " 0." + std::to_string(minute(rng) % 10) + "</td>";
        }
        page += "</tr>\n";
      }
    }
    // One list after each week's table, with a list inside an item and an explicit item number for
    // the importer to deal with.
    page += "</tbody></table>\n<ol><li>Boots<ul><li>with a hood</li><li>and pockets</li></ul></li>"
            "<li>Tea &amp; biscuits</li><li value=9>Walk out together</li></ol>\n";
  }
  page += "</body></html>\n";
  return page;
}

}  // namespace quillora::bench
