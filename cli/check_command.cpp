/*
 * Runs the database check from the arguments to the exit status. RunCheckCommand refuses bad
 * options before it reads the database, then turns the PATHs into a list of ROMs and has CheckRoms
 * judge them. Each ROM's line is printed from a callback during the check or, when ROMs are to be
 * renamed, after it, since the names are settled over all ROMs together. The summary and the fix
 * script come last. The status is a set of flags gathered on the way, so an absent PATH does not
 * stop the rest from being checked.
 */
#include "cli/check_command.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "check/check_roms.h"
#include "check/fix_script_files.h"
#include "check/game_copies.h"
#include "check/rom_names.h"
#include "check/rom_paths.h"
#include "cli/options.h"
#include "cli/run_command_line.h"
#include "core/byte_count.h"
#include "core/failure.h"
#include "core/joined.h"
#include "core/printable_line.h"
#include "gamedb/check_rom.h"
#include "gamedb/database_location.h"
#include "gamedb/read_game_database.h"
#include "script/run_script.h"
#include "script/script_parts.h"
#include "script/undo_script.h"

namespace ombrix {
namespace {

// The command line after --check, or nullopt after a usage error's message.
std::optional<CommandLine> ParseOptions(const std::vector<std::string>& arguments, std::FILE* err) {
    ParsedCommandLine parsed = ParseCommandLine(Command::check, arguments);
    if (!parsed.line) {
        std::fputs(UsageError(Command::check, parsed.error).c_str(), err);
        return std::nullopt;
    }
    // Help is let through without a PATH, so that --help alone is no usage error.
    if (parsed.line->operands.empty() && !parsed.line->Has(OptionName::help)) {
        std::fputs(UsageError(Command::check, "--check needs a ROM file or folder").c_str(), err);
        return std::nullopt;
    }
    return parsed.line;
}

// The text can hold several lines. Each is made printable by itself, since PrintableLine on the
// whole text would escape the line ends between them.
void SayWhereTheDatabaseWasLookedFor(const DatabaseNotFound& notFound, std::FILE* err) {
    const std::string& text = notFound.text();
    std::size_t start = 0;
    // `start` is 0 for the first line alone, which gets the program's name. The loop handles the
    // lines that end in a line end, and the rest is printed after it: "a\nb" gives "ombrix-run: a"
    // here and "b" below.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::fprintf(err, "%s%s\n", start == 0 ? "ombrix-run: " : "",
                     PrintableLine(text.substr(start, end - start)).c_str());
    }
    std::fprintf(err, "%s%s\n", start == 0 ? "ombrix-run: " : "",
                 PrintableLine(text.substr(start)).c_str());
    std::fprintf(err,
                 "Put your copy of %s in the first of these places, or name it with --db FILE.\n",
                 databaseFileName);
}

// The PATHs that are there. One that is not is no ROM and stays out of the
// counts: it gets an error line of its own, naming it, once however often it
// is named. Throws FileError for a relative path when the working folder is gone.
std::vector<std::string> PresentPaths(const std::vector<std::string>& paths, std::FILE* err) {
    std::vector<std::string> present;
    std::set<std::string> absent;
    for (const std::string& path : paths) {
        std::string absolute = AbsolutePath(path);
        std::error_code error;
        // The call to status fills `error` before the right side of the && reads it. A missing
        // path may be told by its type alone, with no error set; one is then made, or the path
        // would be taken as present below.
        if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found &&
            !error) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
        }
        if (error) {
            // The absolute path is the key, so "a.nes" and "./a.nes" share one error line. Repeats
            // among the present paths are kept here, as CollectRomPaths drops them; the caller
            // compares the number returned with the number named to learn that some were absent.
            if (absent.insert(absolute).second) {
                std::fprintf(err, "ombrix-run: cannot check %s: %s\n", PrintableLine(path).c_str(),
                             PrintableLine(error.message()).c_str());
            }
        } else {
            present.push_back(path);
        }
    }
    return present;
}

