/*
 * Pins the search order that ProgramFolders gives for a program's data files and for its helper.
 * Each case starts from one program directory and holds the full expected list for both parts, so
 * an extra folder or a changed order fails. The test makes no folders: the paths are only text to
 * it.
 */
#include "core/program_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix {
namespace {

TEST(ProgramFolders, AreBesideTheProgramsThenWhereTheirInstallationPutsThePart) {
    struct Case {
        std::string name;
        std::string programDirectory;
        std::vector<std::string> data;
        std::vector<std::string> helper;
    };
    // A path that ends in exactly bin, or in libexec/corvalen-ombrix, leads to the prefix:
    // /usr/libexec/corvalen-ombrix gives /usr/bin, then /usr/share/corvalen-ombrix for data. With
    // /bin the prefix is the root, and the result must start with /share, not //share. A bare
    // libexec and robin match neither form, so the directory itself is the whole list.
    for (const Case& c : {
             Case{"installed in /usr",
                  "/usr/bin",
                  {"/usr/bin", "/usr/share/corvalen-ombrix"},
                  {"/usr/bin", "/usr/libexec/corvalen-ombrix"}},
             Case{"the helper installed in /usr",
                  "/usr/libexec/corvalen-ombrix",
                  {"/usr/bin", "/usr/share/corvalen-ombrix"},
                  {"/usr/bin", "/usr/libexec/corvalen-ombrix"}},
             Case{"installed in another prefix",
                  "/opt/retro tools/bin",
                  {"/opt/retro tools/bin", "/opt/retro tools/share/corvalen-ombrix"},
                  {"/opt/retro tools/bin", "/opt/retro tools/libexec/corvalen-ombrix"}},
             Case{"installed in /",
                  "/bin",
                  {"/bin", "/share/corvalen-ombrix"},
                  {"/bin", "/libexec/corvalen-ombrix"}},
             Case{"a build tree",
                  "/home/ann/ombrix/build/bin",
                  {"/home/ann/ombrix/build/bin", "/home/ann/ombrix/build/share/corvalen-ombrix"},
                  {"/home/ann/ombrix/build/bin", "/home/ann/ombrix/build/libexec/corvalen-ombrix"}},
             Case{
                 "a copied folder", "/home/ann/ombrix", {"/home/ann/ombrix"}, {"/home/ann/ombrix"}},
             Case{"a folder named like the helper's parent only",
                  "/usr/libexec",
                  {"/usr/libexec"},
                  {"/usr/libexec"}},
             Case{"a folder whose name ends as bin's",
                  "/home/ann/robin",
                  {"/home/ann/robin"},
                  {"/home/ann/robin"}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgramFolders(c.programDirectory, ProgramPart::data), c.data);
        EXPECT_EQ(ProgramFolders(c.programDirectory, ProgramPart::helper), c.helper);
    }
}

}  // namespace
}  // namespace ombrix
