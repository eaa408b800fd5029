// Quillora: the provider class and its 35 service handlers.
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

#include "host/platform/user_defaults.h"
#include "host/service.h"

namespace quillora {

class Quillora : public Service {
 public:
  using Error = std::optional<std::u16string>;
  using Handler = void (Quillora::*)(Pasteboard&, std::u16string_view, Error&);
  struct HandlerEntry {
    std::string_view name;
    Handler handler;
  };

  explicit Quillora(Desktop& desktop) : Service(desktop) {}

  bool performService(std::string_view handler, Pasteboard& pboard, std::u16string_view userData,
                      Error& error) override;
  [[nodiscard]] std::u16string_view className() const override { return u"Quillora"; }

  // The handlers, in the order of the service definitions.
  [[nodiscard]] static std::span<const HandlerEntry> handlers();

  // The tab width: read from TabulatorWidth once per process, clamped to 2..99,
  // written back and synchronised.
  static std::int32_t tabs();
  // Steps of tabs() after the cache check, on the given defaults.
  static std::int32_t readTabs(UserDefaults& defaults);

  // Case services.
  void doUpperService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doLowerService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doCapitalizeWordsService(Pasteboard& pboard, std::u16string_view userData, Error& error);
  void doCapitalizeSentencesService(Pasteboard& pboard, std::u16string_view userData, Error& error);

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

 private:
  void changeCaseService(Pasteboard& pboard, int mode, std::u16string_view message, Error& error);
};

}  // namespace quillora