// The flags of the check's exit status that the verdicts raise.
ExitStatus StatusOf(const CheckSummary& summary) {
    ExitStatus status = ExitStatus::success;
    // The count of ROMs to fix is asked beside the verdicts, since a ROM that matches can still
    // have junk in its header to fix. The flags add up: one ROM that differs and one that is
    // unknown give 1 + 4 = 5.
    if (summary.toFix != 0 || summary.Any(VerdictClass::toFix)) {
        status |= ExitStatus::toFix;
    }
    if (summary.Any(VerdictClass::unplaced)) {
        status |= ExitStatus::unplaced;
    }
    return status;
}

// Tab-separated fields cannot hold tabs or line ends; they are escaped as on
// every line printed.
std::string TsvField(std::string_view text) {
    return PrintableLine(text);
}

// The notes as they are, all but a rename left out.
std::vector<std::string> RawNotes(const CheckedRom& rom, bool trim) {
    const CheckResult& result = rom.result;
    std::vector<std::string> notes;
    if (!result.nes20WouldAdd.empty()) {
        notes.push_back("NES 2.0 would add: " + Joined(result.nes20WouldAdd, ", "));
    }
    notes.insert(notes.end(), result.remarks.begin(), result.remarks.end());
    if (trim && !rom.fix.notTrimmed.empty()) {
        notes.push_back("not trimmed: " + rom.fix.notTrimmed);
    }
    if (trim && rom.fix.trimTo) {
        notes.push_back("to fix: " + ByteCount(result.trailing) + " cut off" +
                        (rom.fix.removeHeaderAfterTrim ? ", no header" : ""));
        if (rom.fix.removeHeaderAfterTrim) {
            return notes;
        }
    }
    // At most one of these three notes is given, and the order decides which: the reason for
    // having no entry comes before a header taken off, and that before a change of format. `nes20`
    // has three states, where no value means no format to note and false means iNES, so it is
    // tested before it is read. A ROM that differs gets no format note.
    if (!rom.fix.leftOut.empty()) {
        notes.push_back("no fix script entry: " + rom.fix.leftOut);
    } else if (rom.fix.removeHeader) {
        notes.push_back("to fix: no header");
    } else if (result.verdict == Verdict::match && rom.fix.nes20) {
        notes.push_back(*rom.fix.nes20 ? "to fix: NES 2.0" : "to fix: iNES");
    }
    if (!rom.copyOf.empty()) {
        notes.push_back(rom.copyOf);
    }
    if (!rom.renameTo.empty()) {
        notes.push_back("to rename: " + rom.renameTo);
    }
    return notes;
}

// What a line says beyond the verdict, the game and its differences; with
// `trim`, what the trim cuts or why not. Each is printable as it is.
std::vector<std::string> Notes(const CheckedRom& rom, bool trim) {
    std::vector<std::string> notes = RawNotes(rom, trim);
    for (std::string& note : notes) {
        note = PrintableLine(note);
    }
    // One line already, and never escaped again.
    if (rom.renameTo.empty() && !rom.renameLeftOut.empty()) {
        notes.push_back("not renamed: " + rom.renameLeftOut);
    }
    return notes;
}

// Builds "verdict path: name: differences: notes". The parts are gathered in a list first, so one
// that is empty leaves no bare colon behind: a ROM without a database entry goes straight from its
// path to its notes.
std::string ReportLine(const CheckedRom& rom, bool trim) {
    const CheckResult& result = rom.result;
    const std::string& path = rom.path;
    // Padded to line the paths up; the longer words are never cut.
    std::string verdict = VerdictWord(result.verdict);
    // A word of 5 letters gets 2 spaces and one of 10 keeps its length; without the max, resize
    // would cut it to 7.
    verdict.resize(std::max<std::size_t>(verdict.size(), 7), ' ');
    std::string line = verdict + " " + PrintableLine(path);
    std::vector<std::string> parts;
    if (result.entry != nullptr) {
        parts.push_back(PrintableLine(DisplayName(*result.entry)));
    }
    if (std::vector<std::string> differences = DifferenceTexts(result); !differences.empty()) {
        parts.push_back(PrintableLine(Joined(differences, ", ")));
    }
    std::vector<std::string> notes = Notes(rom, trim);
    if (!notes.empty()) {
        parts.push_back(Joined(notes, "; "));
    }
    if (!parts.empty()) {
        line += ": " + Joined(parts, ": ");
    }
    return line + "\n";
}

