#include "cli/check_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "core/failure.h"
#include "core/file_handle.h"
#include "core/ines_signature.h"
#include "gamedb/check_rom.h"
#include "gamedb/database_location.h"
#include "gamedb/fix_script.h"
#include "gamedb/read_game_database.h"
#include "script/entry_text.h"
#include "script/run_script.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;

constexpr int allMatch = 0;
constexpr int notAllMatch = 1;
constexpr int usageError = 2;

struct CheckOptions {
    bool help = false;
    bool tsv = false;
    std::optional<std::string> database;
    std::optional<std::string> fixScript;
    std::vector<std::string> paths;
};

// A ROM file to check: the path as the user's arguments lead to it, and the
// result once checked. A folder that cannot be listed is an item too, already
// failed.
struct Item {
    std::string path;
    std::optional<CheckResult> failed;
};

std::optional<CheckOptions> ParseOptions(const std::vector<std::string>& arguments,
                                         std::FILE* err) {
    CheckOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<std::string>* value = nullptr;
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            options.paths.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            options.help = true;
        } else if (argument == "--tsv") {
            options.tsv = true;
        } else if (argument == "--db") {
            value = &options.database;
        } else if (argument == "--fix-script") {
            value = &options.fixScript;
        } else {
            std::fprintf(err, "ombrix-run: unexpected argument '%s'\n%s",
                         PrintableLine(argument).c_str(), CheckUsage().c_str());
            return std::nullopt;
        }
        if (value != nullptr) {
            if (i + 1 == arguments.size()) {
                std::fprintf(err, "ombrix-run: %s needs a file name\n%s", argument.c_str(),
                             CheckUsage().c_str());
                return std::nullopt;
            }
            *value = arguments[++i];
        }
    }
    if (options.paths.empty() && !options.help) {
        std::fprintf(err, "ombrix-run: --check needs a ROM file or folder\n%s",
                     CheckUsage().c_str());
        return std::nullopt;
    }
    return options;
}

bool NamesRom(const fs::path& path) {
    std::string name = path.filename().string();
    constexpr std::string_view extension = ".nes";
    if (name.size() < extension.size()) {
        return false;
    }
    std::string end = name.substr(name.size() - extension.size());
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == extension;
}

CheckResult Failed(const std::string& reason) {
    CheckResult result;
    result.verdict = Verdict::error;
    result.remarks.push_back(reason);
    return result;
}

// The ".nes" files below `folder`, in name order, folders after the files
// beside them. Links to folders are not followed, so no loop can form.
void CollectFolder(const fs::path& folder, std::vector<Item>& items) {
    std::error_code error;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == fs::file_type::directory) {
            folders.push_back(it->path());
        } else if (NamesRom(it->path())) {
            files.push_back(it->path());
        }
    }
    if (error) {
        items.push_back({folder.string(), Failed(error.message())});
        return;
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& file : files) {
        items.push_back({file.string(), std::nullopt});
    }
    for (const fs::path& below : folders) {
        CollectFolder(below, items);
    }
}

// An absolute path for the fix script. "." parts go; ".." parts stay, since
// they mean something else after a link to a folder.
std::string AbsolutePath(const std::string& path) {
    fs::path absolute = fs::absolute(path);
    for (const fs::path& part : absolute) {
        if (part == "..") {
            return absolute.string();
        }
    }
    return absolute.lexically_normal().string();
}

// A file reached twice (named again, inside a folder also named, or through a
// link) is checked once, where it is first met: a count of ROMs and a fix
// script hold each file once. Paths that cannot be looked at count by name.
std::vector<Item> WithoutRepeats(std::vector<Item> items) {
    std::set<std::pair<dev_t, ino_t>> files;
    std::set<std::string> names;
    std::vector<Item> once;
    for (Item& item : items) {
        struct stat status {};
        bool first = !item.failed && ::stat(item.path.c_str(), &status) == 0
                         ? files.insert({status.st_dev, status.st_ino}).second
                         : names.insert(AbsolutePath(item.path)).second;
        if (first) {
            once.push_back(std::move(item));
        }
    }
    return once;
}

