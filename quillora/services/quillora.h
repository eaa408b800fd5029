// SPDX-License-Identifier: Apache-2.0
// Quillora: the provider class, its 35 service handlers and a second
// catalogue of services built on the text library.
//
//   Quillora q(desktop);
//   std::optional<std::u16string> error;
//   q.performService("doUpperService", pboard, u"", error);
//
// Every handler takes the pasteboard with the selection, the user-data text of
// the service definition (unused) and the error out-parameter, which it sets
// only on failure, to its fixed message; then it writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quillora/platform/base/export.h"
#include "quillora/platform/system/user_defaults.h"
#include "quillora/host/service.h"
#include "quillora/services/sort_services.h"

namespace quillora {

class DateFormatter;
enum class LineSameness;
enum class NormalizationForm : int;

// The text services provider: every service of the catalogue, by the message name the desktop sends.
class QUILLORA_API Quillora : public Service {
 public:
  // What a handler reports: none, or the message for the user. A handler: the pasteboard, the user data, the error to set.
  using Error = std::optional<std::u16string>;
  using Handler = void (Quillora::*)(Pasteboard&, std::u16string_view, Error&);
  // A message name and its handler.
  struct HandlerEntry {
    // The message name and the member function that serves it.
    std::string_view name;
    Handler handler;
  };

  // The provider on `desktop`, which must outlive it.
  explicit Quillora(Desktop& desktop) : Service(desktop) {}

  // Serves the request named `handler` with the pasteboard's text; false for a name that is none of the handlers.
  bool performService(std::string_view handler, Pasteboard& pboard, std::u16string_view userData,
                      Error& error) override;
  // The name the desktop knows the provider by.
  [[nodiscard]] std::u16string_view className() const override { return u"Quillora"; }

  // The handlers, in the order of the service definitions.
  [[nodiscard]] static std::span<const HandlerEntry> handlers();
  // The second catalogue, the services built on the library, in the order of
  // its own service definitions (the bundle's LibraryServices).
  [[nodiscard]] static std::span<const HandlerEntry> libraryHandlers();
  // Both: the 35, then the second catalogue. performService answers these.
  [[nodiscard]] static std::span<const HandlerEntry> allHandlers();

  // The tab width: read from TabulatorWidth once per process, clamped to 2..99,
  // written back and synchronised. When the defaults file must not be written
  // (a symbolic link, not a regular file) and the width needed writing, one
  // line on standard error says so.
  static std::int32_t tabs();
  // Steps of tabs() after the cache check, on the given defaults.
  static std::int32_t readTabs(UserDefaults& defaults);
  // Fixes the tab width for the rest of the process, so that tabs() neither
  // reads nor writes TabulatorWidth (a width asked for on the command line
  // for one call). `width` must lie in 2..99.
  static void overrideTabs(std::int32_t width);

  // Case services.
  void doUpperService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doLowerService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doCapitalizeWordsService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doCapitalizeSentencesService(Pasteboard& pboard, std::u16string_view userData, Error& error);

  // Trim services (trim_services.cc).
  void doTrimLeftService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doTrimRightService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doTrimService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void trimService(Pasteboard& pboard, std::u16string_view userData, Error& error, bool left, bool right);

  // Statistics (statistics_service.cc): an alert with the counts, then the
  // process ends. Without text it does nothing.
  void doStatisticsService(Pasteboard& pboard, std::u16string_view userData, Error& error);

  // Sorting services (sort_services.cc).
  void doSortAscendingService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doSortDescendingService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void sortService(Pasteboard& pboard, std::u16string_view userData, Error& error, LineComparison comparison);

  // Line-ending services (line_ending_services.cc): every terminator becomes
  // the substitute.
  void doRemoveLineEndingsService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doMacintoshLineEndingsService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doUnixLineEndingsService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doWindowsLineEndingsService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void replaceLineEndingsService(Pasteboard& pboard, std::u16string_view userData, Error& error,
                                 std::u16string_view substitute);
  // Insert services.
  void doInsertTimeService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doInsertShortDateService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doInsertLongDateService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doInsertShortDateTimeService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doInsertLongDateTimeService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doInsertPathService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  // The worker of the date and time services: writes `date` formatted by
  // `formatter` as plain text, without reading the pasteboard. Writes nothing
  // when there is no formatter.
  void insertDateService(Pasteboard& pboard, const DateFormatter* formatter, TimePoint date);

  // Quote, rotation and encoding services.
  void doStraightQuotesService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doSmartQuotesService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doRotateService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doMac2WindowsService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doWindows2MacService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  // Indentation and tab services.
  void doShiftLeftService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doShiftRightService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doEntabService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doDetabService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  // Entab (encode) and detab, line by line, with the width of tabs().
  void tabService(Pasteboard& pboard, std::u16string_view userData, Error& error, bool encode);

  // Cleanup services.
  void doReformatService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doRemoveAttachmentsService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doRemoveLinksService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doRemoveMultipleSpacesService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doRemoveMultipleFeedsService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doRemoveQuotesService(Pasteboard& pboard, std::u16string_view userData, Error& error);

  // ---- The second catalogue ----------------------------------------------
  // The same rule as the 35: without text (or with text the service cannot
  // take, such as invalid Base64) the fixed message and nothing written.

  // Mail and summaries (mail_services.cc): unwrapping hard-wrapped text;
  // the most important sentences, as many as SummarySentences says (3).
  void doUnwrapMailService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doSummarizeService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  // Links (link_services.cc): web and e-mail addresses become links; plain
  // text comes back styled.
  void doMakeLinksClickableService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  // HTML source in, the styled text it describes out (html_service.cc).
  void doConvertHTMLService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  // Lines: sorted in natural order, ignoring case, each position keeping
  // its terminator (natural_sort_services.cc); the first of equal lines
  // stays (duplicate_lines_services.cc).
  void doSortNaturalAscendingService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doSortNaturalDescendingService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void naturalSortService(Pasteboard& pboard, std::u16string_view userData, Error& error, bool descending);
  void doRemoveDuplicateLinesService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doRemoveDuplicateLinesIgnoringCaseService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void removeDuplicateLinesService(Pasteboard& pboard, std::u16string_view userData, Error& error,
                                   LineSameness sameness);
  // Characters (normalization_services.cc). Diacritics, normal forms and
  // ligatures keep styles; ASCII comes back plain.
  void doRemoveDiacriticsService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doTransliterateToAsciiService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doNormalizeNFCService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doNormalizeNFDService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void normalizeService(Pasteboard& pboard, std::u16string_view userData, Error& error, NormalizationForm form);
  void doExpandLigaturesService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  // Base64 of the UTF-8 bytes (base64_services.cc); what is not Base64, or
  // not UTF-8 once decoded, is refused with the message.
  void doEncodeBase64Service(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doDecodeBase64Service(Pasteboard& pboard, std::u16string_view userData, Error& error);

 private:
  void changeCaseService(Pasteboard& pboard, int mode, std::u16string_view message, Error& error);
  // Encodes the text in `first`, lossy, and re-reads the bytes in `second`.
  void convertEncodingService(Pasteboard& pboard, std::uint32_t first, std::uint32_t second, Error& error);
};

}  // namespace quillora