// Writes five fields whatever the ROM holds, empty ones included, in the order of the heading that
// RunCheckCommand prints; the two must change together. The notes skip TsvField because Notes has
// already made them printable, and a second pass could escape the escapes.
std::string TsvLine(const CheckedRom& rom, bool trim) {
    const CheckResult& result = rom.result;
    const std::string& path = rom.path;
    return TsvField(path) + "\t" + VerdictWord(result.verdict) + "\t" +
           TsvField(result.entry != nullptr ? DisplayName(*result.entry) : "") + "\t" +
           TsvField(Joined(DifferenceTexts(result), ",")) + "\t" + Joined(Notes(rom, trim), "; ") +
           "\n";
}

// Gives the number with the word that suits it. Zero takes `many`, as in "0 errors", and the words
// may be verbs, as in "1 differs" and "2 differ".
std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Three ROMs, one matching and two differing, give "3 ROMs: 1 match, 2 differ, 0 unknown, 0
// errors". The errors come last and end the line, so each part before them brings its own comma.
std::string SummaryLine(const CheckSummary& summary) {
    std::string line = Counted(summary.roms, "ROM", "ROMs") + ": " +
                       std::to_string(summary.Count(Verdict::match)) + " match, " +
                       Counted(summary.Count(Verdict::differs), "differs", "differ") + ", " +
                       std::to_string(summary.Count(Verdict::unknown)) + " unknown, ";
    // Named only when some ROM has them, as few collections do.
    for (Verdict rare : {Verdict::headerless, Verdict::ambiguous}) {
        if (summary.Count(rare) != 0) {
            line += std::to_string(summary.Count(rare)) + " " + VerdictWord(rare) + ", ";
        }
    }
    return line + Counted(summary.Count(Verdict::error), "error", "errors") + "\n";
}

// "Checked 120 of 2000 ROMs" on a terminal, redrawn in place.
class Progress {
  public:
    // Whether to draw is settled once, here: when `err` is not a terminal, Show does nothing, and
    // a log file gets no escape codes. The half second before the first drawing counts from this
    // point.
    Progress(std::FILE* err, std::size_t total)
        : err_(err),
          total_(total),
          shown_(::isatty(::fileno(err)) != 0),
          start_(std::chrono::steady_clock::now()) {}

    void Show(std::size_t done) {
        auto now = std::chrono::steady_clock::now();
        // Short runs show nothing; long ones redraw a few times a second.
        if (!shown_ || now - start_ < std::chrono::milliseconds(500) ||
            now - last_ < std::chrono::milliseconds(100)) {
            return;
        }
        last_ = now;
        // "\r" goes back to the start of the line and "\033[K" erases from the cursor to its end,
        // so nothing of a longer line drawn before remains. There is no line end, so the text is
        // flushed by hand to appear at once.
        std::fprintf(err_, "\rChecked %zu of %zu ROMs\033[K", done, total_);
        std::fflush(err_);
        visible_ = true;
    }

    // Before a line of the report, which may go to the same terminal.
    void Clear() {
        // Without this test, the erasing codes would be written even when nothing was drawn, and
        // so also into an `err` that is a file.
        if (visible_) {
            std::fputs("\r\033[K", err_);
            std::fflush(err_);
            visible_ = false;
        }
    }

  private:
    std::FILE* err_;
    std::size_t total_;
    bool shown_;
    // True while a progress line stands on the terminal: Show sets it and Clear resets it, so
    // Clear can be called before every line at no cost.
    bool visible_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_{};
};

