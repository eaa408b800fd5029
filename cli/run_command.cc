// SPDX-License-Identifier: Apache-2.0
#include "cli/run_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/arguments.h"
#include "cli/charset.h"
#include "cli/exit_status.h"
#include "cli/handler_names.h"
#include "cli/help.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/output_writer.h"
#include "cli/selection_io.h"
#include "cli/streamed_run.h"
#include "quillora/backends/local/local_desktop.h"
#include "quillora/platform/system/bundle.h"
#include "quillora/platform/text/utf.h"
#include "quillora/services/quillora.h"
#include "quillora/services/statistics_service.h"
#include "quillora/services/streamed_services.h"

namespace quillora::cli {

namespace {

constexpr std::string_view kStatistics = "doStatisticsService";
constexpr std::string_view kConvertHTML = "doConvertHTMLService";

constexpr OptionSpec kOptions[] = {
    {"in", 0, OptionSpec::Required},       {"out", 'o', OptionSpec::Required},
    {"in-place", 'i', OptionSpec::Optional}, {"type", 0, OptionSpec::Required},
    {"out-type", 0, OptionSpec::Required}, {"encoding", 0, OptionSpec::Required},
    {"tab-width", 0, OptionSpec::Required}, {"strict"},
    {"json"},                              {"app", 0, OptionSpec::Required},
    {"help", 'h'},
};

struct Plan {
  std::vector<std::string> services;               // handler names, in order
  std::vector<std::optional<std::string>> inputs;  // none: standard input
  std::optional<std::string> out;                  // none: standard output
  // Excludes --out and standard input; runOne dereferences its input on the strength of that.
  bool inPlace = false;
  std::optional<std::string> backupSuffix;
  std::optional<SelectionType> type;
  std::optional<OutputType> outType;
  std::optional<std::string> encoding;
  bool strict = false, json = false;
  LocalDesktop::Options desktop;
};

// The plan, or the exit status when there is nothing to run (help, or bad
// usage, already reported).
std::variant<Plan, int> makePlan(const std::vector<std::string_view>& args) {
  auto parsed = commandArguments(args, kOptions, "run");
  if (const int* done = std::get_if<int>(&parsed)) return *done;
  const Arguments& a = std::get<Arguments>(parsed);
  Plan plan;
  if (a.operands.empty()) return usageError(tr(u"missing SERVICE"), "run");

  // SERVICE[,SERVICE]...
  std::string_view list = a.operands[0];
  for (;;) {
    std::size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    std::optional<std::string> handler = resolveHandler(name);
    if (!handler) {
      return usageError(name.empty() ? tr(u"empty service name in '%@'", {a.operands[0]}) : unknownServiceMessage(name),
                        "run");
    }
    plan.services.push_back(*handler);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  for (std::size_t i = 0; i + 1 < plan.services.size(); ++i) {
    if (plan.services[i] == kStatistics)
      return usageError(tr(u"statistics changes nothing, so it may only come last in a chain"), "run");
  }

  // The options that take one value: given twice is an error, not a silent override.
  std::map<std::string_view, std::string> one;
  for (std::string_view name : {"in", "out", "type", "out-type", "encoding", "tab-width", "app"}) {
    std::vector<std::string> v = a.values(name);
    if (v.size() > 1) return usageError(tr(u"--%@ given more than once", {name}), "run");
    if (!v.empty()) one.emplace(name, std::move(v[0]));
  }
  auto value = [&](std::string_view name) -> const std::string* {
    auto it = one.find(name);
    return it == one.end() ? nullptr : &it->second;
  };

  if (const std::string* path = value("in"))
    plan.inputs.push_back(*path == "-" ? std::nullopt : std::optional<std::string>(*path));
  for (std::size_t i = 1; i < a.operands.size(); ++i)
    plan.inputs.push_back(a.operands[i] == "-" ? std::nullopt : std::optional<std::string>(a.operands[i]));
  const bool outGiven = value("out") != nullptr;
  if (outGiven && *value("out") != "-") plan.out = *value("out");

  plan.inPlace = a.has("in-place");
  if (plan.inPlace) {
    std::vector<std::string> suffix = a.values("in-place");
    if (!suffix.empty() && !suffix.back().empty()) plan.backupSuffix = suffix.back();
    if (plan.backupSuffix && plan.backupSuffix->find('/') != std::string::npos)
      return usageError(tr(u"the backup suffix '%@' may not hold '/'", {*plan.backupSuffix}), "run");
    if (outGiven) return usageError(tr(u"-i and --out exclude each other"), "run");
    if (plan.inputs.empty()) return usageError(tr(u"-i needs the FILEs to rewrite"), "run");
    for (const auto& input : plan.inputs)
      if (!input) return usageError(tr(u"-i cannot rewrite standard input"), "run");
  }
  if (outGiven && plan.inputs.size() > 1)
    return usageError(tr(u"--out takes the result of one input; use -i to rewrite several files"), "run");

  if (const std::string* v = value("type")) {
    plan.type = parseSelectionType(*v);
    if (!plan.type) return usageError(tr(u"--type takes plain, rtf, rtfd or none, not '%@'", {*v}), "run");
    if (*plan.type == SelectionType::None && !plan.inputs.empty())
      return usageError(tr(u"--type none reads no input"), "run");
  }
  if (const std::string* v = value("out-type")) {
    plan.outType = parseOutputType(*v);
    if (!plan.outType)
      return usageError(tr(u"--out-type takes plain, rtf, rtfd or rtfd-data, not '%@'", {*v}), "run");
  }
  if (const std::string* v = value("encoding")) {
    if (!encodingNamed(*v)) return usageError(tr(u"unknown encoding '%@'", {*v}), "run");
    plan.encoding = *v;
  }
  if (const std::string* v = value("tab-width")) {
    char* end = nullptr;
    long width = std::strtol(v->c_str(), &end, 10);
    if (v->empty() || *end != '\0' || width < 2 || width > 99)
      return usageError(tr(u"--tab-width takes a whole number from 2 to 99, not '%@'", {*v}), "run");
    Quillora::overrideTabs(static_cast<std::int32_t>(width));
  }
  if (const std::string* v = value("app")) plan.desktop.activeApplicationName = utf16FromUtf8(*v);
  plan.strict = a.has("strict");
  plan.json = a.has("json");
  if (plan.json && plan.services.back() != kStatistics)
    return usageError(tr(u"--json prints the counts of statistics, which must come last"), "run");

  if (plan.inputs.empty()) {
    // A service that takes no selection (the insert services) does not wait
    // for standard input.
    bool reads = plan.type != SelectionType::None;
    for (const ServiceDefinition& d : programBundle().serviceDefinitionsNamed(plan.services.front()))
      reads = reads && !d.sendTypes.empty();
    if (!reads) plan.type = SelectionType::None;
    plan.inputs.emplace_back(std::nullopt);
  }
  return plan;
}

struct Served {
  bool wrote = false;
  std::optional<std::u16string> error;
};

Served serve(const std::string& handler, Pasteboard& pb, const LocalDesktop::Options& options) {
  LocalDesktop desktop(Bundle(programBundle().root()), options);
  LocalDesktop::Request& request = desktop.queueRequest(handler, pb);
  const int before = pb.changeCount();
  providerMain(desktop, quilloraHooks());
  Served served{pb.changeCount() != before, request.error};
  // A handler that took the lent text must write a result: never pass on
  // an empty selection as if nothing had changed.
  if (pb.lent() && !served.error) served.error = utf16FromUtf8(tr(u"%@ wrote no result", {aliasOf(handler)}));
  return served;
}

// The counts of the statistics service, read as the handler reads them.
std::optional<std::string> statisticsJson(Pasteboard& pb, const LocalDesktop::Options& options,
                                          const std::optional<std::string>& file) {
  LocalDesktop desktop(Bundle(programBundle().root()), options);
  Quillora reader(desktop);
  PasteboardText text;
  const std::u16string* plain = reader.readStringOfPboard(pb, text);
  if (!plain) return std::nullopt;
  TextStatistics s = textStatistics(*plain);
  std::string out = "{";
  if (file) out += jsonPathMembers(*file) + ", ";
  out += "\"characters\": " + std::to_string(s.characters) + ", \"spaces\": " + std::to_string(s.spaces) +
         ", \"total\": " + std::to_string(s.total) + ", \"words\": " + std::to_string(s.words) +
         ", \"lines\": " + std::to_string(s.lines) + "}\n";
  return out;
}

int report(const OutputProblem& problem) {
  printError(problem.message);
  return problem.usage ? kExitUsage : kExitCannotWrite;
}

Destination destinationOf(const Plan& plan, const std::optional<std::string>& input) {
  Destination to;
  if (plan.inPlace) {
    to.path = *input;
    to.backupSuffix = plan.backupSuffix;
  } else if (plan.out) {
    to.path = *plan.out;
  }
  return to;
}

// Plain UTF-8 in, plain UTF-8 out, through a chain of services that take
// the text piece by piece: streamed. Styled input found on the way comes
// back to the whole path.
bool streams(const Plan& plan, const std::optional<std::string>& input) {
  if (plan.json || plan.encoding || (plan.type && *plan.type != SelectionType::Plain) ||
      (plan.outType && *plan.outType != OutputType::Plain) || plan.desktop.activeApplicationName == u"Mail" ||
      !streamsChain(plan.services))
    return false;
  std::error_code error;
  if (input && std::filesystem::is_directory(*input, error)) return false;
  Pasteboard plain("quillora-run");
  plain.declareTypes({std::string(NSStringPboardType)});
  return defaultOutputType(destinationOf(plan, input), plain) == OutputType::Plain;
}

// Whether the last service of the chain answers plain text only.
bool endsInPlainText(const std::vector<std::string>& services) {
  for (const ServiceDefinition& d : programBundle().serviceDefinitionsNamed(services.back())) {
    for (const std::string& type : d.returnTypes)
      if (type == NSRTFPboardType || type == NSRTFDPboardType) return false;
  }
  return true;
}

// Whether a plain result may be written as RTF or RTFD: asked for, a file
// rewritten in its own styled form, or a destination named so.
bool mayWriteStyled(const Plan& plan, const std::optional<std::string>& input) {
  if (plan.outType) return *plan.outType != OutputType::Plain;
  if (plan.inPlace) return true;
  Pasteboard plain("quillora-run");
  plain.declareTypes({std::string(NSStringPboardType)});
  return defaultOutputType(destinationOf(plan, input), plain) != OutputType::Plain;
}

// One selection through the chain; answers its exit status.
int runSelection(const Plan& plan, const std::optional<std::string>& input, Selection selection) {
  // Only messages name the input: the translation is not looked up otherwise.
  auto shown = [&] { return input ? *input : tr(u"standard input"); };
  const OutputType inputForm = formOf(selection);
  const bool styledInput = selection.type == SelectionType::RTF || selection.type == SelectionType::RTFD;
  // Plain text decoded from another encoding goes out unchanged as its own
  // bytes, not as a re-encoding of them.
  std::optional<Data> original;
  if (selection.decoded && plan.encoding) original = std::move(selection.bytes);
  // A chain that ends in plain text, written as a styled document: the
  // document keeps the input's page set-up and \info texts. Read only then,
  // since it costs a second parse.
  std::optional<DocumentAttributes> inputDocument;
  if (styledInput && endsInPlainText(plan.services) && mayWriteStyled(plan, input)) {
    DocumentAttributes document;
    const bool read = selection.type == SelectionType::RTF ? initWithRTF(selection.bytes, &document).has_value()
                                                           : initWithRTFD(selection.bytes, &document).has_value();
    if (read) inputDocument = std::move(document);
  }
  Pasteboard pb("quillora-run");
  pb.setLendsText(true);  // one text handed from service to service, never copied
  declareSelection(pb, std::move(selection));

  bool changed = false;
  std::vector<std::string> unchanged;
  for (const std::string& handler : plan.services) {
    if (plan.json && handler == kStatistics) {
      std::optional<std::string> json = statisticsJson(pb, plan.desktop, input);
      if (!json && styledInput) {
        if (auto why = styledInputProblem(pb)) {
          printError(shown() + ": " + *why);
          return kExitBadInput;
        }
      }
      if (!json) {
        if (plan.strict) printError(tr(u"%@: %@ found no text to count", {shown(), aliasOf(handler)}));
        return plan.strict ? kExitUnchanged : kExitDone;
      }
      std::fputs(json->c_str(), stdout);
      return std::fflush(stdout) == 0 ? kExitDone : kExitCannotWrite;
    }
    Served served = serve(handler, pb, plan.desktop);
    if (served.error) {
      // Styled input the service could not read: that is the fault to name.
      if (auto why = styledInputProblem(pb)) {
        printError(shown() + ": " + *why);
        return kExitBadInput;
      }
      printError(utf8FromUtf16(*served.error));
      return kExitServiceFailed;
    }
    if (served.wrote) {
      changed = true;
    } else {
      if (styledInput) {
        if (auto why = styledInputProblem(pb)) {
          printError(shown() + ": " + *why);
          return kExitBadInput;
        }
      }
      unchanged.push_back(aliasOf(handler));
    }
  }

  int status = kExitDone;
  if (plan.strict && !unchanged.empty()) {
    for (const std::string& alias : unchanged) printError(tr(u"%@: %@ changed nothing", {shown(), alias}));
    status = kExitUnchanged;
  }

  Destination to = destinationOf(plan, input);
  if (pb.hasType(NSStringPboardType)) to.encoding = plan.encoding;

  if (!changed) {
    // As on the desktop, the selection stays as it was: a file is left
    // alone, and standard output passes the selection on unchanged.
    if (to.path) return status;
    std::optional<OutputProblem> wrong =
        original && !plan.outType ? writeBytes(*original, to)
                                  : writeOutput(pb, plan.outType.value_or(defaultOutputType(to, pb)), to);
    return wrong ? report(*wrong) : status;
  }
  OutputType type = plan.outType ? *plan.outType : plan.inPlace ? inputForm : defaultOutputType(to, pb);
  // A plain file rewritten in place with a styled result gets RTF.
  if (plan.inPlace && !plan.outType && type == OutputType::Plain &&
      (pb.hasType(NSRTFPboardType) || pb.hasType(NSRTFDPboardType)))
    type = OutputType::RTF;
  if (std::optional<OutputProblem> wrong = writeOutput(pb, type, to, inputDocument ? &*inputDocument : nullptr))
    return report(*wrong);
  return status;
}

// One input through the chain; answers its exit status.
int runOne(const Plan& plan, const std::optional<std::string>& input) {
  if (streams(plan, input)) {
    auto done = runStreamed({.services = plan.services,
                             .input = input,
                             .to = destinationOf(plan, input),
                             .strict = plan.strict,
                             .plainForced = plan.type.has_value(),
                             .desktop = plan.desktop});
    if (auto* status = std::get_if<int>(&done)) return *status;
    return runSelection(plan, input, std::get<Selection>(std::move(done)));
  }
  // HTML source reaches the HTML reader as bytes, so that its <meta> charset counts.
  auto read = readSelection({.path = input,
                             .type = plan.type,
                             .encoding = plan.encoding,
                             .html = plan.services.front() == kConvertHTML});
  if (auto* wrong = std::get_if<InputProblem>(&read)) {
    printError(wrong->message);
    return kExitBadInput;
  }
  return runSelection(plan, input, std::get<Selection>(std::move(read)));
}

}  // namespace

ProviderHooks quilloraHooks() {
  return {[](Desktop& d) -> std::unique_ptr<Service> { return std::make_unique<Quillora>(d); },
          [] { (void)Quillora::tabs(); }};
}

int runCommand(const std::vector<std::string_view>& args) {
  std::variant<Plan, int> made = makePlan(args);
  if (auto* status = std::get_if<int>(&made)) return *status;
  const Plan& plan = std::get<Plan>(made);
  // For inputs that end as done, bad input and cannot write, the answer is bad input.
  int status = kExitDone;
  for (const auto& input : plan.inputs) {
    int one = runOne(plan, input);
    // Like cat, go on with the other inputs; the first failure decides.
    if (status == kExitDone) status = one;
    // Usage here means that the form cannot go to the destination, which is not the fault of this
    // one input, so the rest are skipped.
    if (one == kExitUsage) break;
  }
  return status;
}

}  // namespace quillora::cli