std::vector<Item> CollectRoms(const std::vector<std::string>& paths) {
    std::vector<Item> items;
    for (const std::string& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            CollectFolder(path, items);
        } else {
            // A file named on the command line is checked whatever its name.
            items.push_back({path, std::nullopt});
        }
    }
    return WithoutRepeats(std::move(items));
}

// Tab-separated fields cannot hold tabs or line ends; backslash escapes them.
std::string TsvField(std::string_view text) {
    std::string field;
    for (char c : text) {
        switch (c) {
            case '\t':
                field += "\\t";
                break;
            case '\n':
                field += "\\n";
                break;
            case '\r':
                field += "\\r";
                break;
            case '\\':
                field += "\\\\";
                break;
            default:
                field += c;
        }
    }
    return field;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string joined;
    for (const std::string& part : parts) {
        joined += (joined.empty() ? "" : separator) + part;
    }
    return joined;
}

std::vector<std::string> DifferenceTexts(const CheckResult& result) {
    std::vector<std::string> texts;
    for (const FieldDifference& difference : result.differences) {
        texts.push_back(DifferenceText(difference));
    }
    return texts;
}

// What a line says beyond the verdict, the game and its differences.
std::vector<std::string> Notes(const CheckResult& result) {
    std::vector<std::string> notes;
    if (!result.nes20Only.empty()) {
        notes.push_back("NES 2.0 only: " + Joined(result.nes20Only, ", "));
    }
    notes.insert(notes.end(), result.remarks.begin(), result.remarks.end());
    if (result.verdict == Verdict::differs && !result.unwritable.empty()) {
        notes.push_back("no fix script entry: " + result.unwritable);
    }
    return notes;
}

std::string ReportLine(const std::string& path, const CheckResult& result) {
    std::string verdict = VerdictWord(result.verdict);
    verdict.resize(7, ' ');
    std::string line = verdict + " " + PrintableLine(path);
    std::vector<std::string> parts;
    if (result.entry != nullptr) {
        parts.push_back(DisplayName(*result.entry));
    }
    if (!result.differences.empty()) {
        parts.push_back(Joined(DifferenceTexts(result), ", "));
    }
    std::vector<std::string> notes = Notes(result);
    if (!notes.empty()) {
        parts.push_back(Joined(notes, "; "));
    }
    if (!parts.empty()) {
        line += ": " + PrintableLine(Joined(parts, ": "));
    }
    return line + "\n";
}

std::string TsvLine(const std::string& path, const CheckResult& result) {
    return TsvField(path) + "\t" + VerdictWord(result.verdict) + "\t" +
           TsvField(result.entry != nullptr ? DisplayName(*result.entry) : "") + "\t" +
           TsvField(Joined(DifferenceTexts(result), ",")) + "\t" +
           TsvField(Joined(Notes(result), "; ")) + "\n";
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Summary(const std::vector<CheckResult>& results) {
    std::array<std::size_t, 4> counts{};
    for (const CheckResult& result : results) {
        ++counts[static_cast<std::size_t>(result.verdict)];
    }
    return Counted(results.size(), "ROM", "ROMs") + ": " + std::to_string(counts[0]) + " match, " +
           Counted(counts[1], "differs", "differ") + ", " + std::to_string(counts[2]) +
           " unknown, " + Counted(counts[3], "error", "errors") + "\n";
}

// "Checked 120 of 2000 ROMs" on a terminal, redrawn in place.
class Progress {
  public:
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
        std::fprintf(err_, "\rChecked %zu of %zu ROMs\033[K", done, total_);
        std::fflush(err_);
        visible_ = true;
    }

    // Before a line of the report, which may go to the same terminal.
    void Clear() {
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
    bool visible_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_{};
};

// Checks every item on all cores, and prints each line in order as soon as
// it and every line before it are known.
std::vector<CheckResult> CheckAll(const GameDatabase& database, const std::vector<Item>& items,
                                  const std::function<void(const Item&, const CheckResult&)>& print,
                                  Progress& progress) {
    std::vector<CheckResult> results(items.size());
    std::vector<bool> done(items.size());
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::size_t checked = 0;
    auto work = [&] {
        for (std::size_t i; (i = next++) < items.size();) {
            CheckResult result =
                items[i].failed ? *items[i].failed : CheckRomFile(database, items[i].path);
            std::lock_guard lock(mutex);
            results[i] = std::move(result);
            done[i] = true;
            ++checked;
            finished.notify_one();
        }
    };
    std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                  std::max<std::size_t>(items.size(), 1));
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back(work);
    }
    for (std::size_t printed = 0; printed < items.size();) {
        std::size_t ready = printed;
        std::size_t checkedNow;
        {
            std::unique_lock lock(mutex);
            finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done[printed]; });
            while (ready < items.size() && done[ready]) {
                ++ready;
            }
            checkedNow = checked;
        }
        if (ready > printed) {
            progress.Clear();
        }
        // Lines before `ready` are final: no worker writes them again.
        for (; printed < ready; ++printed) {
            print(items[printed], results[printed]);
        }
        progress.Show(checkedNow);
    }
    progress.Clear();
    return results;
}