// Tells what writing the fix script came to; false when it was not written.
bool ReportFixScript(const FixScriptFiles& files, const std::string& runner, std::FILE* notes,
                     std::FILE* err) {
    // Parts left from a longer script stop the work before anything else is told. Run beside the
    // new parts, they would apply fixes from an earlier check.
    if (!files.stale.empty()) {
        std::fprintf(err,
                     "ombrix-run: the fix script was not written: %s %s left from an earlier, "
                     "longer fix script and would be out of date beside the new one; remove %s "
                     "or name another FILE\n",
                     PrintableLine(Joined(files.stale, ", ")).c_str(),
                     files.stale.size() == 1 ? "is" : "are",
                     files.stale.size() == 1 ? "it" : "them");
        return false;
    }
    // `inPlace` changes the wording alone. Either way the result is false, and the caller adds the
    // flag for output that could not be written.
    if (!files.failure.empty()) {
        std::fprintf(err, "ombrix-run: the fix script %s: %s\n",
                     files.inPlace ? "may not outlast a crash" : "was not written",
                     PrintableLine(files.failure).c_str());
        return false;
    }
    // The limit explains why there are several files, so it is printed only when there is more
    // than one.
    std::string limit =
        " (a script holds at most " + std::to_string(maxScriptEntries) + " entries)";
    std::fprintf(notes, "Fix script: %s: %s to fix, %zu left out%s\n",
                 PrintableLine(Joined(files.written, ", ")).c_str(),
                 Counted(files.script.fixes, "ROM", "ROMs").c_str(), files.script.leftOut,
                 files.written.size() > 1 ? limit.c_str() : "");
    // A script that fixes nothing gets no commands to run it or undo it.
    if (files.script.fixes != 0) {
        std::fputs(RunCommandLines(runner, files.written).c_str(), notes);
        // The run writes its undo beside part 1, in as many parts as the fix script has.
        std::vector<std::string> undo;
        // Each undo name comes from the first part's undo path and a part number counted from 0,
        // not from the name of the part itself. Three parts of the fix script thus give three undo
        // names, in the same order.
        for (std::size_t part = 0; part < files.written.size(); ++part) {
            undo.push_back(PartPath(DefaultUndoPath(files.written.front()), part));
        }
        std::fputs(UndoCommandLine(runner, undo).c_str(), notes);
    }
    return true;
}

}  // namespace

// The lines on each option come from OptionHelp. The synopsis, the verdicts and the exit status
// are written out here by hand, so a new option or status flag needs a change in this text too.
std::string CheckUsage() {
    return "Usage: ombrix-run --check [--db FILE] [--tsv] [--fix-script FILE]\n"
           "                         [--target FORMAT] [--add-headers] [--trim]\n"
           "                         [--rename | --organise DEST] [--unh] PATH...\n"
           "Checks the headers of the ROM files at PATH (a folder is searched, with its\n"
           "subfolders, for .nes and .unh files) against an NES 2.0 XML database,\n"
           "nes20db.xml. Each ROM gets a line: match, differs (with header->database\n"
           "values), unknown (not in the database, with what its size tells), headerless\n"
           "(the data of a game, without a header), ambiguous (the database has its data\n"
           "twice, with other fields) or error; then a summary. Nothing is written to any\n"
           "ROM.\n"
           "\n" +
           OptionHelp(Command::check) +
           "An option's value follows it as the next argument or after \"=\": --db FILE\n"
           "or --db=FILE.\n"
           "\n"
           "Exit status, the sum of: 1 when some ROM differs, is headerless or has\n"
           "something to fix (junk in its header); 4 when some ROM is unknown, ambiguous\n"
           "or cannot be read, or a PATH is not there; 8 when there is no ROM file at the\n"
           "PATHs. 0 when every ROM matches and nothing is to fix. 2 when the check\n"
           "cannot run (a usage error, a database that cannot be found or read) or\n"
           "cannot write its output (standard output, the fix script).\n";
}

