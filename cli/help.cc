// SPDX-License-Identifier: Apache-2.0
#include "cli/help.h"

#include <cstdio>

#include "cli/exit_status.h"
#include "cli/messages.h"

#ifndef QUILLORA_VERSION
// Holds the help pages as UTF-16 constants and gives them out translated, as UTF-8 text. helpText
// picks a page by command name, and printHelp writes it and supplies the exit status. asksForHelp
// is the test that callers make on the arguments beforehand, so a command can show its page
// without starting its work. versionText is built apart from the pages, from the two macros
// defined here when the build sets none.
#define QUILLORA_VERSION "unknown"
#endif
#ifndef QUILLORA_LICENSE
// A build that sets either macro must give it as a quoted string: versionText joins the version to
// the literals beside it at compile time, and makes a string_view of the licence.
#define QUILLORA_LICENSE "Apache-2.0"
#endif

namespace quillora::cli {

namespace {

// This page also answers for a command name that helpText doesn't know. Its exit status table
// repeats the values of cli/exit_status.h by hand, so a new or changed status has to be entered in
// both places. The adjacent literals join into one string, so each row carries its own line end.
constexpr std::u16string_view kMainHelp =
    u"Usage: quillora [COMMAND] [OPTION]...\n"
    u"Text services: case, line endings, sorting, trimming, tabs, statistics,\n"
    u"cleanup, reformatting, quotes, ROT13, encodings, dates and folder listings;\n"
    u"and more built on the text library: Base64, normal forms, natural order, ...\n"
    u"\n"
    u"Without a command, starts the provider as if opened from the desktop; with\n"
    u"--bus, as the Services provider on the session bus (bus activation starts\n"
    u"it that way).\n"
    u"\n"
    u"Commands:\n"
    u"  run SERVICE[,SERVICE]... [FILE]...\n"
    u"                      transform each FILE (or standard input) and print it\n"
    u"  list                the services, and what each one does\n"
    u"  defaults            read or write the user defaults\n"
    u"  menu [SERVICE]      transform the desktop's selection, as a Services menu\n"
    u"  install-desktop     add Quillora to the user's desktop\n"
    u"  uninstall-desktop   remove what install-desktop added\n"
    u"  open-location FILE  open the address an internet-location file holds\n"
    u"\n"
    u"'quillora COMMAND --help' tells more about each command; 'man quillora'\n"
    u"tells everything.\n"
    u"\n"
    u"  -h, --help     display this help and exit\n"
    u"      --version  output version information and exit\n"
    u"\n"
    u"Exit status:\n"
    u"  0  done\n"
    u"  1  the service failed\n"
    u"  2  bad usage\n"
    u"  3  a service changed nothing (run --strict)\n"
    u"  4  the input could not be read or is malformed\n"
    u"  5  the output could not be written\n";

// Some rules here lean on others: status 3 under --strict is kExitUnchanged, and the range 2 to 99
// for --tab-width is also given for TabulatorWidth in the defaults page. With -i.bak the suffix is
// joined to the whole file name, so notes.txt is kept as notes.txt.bak, not notes.bak.
constexpr std::u16string_view kRunHelp =
    u"Usage: quillora run SERVICE[,SERVICE]... [OPTION]... [FILE]...\n"
    u"Take each FILE as the selection, transform it with each SERVICE in turn\n"
    u"(styles are kept between them) and write the result to standard output, in\n"
    u"order, as cat would. With no FILE, or when FILE is -, read standard input.\n"
    u"SERVICE is a handler name (doUpperService) or its alias (upper); see\n"
    u"'quillora list'. The statistics service may only come last.\n"
    u"\n"
    u"  -o, --out=FILE           write the result to FILE (- for standard output);\n"
    u"                           FILE is replaced whole or not at all\n"
    u"  -i, --in-place[=SUFFIX]  rewrite each FILE with its result; with SUFFIX,\n"
    u"                           keep the old file as FILE followed by SUFFIX\n"
    u"      --in=FILE            read FILE, as a FILE operand does (once only)\n"
    u"      --type=KIND          the input's kind: plain, rtf, rtfd, or none for an\n"
    u"                           empty selection (default: detected; a folder is\n"
    u"                           RTFD)\n"
    u"      --out-type=KIND      the output's form: plain, rtf, rtfd (a folder) or\n"
    u"                           rtfd-data (Quillora's own container). Default: a\n"
    u"                           name ending in .rtfd gets the folder, one ending\n"
    u"                           in .rtf RTF; otherwise styled results are RTF with\n"
    u"                           the pictures inside, plain results plain text; a\n"
    u"                           file rewritten in place keeps its form\n"
    u"      --encoding=NAME      plain input is in the encoding NAME (windows-1252,\n"
    u"                           latin1, utf-16, ...), not UTF-8; plain output is\n"
    u"                           written in it too\n"
    u"      --tab-width=N        the tab width, 2 to 99, for this call only; the\n"
    u"                           stored TabulatorWidth is left as it is\n"
    u"      --strict             exit with 3 when a service changes nothing\n"
    u"      --json               with statistics last: print the counts as JSON\n"
    u"                           instead of the selection, and show no alert\n"
    u"      --app=NAME           the name of the frontmost application (default:\n"
    u"                           Terminal)\n"
    u"  -h, --help               display this help and exit\n"
    u"\n"
    u"A service that writes nothing leaves the selection as it was: it is printed\n"
    u"unchanged, and a file named with --out or -i is left as it is.\n"
    u"\n"
    u"Examples:\n"
    u"  echo 'hello' | quillora run upper\n"
    u"  quillora run upper,trim,remove-multiple-spaces notes.txt\n"
    u"  quillora run -i.bak detab *.txt\n"
    u"  quillora run upper report.rtf --out report-upper.rtf\n"
    u"  quillora run statistics --json notes.txt\n";

// The options must match kOptions in cli/list_command.cc, and the JSON member names must match the
// keys that catalogueJson writes there. Scripts may depend on those keys, so rename them in
// neither place alone.
constexpr std::u16string_view kListHelp =
    u"Usage: quillora list [OPTION]...\n"
    u"List the services, grouped as the menus show them: alias, handler name, menu\n"
    u"title and what each one does; the services built on the text library follow\n"
    u"under a heading of their own.\n"
    u"\n"
    u"      --json   print one JSON array instead: for each service its handler,\n"
    u"               alias, title, description, group, keepsStyles (whether\n"
    u"               styled text comes back styled) and catalogue (\"services\",\n"
    u"               or \"library\" for those built on the library)\n"
    u"      --names  print only the handler names and aliases, one a line\n"
    u"  -h, --help   display this help and exit\n";

// The options give three outcomes for the clipboard. Without --paste it ends up holding the
// result; with --paste its earlier contents return after the paste; with --paste and
// --keep-clipboard the result is pasted and also stays. --clipboard changes only where the input
// is read from.
constexpr std::u16string_view kMenuHelp =
    u"Usage: quillora menu [SERVICE] [OPTION]...\n"
    u"Transform the desktop's selection as a Services menu does: read the PRIMARY\n"
    u"selection, have the provider on the session bus run SERVICE on it, and put\n"
    u"the result on the CLIPBOARD. Without SERVICE, choose one from a list (rofi,\n"
    u"dmenu or zenity, whichever is installed).\n"
    u"\n"
    u"      --clipboard       read the CLIPBOARD instead of the PRIMARY selection\n"
    u"      --paste           then paste the result over the selection, and put\n"
    u"                        the clipboard's earlier contents back once the\n"
    u"                        result has been pasted\n"
    u"      --keep-clipboard  with --paste: leave the result on the clipboard\n"
    u"  -h, --help            display this help and exit\n";

// The main program prints this page itself, before defaultsCommand sees the arguments. So in
// `quillora defaults write KEY --help` the last word asks for help and is not stored as a value.
constexpr std::u16string_view kDefaultsHelp =
    u"Usage: quillora defaults read [KEY]\n"
    u"  or:  quillora defaults write KEY [-TYPE] VALUE...\n"
    u"  or:  quillora defaults delete KEY\n"
    u"Read, write or delete Quillora's user defaults, kept in\n"
    u"$XDG_CONFIG_HOME/quillora/defaults (~/.config/quillora/defaults).\n"
    u"TYPE is string (the default), int, float, bool, date, data, array,\n"
    u"array-add, dict or dict-add (docs/defaults.md).\n"
    u"TabulatorWidth, 2 to 99, is the tab width of the tab services.\n"
    u"\n"
    u"  -h, --help   display this help and exit\n";

// desktopMain prints this page before it calls installDesktopCommand, so --help beside
// --print-entry shows the help and no entry.
constexpr std::u16string_view kInstallHelp =
    u"Usage: quillora install-desktop\n"
    u"Add Quillora to the user's desktop, in the XDG folders: the session-bus\n"
    u"service file that starts the provider on demand, the application entry with\n"
    u"one action per service, and example shortcuts. A file that install-desktop\n"
    u"did not make is never replaced.\n"
    u"\n"
    u"      --print-entry PROGRAM  print the application entry for PROGRAM\n"
    u"                             instead, and install nothing (for packages)\n"
    u"  -h, --help   display this help and exit\n";

// The [--] in the usage matters for a FILE whose name looks like a help option: asksForHelp stops
// looking there, so `-- -h` is not taken as a request for this page.
constexpr std::u16string_view kOpenLocationHelp =
    u"Usage: quillora open-location [--] FILE\n"
    u"Open the address that the internet-location FILE holds (.webloc, .url,\n"
    u"a desktop entry of Type=Link, ...) with xdg-open. An address that could be\n"
    u"taken for an option, or that holds control characters, is refused.\n"
    u"\n"
    u"  -h, --help   display this help and exit\n";

// The status 1 named here is kExitServiceFailed. A script can thus tell a removal that kept an
// edited file from a complete one, which gives 0.
constexpr std::u16string_view kUninstallHelp =
    u"Usage: quillora uninstall-desktop\n"
    u"Remove exactly what install-desktop added. A file changed since is kept and\n"
    u"named, and the exit status is then 1.\n"
    u"\n"
    u"  -h, --help   display this help and exit\n";

}  // namespace

// A new command needs both a page above and a line here; without the line its --help shows the
// main page. The pages hold no '%@' placeholders, so tr gets no arguments.
std::string helpText(std::string_view command) {
  if (command == "run") return tr(kRunHelp);
  if (command == "list") return tr(kListHelp);
  if (command == "menu") return tr(kMenuHelp);
  if (command == "defaults") return tr(kDefaultsHelp);
  if (command == "install-desktop") return tr(kInstallHelp);
  if (command == "uninstall-desktop") return tr(kUninstallHelp);
  if (command == "open-location") return tr(kOpenLocationHelp);
  // Reached for "" by design, and for any name not matched above.
  return tr(kMainHelp);
}

std::string versionText() {
  // The first line is left untranslated, so its form is the same in every locale. The year and the
  // licence go in as arguments, which keeps them out of the translated sentences: a change to
  // either leaves the translations valid.
  return "quillora (Quillora) " QUILLORA_VERSION "\n" +
         tr(u"Copyright (C) %@ the Quillora developers.", {std::string_view("2025")}) + "\n" +
         tr(u"License: %@.", {std::string_view(QUILLORA_LICENSE)}) + "\n";
}

// The status is returned so that a caller can end with `return printHelp(command);`, as both main
// programs do.
int printHelp(std::string_view command) {
  std::fputs(helpText(command).c_str(), stdout);
  return kExitDone;
}

// Only whole words count, so "-hx" is no request. The arguments may still include the command's
// own name, as in desktopMain, since other words are passed over.
bool asksForHelp(const std::vector<std::string_view>& args) {
  for (std::string_view a : args) {
    // What follows "--" is an operand, even if it reads --help: {"--", "--help"} gives false,
    // {"x", "-h"} gives true.
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

}  // namespace quillora::cli