// "fix.crs", then "fix-2.crs", "fix-3.crs" for a script of several parts.
std::string PartPath(const std::string& path, std::size_t part) {
    if (part == 0) {
        return path;
    }
    fs::path name(path);
    std::string suffix = "-" + std::to_string(part + 1);
    return (name.parent_path() / (name.stem().string() + suffix + name.extension().string()))
        .string();
}

// The parts of an earlier script after the last of `parts` new ones. They are
// the user's files: the check names them rather than remove them, and writes
// nothing, so no folder holds a script whose parts come from two checks.
std::vector<std::string> StaleParts(const std::string& path, std::size_t parts) {
    std::vector<std::string> stale;
    std::error_code error;
    for (std::size_t part = parts; fs::exists(fs::symlink_status(PartPath(path, part), error));
         ++part) {
        stale.push_back(PartPath(path, part));
    }
    return stale;
}

// Writes over the old text and only then cuts the file to length, so a write
// the system refuses leaves an existing file as it was. A ROM is never replaced.
void WriteScriptFile(const std::string& path, const std::string& text) {
    FileHandle file = FileHandle::OpenForUpdate(path);
    std::array<std::uint8_t, inesSignature.size()> start{};
    std::size_t read = file.ReadAt(0, start);
    if (StartsWithInesSignature(std::span(start).first(read))) {
        throw FileError(path, "Is an iNES ROM, which a fix script never replaces");
    }
    file.WriteAt(0, text);
    file.Truncate(text.size());
    file.Close();
}

bool WriteFixScriptFiles(const std::string& path, const std::vector<Item>& items,
                         const std::vector<CheckResult>& results, const GameDatabase& database,
                         std::FILE* notes, std::FILE* err) {
    std::vector<CheckedRom> roms;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (results[i].verdict == Verdict::differs) {
            roms.push_back({AbsolutePath(items[i].path), results[i]});
        }
    }
    std::string name = fs::path(database.path()).filename().string();
    if (!database.date().empty()) {
        name += " (" + database.date() + ")";
    }
    FixScript script = WriteFixScript(roms, name, maxScriptEntries);
    std::vector<std::string> stale = StaleParts(path, script.parts.size());
    if (!stale.empty()) {
        std::fprintf(err,
                     "ombrix-run: the fix script was not written: %s %s left from an earlier, "
                     "longer fix script and would be out of date beside the new one; remove %s "
                     "or name another FILE\n",
                     PrintableLine(Joined(stale, ", ")).c_str(), stale.size() == 1 ? "is" : "are",
                     stale.size() == 1 ? "it" : "them");
        return false;
    }
    std::vector<std::string> written;
    try {
        for (std::size_t part = 0; part < script.parts.size(); ++part) {
            WriteScriptFile(PartPath(path, part), script.parts[part]);
            written.push_back(PartPath(path, part));
        }
    } catch (const FileError& failure) {
        std::fprintf(err, "ombrix-run: the fix script was not written: %s\n",
                     PrintableLine(failure.what()).c_str());
        return false;
    }
    std::string files = Joined(written, ", ");
    std::fprintf(notes, "Fix script: %s: %s to fix, %zu left out%s\n", PrintableLine(files).c_str(),
                 Counted(script.fixes, "ROM", "ROMs").c_str(), script.leftOut,
                 written.size() > 1 ? " (a script holds at most 1000 entries)" : "");
    return true;
}

}  // namespace

