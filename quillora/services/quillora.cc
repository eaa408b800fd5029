// SPDX-License-Identifier: Apache-2.0
#include "quillora/services/quillora.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace quillora {

namespace {

// The handlers by name, in the order of the service definitions (the
// catalogue order); a test checks the two agree.
constexpr std::array kHandlers = {
    Quillora::HandlerEntry{"doUpperService", &Quillora::doUpperService},
    Quillora::HandlerEntry{"doLowerService", &Quillora::doLowerService},
    Quillora::HandlerEntry{"doCapitalizeWordsService", &Quillora::doCapitalizeWordsService},
    Quillora::HandlerEntry{"doCapitalizeSentencesService", &Quillora::doCapitalizeSentencesService},
    Quillora::HandlerEntry{"doShiftLeftService", &Quillora::doShiftLeftService},
    Quillora::HandlerEntry{"doShiftRightService", &Quillora::doShiftRightService},
    Quillora::HandlerEntry{"doEntabService", &Quillora::doEntabService},
    Quillora::HandlerEntry{"doDetabService", &Quillora::doDetabService},
    Quillora::HandlerEntry{"doTrimLeftService", &Quillora::doTrimLeftService},
    Quillora::HandlerEntry{"doTrimRightService", &Quillora::doTrimRightService},
    Quillora::HandlerEntry{"doTrimService", &Quillora::doTrimService},
    Quillora::HandlerEntry{"doStatisticsService", &Quillora::doStatisticsService},
    Quillora::HandlerEntry{"doSortAscendingService", &Quillora::doSortAscendingService},
    Quillora::HandlerEntry{"doSortDescendingService", &Quillora::doSortDescendingService},
    Quillora::HandlerEntry{"doInsertTimeService", &Quillora::doInsertTimeService},
    Quillora::HandlerEntry{"doInsertShortDateService", &Quillora::doInsertShortDateService},
    Quillora::HandlerEntry{"doInsertLongDateService", &Quillora::doInsertLongDateService},
    Quillora::HandlerEntry{"doInsertShortDateTimeService", &Quillora::doInsertShortDateTimeService},
    Quillora::HandlerEntry{"doInsertLongDateTimeService", &Quillora::doInsertLongDateTimeService},
    Quillora::HandlerEntry{"doInsertPathService", &Quillora::doInsertPathService},
    Quillora::HandlerEntry{"doReformatService", &Quillora::doReformatService},
    Quillora::HandlerEntry{"doRemoveAttachmentsService", &Quillora::doRemoveAttachmentsService},
    Quillora::HandlerEntry{"doRemoveLinksService", &Quillora::doRemoveLinksService},
    Quillora::HandlerEntry{"doRemoveMultipleSpacesService", &Quillora::doRemoveMultipleSpacesService},
    Quillora::HandlerEntry{"doRemoveMultipleFeedsService", &Quillora::doRemoveMultipleFeedsService},
    Quillora::HandlerEntry{"doRemoveQuotesService", &Quillora::doRemoveQuotesService},
    Quillora::HandlerEntry{"doRemoveLineEndingsService", &Quillora::doRemoveLineEndingsService},
    Quillora::HandlerEntry{"doMacintoshLineEndingsService", &Quillora::doMacintoshLineEndingsService},
    Quillora::HandlerEntry{"doUnixLineEndingsService", &Quillora::doUnixLineEndingsService},
    Quillora::HandlerEntry{"doWindowsLineEndingsService", &Quillora::doWindowsLineEndingsService},
    Quillora::HandlerEntry{"doStraightQuotesService", &Quillora::doStraightQuotesService},
    Quillora::HandlerEntry{"doSmartQuotesService", &Quillora::doSmartQuotesService},
    Quillora::HandlerEntry{"doRotateService", &Quillora::doRotateService},
    Quillora::HandlerEntry{"doMac2WindowsService", &Quillora::doMac2WindowsService},
    Quillora::HandlerEntry{"doWindows2MacService", &Quillora::doWindows2MacService},
};

// The second catalogue, in the order of its service definitions.
constexpr std::array kLibraryHandlers = {
    Quillora::HandlerEntry{"doUnwrapMailService", &Quillora::doUnwrapMailService},
    Quillora::HandlerEntry{"doSummarizeService", &Quillora::doSummarizeService},
    Quillora::HandlerEntry{"doSortNaturalAscendingService", &Quillora::doSortNaturalAscendingService},
    Quillora::HandlerEntry{"doSortNaturalDescendingService", &Quillora::doSortNaturalDescendingService},
    Quillora::HandlerEntry{"doRemoveDuplicateLinesService", &Quillora::doRemoveDuplicateLinesService},
    Quillora::HandlerEntry{"doRemoveDuplicateLinesIgnoringCaseService",
                           &Quillora::doRemoveDuplicateLinesIgnoringCaseService},
    Quillora::HandlerEntry{"doRemoveDiacriticsService", &Quillora::doRemoveDiacriticsService},
    Quillora::HandlerEntry{"doTransliterateToAsciiService", &Quillora::doTransliterateToAsciiService},
    Quillora::HandlerEntry{"doNormalizeNFCService", &Quillora::doNormalizeNFCService},
    Quillora::HandlerEntry{"doNormalizeNFDService", &Quillora::doNormalizeNFDService},
    Quillora::HandlerEntry{"doExpandLigaturesService", &Quillora::doExpandLigaturesService},
    Quillora::HandlerEntry{"doEncodeBase64Service", &Quillora::doEncodeBase64Service},
    Quillora::HandlerEntry{"doDecodeBase64Service", &Quillora::doDecodeBase64Service},
    Quillora::HandlerEntry{"doMakeLinksClickableService", &Quillora::doMakeLinksClickableService},
    Quillora::HandlerEntry{"doConvertHTMLService", &Quillora::doConvertHTMLService},
};

// Joined at compile time, with the size taken from the two lists, so an entry added to either
// needs no change here. With 35 and 15 entries the array has 50, and the second catalogue starts
// at index 35.
constexpr auto kAllHandlers = [] {
  std::array<Quillora::HandlerEntry, kHandlers.size() + kLibraryHandlers.size()> all{};
  std::copy(kHandlers.begin(), kHandlers.end(), all.begin());
  std::copy(kLibraryHandlers.begin(), kLibraryHandlers.end(), all.begin() + kHandlers.size());
  return all;
}();

// The width shared by every provider in the process; -1 means not yet settled. Real widths lie in
// 2..99, so a negative value cannot be mistaken for one.
std::int32_t tabsStatic = -1;

}  // namespace

