// Headerless ROMs through the real program: the check names them, gives them a
// header only with --add-headers, the dry run says what it would add and
// writes nothing, the run gives each its header in front of its old content,
// and the next check finds them matching.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/header_bytes.h"
#include "tests/cli/ombrix_run_program.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_pieces.h"

namespace ombrix {
namespace {

using testing::Count;
using testing::FixtureRomData;
using testing::TempDir;

using testing::OmbrixRun;
using testing::RunOutput;

TEST(AddHeaders, CheckDryRunRunCheckAgain) {
    struct Case {
        const char* name;
        std::vector<std::string> options;  // after --check and the database
        int checkStatus;
        std::size_t added;  // ADDHEADER blocks in the script
    };
    const Case cases[] = {
        {"not asked for", {}, 1, 0},
        {"asked for", {"--add-headers"}, 1, 3},
        {"asked for, NES 2.0", {"--add-headers", "--target", "nes2"}, 1, 3},
        {"asked for, iNES only", {"--add-headers", "--target", "ines"}, 1, 2},
    };
    // Three games without a header, one of them NES 2.0 for keep and left out for ines.
    const std::map<std::string, std::string> headerless{
        {"A NROM.nes", FixtureRomData('A')},
        {"B, MMC3.nes", FixtureRomData('B')},
        {"Multi/J mapper 268.nes", FixtureRomData('J')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string roms = dir.File("roms");
        std::filesystem::create_directories(roms + "/Multi");
        for (const auto& [name, bytes] : headerless) {
            testing::WriteFileBytes(roms + "/" + name, bytes);
        }
        ASSERT_EQ(::chmod((roms + "/A NROM.nes").c_str(), 0640), 0);

        std::vector<std::string> check{"--check", "--db", testing::GameDatabaseFixturePath(),
                                       "--fix-script", dir.File("fix.crs")};
        check.insert(check.end(), c.options.begin(), c.options.end());
        check.push_back(roms);
        RunOutput first = OmbrixRun(dir, check);
        EXPECT_EQ(first.status, c.checkStatus) << first.out << first.err;
        EXPECT_EQ(Count(first.out, "\nheaderless " + roms + "/"), 3u) << first.out;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        EXPECT_EQ(Count(script, "ADDHEADER " + roms + "/"), c.added) << script;
        EXPECT_EQ(Count(script, "--add-headers gives it one"), c.added == 0 ? 3u : 0u) << script;

        auto before = testing::Snapshot(roms);
        RunOutput dryRun = OmbrixRun(dir, {"--dry-run", dir.File("fix.crs")});
        EXPECT_EQ(dryRun.status, 0) << dryRun.out << dryRun.err;
        EXPECT_EQ(Count(dryRun.out, ": adds the header 4E 45 53 1A "), c.added) << dryRun.out;
        EXPECT_TRUE(testing::Snapshot(roms) == before) << "the dry run wrote";

        RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(run.status, 0) << run.out << run.err;

        RunOutput again =
            OmbrixRun(dir, {"--check", "--db", testing::GameDatabaseFixturePath(), roms});
        EXPECT_EQ(Count(again.out, "\nmatch "), c.added) << again.out;
        for (const auto& [name, bytes] : headerless) {
            SCOPED_TRACE(name);
            std::string now = testing::ReadFileBytes(roms + "/" + name);
            if (now.size() == bytes.size()) {
                EXPECT_EQ(now, bytes) << "left as it was";
                continue;
            }
            ASSERT_EQ(now.size(), bytes.size() + headerSize);
            EXPECT_EQ(now.substr(0, 4), std::string("NES\x1a"));
            EXPECT_EQ(now.substr(headerSize), bytes) << "the old content after the header";
        }
        struct stat status {};
        ASSERT_EQ(::stat((roms + "/A NROM.nes").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);

        // A second run of the same script finds the ROMs no longer as checked;
        // first the undo of the first run goes, which the second would not replace.
        if (c.added != 0) {
            std::filesystem::rename(dir.File("fix.undo.crs"), dir.File("first.undo.crs"));
            RunOutput second = OmbrixRun(dir, {dir.File("fix.crs")});
            EXPECT_EQ(second.status, 1) << second.out << second.err;
            EXPECT_NE(second.err.find("not the ROM this entry was made for"), std::string::npos)
                << second.err;
        }
    }
}

// `text` with the first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// What the run of a fix script would refuse, the check foresees: it leaves
// the ROM out with the reason and counts it so, and the run has nothing that fails.
TEST(AddHeaders, TheCheckLeavesOutWhatItsRunWouldRefuse) {
    // Game A is the fixture's first: its lines are the first of their kind.
    const std::string pcb = R"(<pcb mapper="0" submapper="0" mirroring="V" battery="0" />)";
    const std::string console = R"(<console type="0" region="0" />)";
    const std::string expansion = R"(<expansion type="1" />)";
    struct Case {
        std::string name;
        std::string from, to;  // the change to game A in the database; "" for none
        bool headerless;       // else its iNES header is right, and --target nes2 changes it
        bool secondLink;
        std::string reason;
    };
    for (const Case& c : {
             Case{"a second hard link", "", "", true, true,
                  "it has 2 hard links, and a file given a header in its place would leave the "
                  "other names with the old content"},
             Case{"submapper 16", pcb,
                  R"(<pcb mapper="0" submapper="16" mirroring="V" battery="0" />)", false, false,
                  "the database's submapper 16 is more than a header holds (at most 15)"},
             Case{"submapper 16, headerless", pcb,
                  R"(<pcb mapper="0" submapper="16" mirroring="V" battery="0" />)", true, false,
                  "the database's submapper 16 is more than a header holds (at most 15)"},
             Case{"console type 16", console, R"(<console type="16" region="0" />)", false, false,
                  "the database's extended console type 16 is more than a header holds (at most "
                  "15)"},
             Case{"Vs. types 99", console,
                  R"(<console type="1" region="0" /><vs hardware="99" ppu="99" />)", false, false,
                  "the database's Vs. PPU 99 is more than a header holds (at most 15)"},
             Case{"region 7", console, R"(<console type="0" region="7" />)", false, false,
                  "the database's timing 7 is more than a header holds (at most 3)"},
             Case{"expansion 64", expansion, R"(<expansion type="64" />)", false, false,
                  "the database's expansion device 64 is more than a header holds (at most 63)"},
             Case{"expansion 1000", expansion, R"(<expansion type="1000" />)", false, false,
                  "the database's expansion device 1000 is more than a header holds (at most "
                  "63)"},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string database = testing::ReadFileBytes(testing::GameDatabaseFixturePath());
        if (!c.from.empty()) {
            ASSERT_NE(database.find(c.from), std::string::npos);
            database = Replaced(database, c.from, c.to);
        }
        testing::WriteFileBytes(dir.File("db.xml"), database);
        std::filesystem::create_directories(dir.File("roms"));
        const std::string rom = dir.File("roms/A.nes");
        const std::string bytes =
            c.headerless ? FixtureRomData('A')
                         : testing::RomFile(testing::InesHeader(2, 1, 0, 1), FixtureRomData('A'));
        testing::WriteFileBytes(rom, bytes);
        if (c.secondLink) {
            std::filesystem::create_hard_link(rom, dir.File("A link.nes"));
        }
        RunOutput check = OmbrixRun(
            dir, {"--check", "--db", dir.File("db.xml"), "--target", "nes2", "--add-headers",
                  "--fix-script", dir.File("fix.crs"), dir.File("roms")});
        EXPECT_EQ(check.status, 1) << check.out << check.err;
        EXPECT_NE(
            check.out.find("Fix script: " + dir.File("fix.crs") + ": 0 ROMs to fix, 1 left out"),
            std::string::npos)
            << check.out;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        EXPECT_NE(script.find("\"REM left out: " + rom +
                              " (Fixture A - NROM vertical): " + c.reason + "\"\n"),
                  std::string::npos)
            << script;
        RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(testing::ReadFileBytes(rom), bytes);
    }
}

// A headerless ROM of another owner: root's check gives it a header, which
// keeps the owner; nobody's leaves it out, as the run would refuse it.
TEST(AddHeaders, TheCheckLeavesOutARomWhoseOwnerANewFileCouldNotKeep) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to own the ROM and to run the check as nobody";
    }
    // ombrix-run starts ombrix-check from its own folder, which a build tree under a
    // folder closed to others (root's home, say) keeps from nobody.
    const std::string checkProgram =
        std::filesystem::path(OMBRIX_RUN_PATH).parent_path() / "ombrix-check";
    if (std::system(("setpriv --reuid=nobody --regid=nogroup --clear-groups test -x " +
                     testing::Quoted(checkProgram))
                        .c_str()) != 0) {
        GTEST_SKIP() << "nobody may not run " << checkProgram
                     << ": a folder above the build is closed to others";
    }
    for (bool asRoot : {true, false}) {
        SCOPED_TRACE(asRoot ? "as root" : "as nobody");
        TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        const std::string rom = dir.File("A.nes");
        testing::WriteFileBytes(rom, FixtureRomData('A'));
        ASSERT_EQ(::chmod(rom.c_str(), 0666), 0);
        testing::WriteFileBytes(dir.File("db.xml"),
                                testing::ReadFileBytes(testing::GameDatabaseFixturePath()));
        ASSERT_EQ(::chmod(dir.File("db.xml").c_str(), 0644), 0);
        RunOutput check =
            OmbrixRun(dir,
                      {"--check", "--db", dir.File("db.xml"), "--add-headers", "--fix-script",
                       dir.File("fix.crs"), rom},
                      asRoot ? "" : "setpriv --reuid=nobody --regid=nogroup --clear-groups");
        EXPECT_EQ(check.status, 1) << check.out << check.err;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        if (asRoot) {
            EXPECT_NE(check.out.find("1 ROM to fix, 0 left out"), std::string::npos) << check.out;
            EXPECT_NE(script.find("ADDHEADER " + rom), std::string::npos) << script;
            continue;
        }
        EXPECT_NE(check.out.find("0 ROMs to fix, 1 left out"), std::string::npos) << check.out;
        EXPECT_NE(script.find("): it belongs to user 0, group 0, which a file given a header in "
                              "its place by user "),
                  std::string::npos)
            << script;
        EXPECT_EQ(script.find("ADDHEADER"), std::string::npos) << script;
    }
}

// Folders one inside the other below `top`, made and removed a folder at a
// time from the one above, as no call takes a path past the longest the
// system takes: the deepest's path is `length` bytes long, which may be more.
class NestedFolders {
  public:
    NestedFolders(const std::string& top, std::size_t length, std::size_t longestName)
        : path_(top) {
        folders_.push_back(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        while (path_.size() < length) {
            // A slash and a name each; never a last piece of a slash alone.
            std::size_t left = length - path_.size();
            std::size_t size = std::min(longestName, left - 1);
            if (left - 1 - size == 1) {
                --size;
            }
            std::string name(size, 'd');
            if (::mkdirat(folders_.back(), name.c_str(), 0755) != 0) {
                ADD_FAILURE() << "mkdirat: " << std::strerror(errno);
                return;
            }
            folders_.push_back(
                ::openat(folders_.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            names_.push_back(name);
            path_ += "/" + name;
        }
    }

    ~NestedFolders() {
        if (DIR* deepest = ::fdopendir(::dup(folders_.back()))) {
            std::vector<std::string> files;
            while (const dirent* entry = ::readdir(deepest)) {
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") {
                    files.push_back(entry->d_name);
                }
            }
            ::closedir(deepest);
            for (const std::string& file : files) {
                ::unlinkat(folders_.back(), file.c_str(), 0);
            }
        }
        for (std::size_t i = names_.size(); i > 0; --i) {
            ::close(folders_[i]);
            ::unlinkat(folders_[i - 1], names_[i - 1].c_str(), AT_REMOVEDIR);
        }
        ::close(folders_.front());
    }
    NestedFolders(const NestedFolders&) = delete;
    NestedFolders& operator=(const NestedFolders&) = delete;

    const std::string& path() const { return path_; }
    int deepest() const { return folders_.back(); }

    void Write(const std::string& name, const std::string& bytes) const {
        int file = ::openat(deepest(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0) << std::strerror(errno);
        ASSERT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(file);
    }

    std::string Read(const std::string& name) const {
        std::string bytes;
        int file = ::openat(deepest(), name.c_str(), O_RDONLY | O_CLOEXEC);
        char chunk[65536];
        for (ssize_t count; file >= 0 && (count = ::read(file, chunk, sizeof chunk)) > 0;) {
            bytes.append(chunk, static_cast<std::size_t>(count));
        }
        ::close(file);
        return bytes;
    }

  private:
    std::string path_;
    std::vector<int> folders_;
    std::vector<std::string> names_;
};

// The working folder of this process, and of the programs it starts, while it lives.
class WorkingIn {
  public:
    explicit WorkingIn(int folder) : before_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_EQ(::fchdir(folder), 0) << std::strerror(errno);
    }
    ~WorkingIn() {
        EXPECT_EQ(::fchdir(before_), 0) << std::strerror(errno);
        ::close(before_);
    }
    WorkingIn(const WorkingIn&) = delete;
    WorkingIn& operator=(const WorkingIn&) = delete;

  private:
    int before_;
};

// A path the system would not take, the ROM's or that of the new file that
// gives it a header first, beside it, is foreseen: the check leaves the ROM
// out and says why, as the run would fail there. The longest that fit are
// fixed.
TEST(AddHeaders, TheCheckLeavesOutARomWhosePathIsTooLongForTheSystem) {
    TempDir dir;
    const long longestName = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    const long pathMax = ::pathconf(dir.path().c_str(), _PC_PATH_MAX);
    ASSERT_GT(longestName, 20);
    ASSERT_GT(pathMax, 1000);
    // Without the NUL that ends it.
    const std::size_t longestPath = static_cast<std::size_t>(pathMax) - 1;
    const std::size_t nameMax = static_cast<std::size_t>(longestName);
    // The new file's name beside "A.nes", ".A.nes.XXXXXXXX", is 10 bytes longer.
    constexpr std::size_t besideLonger = 10;
    const std::string stillFits = std::to_string(longestPath) + " bytes)";
    struct Case {
        std::string name;
        std::size_t folderLength;  // of the ROM's folder; 0 for one in dir
        std::string file;
        bool headerless;     // else its header is wrong, and a SAVE fixes it
        bool fromInside;     // the check is given the name alone, in its folder
        std::string reason;  // "" when it is fixed
    };
    const std::string a = "A.nes";
    const std::vector<Case> cases{
        {"a file name as long as a folder takes", 0, std::string(nameMax - 4, 'n') + ".nes", true,
         false, ""},
        {"a path whose new file's path is the longest", longestPath - besideLonger - a.size() - 1,
         a, true, false, ""},
        {"a path whose new file's path is a byte too long", longestPath - besideLonger - a.size(),
         a, true, false,
         "the name a new file in its place has beside it first, .A.nes.XXXXXXXX, makes a path "
         "of " +
             std::to_string(longestPath + 1) + " bytes, longer than the system takes (" +
             stillFits},
        {"a path longer than the system takes", longestPath + 100, a, true, true,
         "its path is " + std::to_string(longestPath + 100 + 1 + a.size()) +
             " bytes long, longer than the system takes (" + stillFits},
        {"a header to fix, on a path longer than the system takes", longestPath + 100, a, false,
         true,
         "its path is " + std::to_string(longestPath + 100 + 1 + a.size()) +
             " bytes long, longer than the system takes (" + stillFits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Empty();
        std::filesystem::create_directories(dir.File("roms"));
        std::optional<NestedFolders> deep;
        if (c.folderLength != 0) {
            deep.emplace(dir.File("roms"), c.folderLength, nameMax);
        }
        const std::string folder = deep ? deep->path() : dir.File("roms");
        const std::string rom = folder + "/" + c.file;
        const std::string bytes =
            c.headerless ? FixtureRomData('A')
                         : testing::RomFile(testing::InesHeader(2, 1, 1, 1), FixtureRomData('A'));
        auto read = [&] { return deep ? deep->Read(c.file) : testing::ReadFileBytes(rom); };
        if (deep) {
            deep->Write(c.file, bytes);
        } else {
            testing::WriteFileBytes(rom, bytes);
        }

        std::vector<std::string> check{"--check",
                                       "--db",
                                       testing::GameDatabaseFixturePath(),
                                       "--add-headers",
                                       "--fix-script",
                                       dir.File("fix.crs"),
                                       c.fromInside ? c.file : rom};
        RunOutput checked = [&] {
            std::optional<WorkingIn> inside;
            if (c.fromInside) {
                inside.emplace(deep->deepest());
            }
            return OmbrixRun(dir, check);
        }();
        EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
        std::string script = testing::ReadFileBytes(dir.File("fix.crs"));
        if (c.reason.empty()) {
            EXPECT_NE(checked.out.find("Fix script: " + dir.File("fix.crs") +
                                       ": 1 ROM to fix, 0 left out"),
                      std::string::npos)
                << checked.out;
            RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_EQ(read(), testing::RomFile(testing::InesHeader(2, 1, 0, 1), bytes));
            continue;
        }
        EXPECT_NE(
            checked.out.find("Fix script: " + dir.File("fix.crs") + ": 0 ROMs to fix, 1 left out"),
            std::string::npos)
            << checked.out;
        const std::string absolute = c.fromInside ? folder + "/" + c.file : rom;
        EXPECT_NE(script.find("\"REM left out: " + absolute +
                              " (Fixture A - NROM vertical): " + c.reason + "\"\n"),
                  std::string::npos)
            << script.substr(0, 300) << "..." << script.substr(script.size() - 300);
        RunOutput run = OmbrixRun(dir, {dir.File("fix.crs")});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // What the check left out is what the run would have failed on.
        testing::WriteFileBytes(dir.File("add.crs"),
                                "SET PRG 2\r\nSET CHR 1\r\nSET VM TRUE\r\n" +
                                    std::string(c.headerless ? "ADDHEADER " : "SAVE ") + absolute +
                                    "\r\n");
        RunOutput unforeseen = OmbrixRun(dir, {dir.File("add.crs")});
        EXPECT_NE(unforeseen.status, 0) << unforeseen.out;
        EXPECT_NE(unforeseen.err.find("File name too long"), std::string::npos) << unforeseen.err;
        EXPECT_EQ(read(), bytes);
    }
}

TEST(AddHeaders, NeedsAFixScript) {
    TempDir dir;
    RunOutput run = OmbrixRun(
        dir, {"--check", "--db", testing::GameDatabaseFixturePath(), "--add-headers", dir.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("ombrix-run: --add-headers needs --fix-script\n")) << run.err;
}

}  // namespace
}  // namespace ombrix