std::string CheckUsage() {
    return "Usage: ombrix-run --check [--db FILE] [--tsv] [--fix-script FILE] PATH...\n"
           "Checks the headers of the ROM files at PATH (a folder is searched, with its\n"
           "subfolders, for .nes files) against an NES 2.0 XML database, nes20db.xml. Each\n"
           "ROM gets a line: match, differs (with header->database values), unknown (not\n"
           "in the database) or error; then a summary. Nothing is written to any ROM.\n"
           "\n"
           "  --db FILE         the database; else $XDG_DATA_HOME/corvalen-ombrix/nes20db.xml\n"
           "                    (~/.local/share/corvalen-ombrix/nes20db.xml), else\n"
           "                    nes20db.xml beside the program\n"
           "  --tsv             the report as tab-separated columns path, verdict, name,\n"
           "                    differences, notes, after a header line; the summary goes\n"
           "                    to standard error\n"
           "  --fix-script FILE write a .crs script that sets the database's iNES fields of\n"
           "                    every ROM that differs; read it, try it with --dry-run,\n"
           "                    then run it with ombrix-run FILE\n"
           "\n"
           "Exit status: 0 when every ROM matches, 1 when any differs, is unknown or\n"
           "failed, 2 for a usage error or a database that cannot be found or read.\n";
}

int RunCheckCommand(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    std::optional<CheckOptions> options = ParseOptions(arguments, err);
    if (!options) {
        return usageError;
    }
    if (options->help) {
        std::fputs(CheckUsage().c_str(), out);
        return allMatch;
    }
    // With --tsv the report alone goes to standard output.
    std::FILE* notes = options->tsv ? err : out;
    std::optional<GameDatabase> database;
    try {
        database.emplace(ReadGameDatabase(LocateGameDatabase(options->database)));
    } catch (const DatabaseNotFound& notFound) {
        std::fputs("ombrix-run: no NES 2.0 database (nes20db.xml) found; looked for\n", err);
        for (const std::string& place : notFound.places()) {
            std::fprintf(err, "  %s\n", PrintableLine(place).c_str());
        }
        std::fputs(
            "Put your copy of nes20db.xml in the first of these places, or name it with "
            "--db FILE.\n",
            err);
        return usageError;
    } catch (const Failure& failure) {
        std::fprintf(err, "ombrix-run: %s\n", PrintableLine(failure.what()).c_str());
        return usageError;
    }
    std::fprintf(notes, "Database: %s (%s%s games)\n", PrintableLine(database->path()).c_str(),
                 database->date().empty() ? "" : (database->date() + ", ").c_str(),
                 std::to_string(database->entries().size()).c_str());

    std::vector<Item> items = CollectRoms(options->paths);
    if (items.empty()) {
        std::fprintf(err, "ombrix-run: no ROM files (.nes) in %s\n",
                     PrintableLine(Joined(options->paths, ", ")).c_str());
        return notAllMatch;
    }
    if (options->tsv) {
        std::fputs("path\tverdict\tname\tdifferences\tnotes\n", out);
    }
    Progress progress(err, items.size());
    std::vector<CheckResult> results = CheckAll(
        *database, items,
        [&](const Item& item, const CheckResult& result) {
            std::string line =
                options->tsv ? TsvLine(item.path, result) : ReportLine(item.path, result);
            std::fputs(line.c_str(), out);
        },
        progress);
    std::fputs(Summary(results).c_str(), notes);
    bool everyMatch = std::all_of(results.begin(), results.end(), [](const CheckResult& result) {
        return result.verdict == Verdict::match;
    });
    if (options->fixScript &&
        !WriteFixScriptFiles(*options->fixScript, items, results, *database, notes, err)) {
        return notAllMatch;
    }
    return everyMatch ? allMatch : notAllMatch;
}

}  // namespace ombrix