// The three spans view constant arrays of static storage, so callers may keep them for the life of
// the process.
std::span<const Quillora::HandlerEntry> Quillora::handlers() { return kHandlers; }
std::span<const Quillora::HandlerEntry> Quillora::libraryHandlers() { return kLibraryHandlers; }
std::span<const Quillora::HandlerEntry> Quillora::allHandlers() { return kAllHandlers; }

// The result tells only whether the name is known, not whether the service succeeded.
bool Quillora::performService(std::string_view handler, Pasteboard& pboard, std::u16string_view userData,
                              Error& error) {
  // Names are compared exactly, letter case included, from the front of the joined list. Should a
  // name stand in it twice, the earlier entry would answer.
  auto it = std::find_if(kAllHandlers.begin(), kAllHandlers.end(),
                         [&](const HandlerEntry& e) { return e.name == handler; });
  // An unknown name leaves both the pasteboard and the error as they were.
  if (it == kAllHandlers.end()) return false;
  (this->*(it->handler))(pboard, userData, error);
  // True is returned even when the handler has set the error, so a caller must look at both to
  // learn the outcome.
  return true;
}

std::int32_t Quillora::tabs() {
  // A width from an earlier call or from overrideTabs ends the matter here, so a TabulatorWidth
  // changed while the process runs is not noticed.
  if (tabsStatic >= 0) return tabsStatic;
  tabsStatic = readTabs(standardUserDefaults());
  return tabsStatic;
}

// Does not touch the cached width: each call reads the defaults afresh, and it is tabs() that
// keeps the result.
std::int32_t Quillora::readTabs(UserDefaults& defaults) {
  constexpr std::string_view kKey = "TabulatorWidth";
  // Clamped before it is narrowed, so a value past the 32-bit range cannot
  // wrap into the valid one.
  auto width = static_cast<std::int32_t>(std::clamp<std::int64_t>(defaults.integerForKey(kKey, 4), 2, 99));
  // The clamped width replaces what was stored, so the setting ends up in range: a stored 150
  // becomes 99, a stored 0 becomes 2, and an absent key is written as 4.
  defaults.setIntegerForKey(width, kKey);
  // A failed synchronise alone prints nothing; the message appears only when the defaults also
  // give a reason for refusing to write.
  if (!defaults.synchronize()) {
    // A defaults file that is a link or no regular file is never written;
    // the user hears of it once, and the width holds for this run.
    if (const auto why = defaults.writeRefusal()) {
      // The cast matches the %d of the format, which expects an int whatever type std::int32_t
      // stands for.
      std::fprintf(stderr, "quillora: %s; the tab width %d is not stored\n", why->c_str(), static_cast<int>(width));
    }
  }
  // The width is returned whether or not it could be stored, so a failed write never keeps a
  // service from having one.
  return width;
}

// Works by filling the cache, so tabs() returns at its first check. It also replaces a width that
// was already read, but only for later calls of tabs(). The clamp turns 1 into 2 and 120 into 99,
// and it keeps a negative argument from looking like the unsettled -1, which would send tabs()
// back to the defaults.
void Quillora::overrideTabs(std::int32_t width) { tabsStatic = std::clamp(width, 2, 99); }

}  // namespace quillora