// Returns cannotRun at once for bad options, an unreadable database or a lost working folder,
// before any ROM is judged. Past that point the flags are only added to, never taken back.
ExitStatus RunCheckCommand(const std::vector<std::string>& arguments, std::FILE* out,
                           std::FILE* err, const std::string& runner) {
    std::optional<CommandLine> options = ParseOptions(arguments, err);
    if (!options) {
        return ExitStatus::cannotRun;
    }
    if (options->Has(OptionName::help)) {
        std::fputs(CheckUsage().c_str(), out);
        return ExitStatus::success;
    }
    // Without --target, the name "keep" is looked up, which TargetNamed has to know: the message
    // below reads the option's own value, and there is none when the default was used.
    std::optional<HeaderTarget> target =
        TargetNamed(options->Value(OptionName::target).value_or("keep"));
    if (!target) {
        std::fputs(
            UsageError(Command::check, std::string("--target needs ") +
                                           OptionOf(OptionName::target).valueWords + ", not '" +
                                           PrintableLine(*options->Value(OptionName::target)) + "'")
                .c_str(),
            err);
        return ExitStatus::cannotRun;
    }
    // The check writes to no ROM itself, so what these options ask for can only be carried out by
    // a fix script. --trim has the same need and is tested further down.
    for (OptionName option :
         {OptionName::addHeaders, OptionName::rename, OptionName::organise, OptionName::unh}) {
        if (options->Has(option) && !options->Has(OptionName::fixScript)) {
            std::fputs(UsageError(Command::check,
                                  std::string(OptionOf(option).name) + " needs --fix-script")
                           .c_str(),
                       err);
            return ExitStatus::cannotRun;
        }
    }
    if (options->Has(OptionName::rename) && options->Has(OptionName::organise)) {
        std::fputs(UsageError(Command::check,
                              "--rename renames in each ROM's folder, --organise DEST moves into "
                              "DEST: give one of them")
                       .c_str(),
                   err);
        return ExitStatus::cannotRun;
    }
    if (options->Has(OptionName::trim) && !options->Has(OptionName::fixScript)) {
        std::fputs(UsageError(Command::check, "--trim needs --fix-script").c_str(), err);
        return ExitStatus::cannotRun;
    }
    if (options->Has(OptionName::addHeaders) && *target == HeaderTarget::headerless) {
        std::fputs(UsageError(Command::check,
                              "--add-headers gives headers, which --target headerless takes off")
                       .c_str(),
                   err);
        return ExitStatus::cannotRun;
    }
    // Stays empty when no ROM is to be renamed, and that also decides below when the report's
    // lines are printed. --unh by itself keeps each ROM's own name and changes endings alone;
    // beside --rename or --organise it is just a setting of their aim.
    std::optional<NameAim> names;
    if (options->Has(OptionName::rename)) {
        names.emplace();
    } else if (options->Has(OptionName::unh) && !options->Has(OptionName::organise)) {
        names.emplace(NameAim{.dest = std::nullopt, .databaseNames = false});
    } else if (const std::optional<std::string>& dest = options->Value(OptionName::organise)) {
        // Every link on the way followed now, so the script names no link below DEST.
        std::error_code error;
        std::filesystem::path real = std::filesystem::canonical(*dest, error);
        // canonical fails for a path that is not there. A path to a file passes it and is caught
        // by is_directory, which leaves `error` clear, so the message then brings its own words.
        if (error || !std::filesystem::is_directory(real, error)) {
            std::fprintf(err, "ombrix-run: --organise needs a folder that is there: %s: %s\n",
                         PrintableLine(*dest).c_str(),
                         PrintableLine(error ? error.message() : "Not a directory").c_str());
            return ExitStatus::cannotRun;
        }
        names.emplace(NameAim{.dest = real.string()});
    }
    if (names) {
        // Set in one place for all the ways `names` can be filled above, so that none of them
        // misses a setting.
        names->unh = options->Has(OptionName::unh);
        names->headersGiven = options->Has(OptionName::addHeaders);
        names->trimmed = options->Has(OptionName::trim);
    }
    bool tsv = options->Has(OptionName::tsv);
    // With --tsv the report alone goes to standard output.
    std::FILE* notes = tsv ? err : out;
    // Optional so that it can be filled inside the try block and still be there after it, for the
    // check and for the fix script.
    std::optional<GameDatabase> database;
    try {
        database.emplace(
            ReadGameDatabase(LocateGameDatabase(options->Value(OptionName::database))));
    } catch (const DatabaseNotFound& notFound) {
        SayWhereTheDatabaseWasLookedFor(notFound, err);
        return ExitStatus::cannotRun;
    } catch (const Failure& failure) {
        std::fprintf(err, "ombrix-run: %s\n", PrintableLine(failure.text()).c_str());
        return ExitStatus::cannotRun;
    }
    // With a date the brackets hold "DATE, N games", without one "N games". The strings made in
    // these arguments live until the call ends, so their c_str() pointers hold for as long as
    // fprintf needs them.
    std::fprintf(notes, "Database: %s (%s%s games)\n", PrintableLine(database->path()).c_str(),
                 database->date().empty() ? "" : PrintableLine(database->date() + ", ").c_str(),
                 std::to_string(database->entries().size()).c_str());
    for (const std::string& warning : database->warnings()) {
        std::fprintf(err, "ombrix-run: warning: %s\n", PrintableLine(warning).c_str());
    }

    ExitStatus status = ExitStatus::success;
    std::vector<std::string> present;
    std::vector<RomPath> paths;
    try {
        present = PresentPaths(options->operands, err);
        // Fewer paths than were named means that some were absent. PresentPaths has told which, so
        // all that is left is the flag, and the others are checked as usual.
        if (present.size() != options->operands.size()) {
            status |= ExitStatus::unplaced;
        }
        paths = CollectRomPaths(present);
    } catch (const Failure& failure) {
        std::fprintf(err, "ombrix-run: cannot check %s\n", PrintableLine(failure.text()).c_str());
        return ExitStatus::cannotRun;
    }
    // When no PATH is there at all, each has had its error line already and nothing more is said.
    // The flags add up here as well: an absent PATH beside a folder without ROMs gives 4 + 8 = 12.
    if (paths.empty()) {
        if (!present.empty()) {
            std::fprintf(err, "ombrix-run: no ROM files (.nes, .unh) in %s\n",
                         PrintableLine(Joined(present, ", ")).c_str());
        }
        return status | ExitStatus::noRoms;
    }
    // Comes after the returns above, so a run that finds no ROM leaves the table's output empty,
    // without even a heading.
    if (tsv) {
        std::fputs("path\tverdict\tname\tdifferences\tnotes\n", out);
    }
    Progress progress(err, paths.size());
    GameCopies copies;
    CheckListener listener{
        .checked =
            [&](const CheckedRom& rom) {
                progress.Clear();
                bool trim = options->Has(OptionName::trim);
                // The ROM comes in as const, so the note about copies is put on a copy made for
                // this one line. The ROMs that CheckRoms returns go through NoteCopies after the
                // check.
                CheckedRom noted = rom;
                noted.copyOf = copies.Note(rom);
                std::string line = tsv ? TsvLine(noted, trim) : ReportLine(noted, trim);
                std::fputs(line.c_str(), out);
            },
        .progress = [&](std::size_t done, std::size_t) { progress.Show(done); },
    };
    // The report's lines come as each ROM is checked; names, which two ROMs
    // may want, are known once all are, and their lines come after the check.
    bool later = names.has_value();
    if (later) {
        // With no callback for a checked ROM, nothing is printed twice: the loop after the check
        // writes those lines. The progress callback stays, so a long run still shows that it
        // moves.
        listener.checked = nullptr;
    }
    std::vector<CheckedRom> roms = CheckRoms(*database, paths, listener, *target).roms;
    // Both this and AimNames come before the late lines and the fix script, since the notes read
    // `copyOf` and `renameTo` from these ROMs and the script is written from the same list.
    NoteCopies(roms);
    if (names) {
        AimNames(roms, *names);
    }
    if (later) {
        progress.Clear();
        for (const CheckedRom& rom : roms) {
            bool trim = options->Has(OptionName::trim);
            std::fputs((tsv ? TsvLine(rom, trim) : ReportLine(rom, trim)).c_str(), out);
        }
    }
    // The progress line may still stand if nothing was printed since it was last drawn. Without
    // this, the summary could run on behind it on a terminal.
    progress.Clear();
    CheckSummary summary = Summarize(roms);
    std::fputs(SummaryLine(summary).c_str(), notes);
    status |= StatusOf(summary);
    // The && stops here without --fix-script, so WriteFixScriptFiles is not called at all. A
    // script that fails adds its flag to those of the verdicts instead of replacing them: with a
    // ROM that differs, the status is 1 + 2 = 3.
    if (const std::optional<std::string>& fixScript = options->Value(OptionName::fixScript);
        fixScript &&
        !ReportFixScript(WriteFixScriptFiles(*fixScript, roms, *database, SystemFiles(),
                                             options->Has(OptionName::addHeaders),
                                             options->Has(OptionName::trim)),
                         runner, notes, err)) {
        status |= ExitStatus::cannotRun;
    }
    return status;
}

}  // namespace ombrix
