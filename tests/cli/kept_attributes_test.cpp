// A file that ombrix-run replaces whole (a ROM given a header, an infosheet)
// keeps its owner, group, permissions, ACLs and extended attributes, or is
// refused with the reason and left as it was; what a write in place could not
// change is not replaced. Run as root and, through setpriv, as nobody.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/ombrix_run_program.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::Quoted;
using testing::TempDir;

const std::string asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups";

// The output of a shell command, or "(failed)".
std::string Shell(const TempDir& dir, const std::string& command) {
    std::string out = dir.File("shell.out");
    int status = std::system((command + " >" + Quoted(out) + " 2>/dev/null").c_str());
    std::string text = testing::ReadFileBytes(out);
    std::filesystem::remove(out);
    return status == 0 ? text : "(failed)";
}

// All a replacement must keep: owner, group, permissions, and every
// extended attribute, the ACLs among them.
std::string Kept(const TempDir& dir, const std::string& path) {
    return Shell(dir, "stat -c '%u %g %a' " + Quoted(path)) +
           Shell(dir, "getfattr --absolute-names -d -m - -e hex " + Quoted(path));
}

struct KeepCase {
    std::string name;
    bool asRoot;
    std::string prepare;  // shell commands in the fixture folder, which nobody owns
    std::string script;
    std::string target;
    std::string refusal;  // "" when the file is replaced, keeping all
};

TEST(KeptAttributes, AReplacedFileKeepsAllItHadOrIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to run as root and as nobody";
    }
    {
        TempDir probe;
        testing::WriteFileBytes(probe.File("f"), "");
        if (Shell(probe, "setfattr -n user.probe -v 1 " + Quoted(probe.File("f"))) == "(failed)" ||
            Shell(probe, "setfacl -m u:nobody:r " + Quoted(probe.File("f"))) == "(failed)") {
            GTEST_SKIP() << "the temporary folder's file system keeps no user attributes or ACLs";
        }
    }
    const std::string add = "SET MAP 4\r\nSET PRG 1\r\nADDHEADER raw.bin\r\n";
    const std::string sheet = "IS GAME sheet.txt\r\n";
    const std::string trim = "TRIM raw.bin 8192\r\n";
    for (const KeepCase& c : {
             KeepCase{"an ACL", true, "setfacl -m u:nobody:rw raw.bin", add, "raw.bin", ""},
             KeepCase{"a user attribute", true, "setfattr -n user.origin -v shop raw.bin", add,
                      "raw.bin", ""},
             KeepCase{"a trusted attribute", true, "setfattr -n trusted.origin -v shop raw.bin",
                      add, "raw.bin", ""},
             // A new file would take the folder's default ACL; the old had none.
             KeepCase{"no ACL in a folder with a default one", true, "setfacl -d -m g:nogroup:rw .",
                      add, "raw.bin", ""},
             KeepCase{"an ACL and a user attribute, trimmed", true,
                      "setfacl -m u:nobody:rw raw.bin && setfattr -n user.origin -v shop raw.bin",
                      trim, "raw.bin", ""},
             KeepCase{"read-only, the owner's own, trimmed", false,
                      "chown nobody:nogroup raw.bin && chmod 444 raw.bin", trim, "raw.bin",
                      "Permission denied"},
             KeepCase{"a sheet with an ACL", true, "setfacl -m u:nobody:r sheet.txt", sheet,
                      "sheet.txt", ""},
             KeepCase{"an ACL, the owner's own", false,
                      "chown nobody:nogroup raw.bin && setfacl -m u:root:r raw.bin", add, "raw.bin",
                      ""},
             KeepCase{"read-only, the owner's own", false,
                      "chown nobody:nogroup raw.bin && chmod 444 raw.bin", add, "raw.bin",
                      "Permission denied"},
             KeepCase{"root's read-only sheet in a folder anyone may write", false,
                      "chmod 777 . && chmod 444 sheet.txt", sheet, "sheet.txt",
                      "Permission denied"},
             KeepCase{"root's sheet that anyone may write", false,
                      "chmod 777 . && chmod 666 sheet.txt", sheet, "sheet.txt",
                      "Has another owner or group, which a new file in its place could not keep"},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // nobody may reach the folder below
        std::string folder = dir.File("roms");
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        std::string raw = std::string(8192, '\x5A') + std::string(8192, '\xA5');
        testing::WriteFileBytes(dir.File("roms/raw.bin"), raw);
        testing::WriteFileBytes(dir.File("roms/sheet.txt"), "an older sheet\r\n");
        testing::WriteFileBytes(dir.File("roms/run.crs"), c.script);
        ASSERT_NE(Shell(dir, "cd " + Quoted(folder) + " && " + c.prepare), "(failed)");
        std::string target = dir.File("roms/" + c.target);
        std::string kept = Kept(dir, target);
        std::string before = testing::ReadFileBytes(target);

        testing::RunOutput run =
            testing::OmbrixRun(dir, {dir.File("roms/run.crs")}, c.asRoot ? "" : asNobody);

        EXPECT_EQ(Kept(dir, target), kept);
        if (c.refusal.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(testing::ReadFileBytes(target) != before) << "not replaced";
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find(c.target + ": " + c.refusal), std::string::npos) << run.err;
            EXPECT_TRUE(testing::ReadFileBytes(target) == before) << "changed";
        }
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names.size(), 3u) << "a file left beside it";
    }
}

}  // namespace
}  // namespace ombrix
