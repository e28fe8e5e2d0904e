/*
 * Lets the user choose a database file and copies it to the first of the given places. The file is
 * stamped, read as a trial, and compared with the database already found; only then is the user
 * asked, and only a yes leads to the copy. The stamp taken at the start travels to the copy, which
 * refuses a file that has changed since. A refusal is shown to the user, while a failed copy
 * leaves as a FileError for the caller.
 */
#include "gamedb/database_choice.h"

#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/failure.h"
#include "core/file_handle.h"
#include "core/folder_of.h"
#include "core/replace_whole.h"
#include "gamedb/database_location.h"
#include "gamedb/read_game_database.h"

namespace ombrix {
namespace {

constexpr const char* pattern = "*.xml";

// The reason a database the user chose cannot be used; "" when it can.
std::string Refusal(const std::string& path, FileSystem& files, std::size_t& games) {
    // Reading the whole database is the test. `games` is set only once that succeeds, so after an
    // error it keeps the caller's value.
    try {
        GameDatabase database = ReadGameDatabase(path, {}, files);
        games = database.entries().size();
        return games == 0 ? "it holds no game" : "";
    } catch (const DatabaseError& error) {
        // Its text starts with the path and the line, which the message gives already.
        std::string line = std::to_string(error.line());
        return "line " + line + ": " + error.text().substr(path.size() + line.size() + 3);
    } catch (const FileError& error) {
        return error.reason();
    }
}

std::optional<FileStamp> StampOn(FileSystem& files, const std::string& path) {
    try {
        return FileHandle::OpenForReading(path, files).stamp();
    } catch (const FileError&) {
        // A failed open is not fatal here: the caller refuses a chosen file without a stamp, and
        // skips the comparison for a database in use without one.
        return std::nullopt;
    }
}

std::string Question(const std::string& chosen, std::size_t games, const std::string& place,
                     bool replaces) {
    return "Copy this database to where the window and ombrix-run --check look first?\r\r" +
           chosen + ": " + std::to_string(games) + (games == 1 ? " game" : " games") +
           "\r\rIt goes to " + place + (replaces ? ", replacing the database there" : "") +
           ". Both then use it.";
}

void MakeFolderOf(const std::string& place) {
    std::string folder = FolderOf(place);
    std::error_code error;
    // Makes missing parents as well, and a folder that already exists is no error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw FileError(place, "its folder " + folder + " cannot be made: " + error.message(),
                        error.value());
    }
}

// The chosen file's bytes at `place`, whole; only if they are still those
// that were read, since the user may have taken a while over the question.
void CopyWhole(FileSystem& files, const std::string& chosen, const FileStamp& read,
               const std::string& place) {
    FileHandle from = FileHandle::OpenForReading(chosen, files);
    // The stamp comes from the same open handle the copy reads from, so the file compared is the
    // file copied, even if the path is given to another one meanwhile.
    if (!read.Same(from.stamp())) {
        throw FileError(chosen, "it changed after it was read; choose it again");
    }
    // Comes after the stamp check, so a changed file leaves no new folder behind.
    MakeFolderOf(place);
    ReplaceWhole(files, place, [&from](OpenFile& to) {
        std::array<char, 1 << 16> chunk{};
        std::uint64_t offset = 0;
        while (std::size_t count = from.ReadNext(chunk)) {
            to.WriteAt(offset, {reinterpret_cast<const std::uint8_t*>(chunk.data()), count});
            // A read may fill less than the chunk, so the offset moves by what was read; a count
            // of 0 ends the loop.
            offset += count;
        }
    });
    from.Close();
}

}  // namespace

DatabaseChoice ChooseDatabaseCommand(Prompts& prompts, const std::vector<std::string>& places,
                                     FileSystem& files) {
    DatabaseChoice choice;
    std::string chosen = prompts.ChooseFile(ChooserMode::open, "NES 2.0 XML Database", pattern);
    // Nothing chosen, or the bare pattern handed back as the name: the choice is returned as it
    // was constructed.
    if (chosen.empty() || chosen == pattern) {
        return choice;
    }
    // Must come before the trial read. A stamp taken after it would miss a change made in between,
    // and the copy could then differ from what was checked.
    std::optional<FileStamp> read = StampOn(files, chosen);
    std::string refusal = Refusal(chosen, files, choice.games);
    // `read` is dereferenced further down, so a missing stamp has to end in a refusal even if the
    // trial read went well.
    if (refusal.empty() && !read) {
        refusal = "it cannot be opened";
    }
    if (!refusal.empty()) {
        // A reason may end in a question of its own.
        if (refusal.back() != '?') {
            refusal += '.';
        }
        prompts.ShowMessage("The file \"" + chosen + "\" cannot be the NES 2.0 database: " +
                                refusal + "\rNothing was copied.",
                            "Error", MessageIcon::critical, MessageButtons::ok);
        choice.outcome = DatabaseChoice::Outcome::refused;
        return choice;
    }
    std::optional<std::string> found = FirstDatabasePlace(places, files);
    if (found) {
        std::optional<FileStamp> inUse = StampOn(files, *found);
        // Compared by identity and not by path, so the file in use is recognised under another
        // path too. It then stays where it is, even in a later place than the first.
        if (inUse && inUse->identity == read->identity) {
            choice.outcome = DatabaseChoice::Outcome::inPlace;
            choice.path = *found;
            return choice;
        }
    }
    // `places` must not be empty. The copy goes to the first place even when the database in use
    // was found in a later one, which is then left untouched; so the question speaks of replacing
    // only if the first place is taken.
    const std::string& place = places.front();
    if (prompts.ShowMessage(Question(chosen, choice.games, place, files.Exists(place)),
                            "Choose Database", MessageIcon::none,
                            MessageButtons::yesNo) != MessageAnswer::yes) {
        choice.outcome = DatabaseChoice::Outcome::declined;
        return choice;
    }
    CopyWhole(files, chosen, *read, place);
    // Set only after the copy returns, since CopyWhole throws on failure.
    choice.outcome = DatabaseChoice::Outcome::copied;
    choice.path = place;
    return choice;
}

}  // namespace ombrix
