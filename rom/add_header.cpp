#include "rom/add_header.h"

#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "core/failure.h"
#include "core/ines_signature.h"
#include "core/replace_whole.h"
#include "panel/field_panel.h"
#include "panel/panel_header.h"
#include "panel/read_panel.h"

namespace ombrix {
namespace {

std::string StatusText(const FileStatus& status) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", status.mode);
    return "owner " + std::to_string(status.owner) + ", group " + std::to_string(status.group) +
           ", mode " + mode;
}

// The name must still lead to the file read, or the rename would put the
// copy in place of another. (Files only read are closed when dropped: their
// close cannot lose a byte.)
void MustStillReach(FileSystem& files, const std::string& finalPath, const OpenFile& read) {
    if (files.Open(finalPath, FileAccess::read)->identity() != read.identity()) {
        throw FileError(finalPath, "was replaced or renamed while it was read");
    }
}

// The header, then the old content, in large pieces; returns the count of
// bytes copied.
std::uint64_t CopyBehind(const HeaderBytes& header, OpenFile& from, OpenFile& to) {
    to.WriteAt(0, header);
    std::vector<std::uint8_t> chunk(std::size_t{1} << 20);
    std::uint64_t offset = 0;
    for (;;) {
        std::size_t count = from.ReadAt(offset, chunk);
        if (count == 0) {
            return offset;
        }
        to.WriteAt(headerSize + offset, std::span(chunk).first(count));
        offset += count;
    }
}

}  // namespace

HeaderBytes FreshHeader(const FieldPanel& panel) {
    PanelValues values = ReadPanel(panel);
    if (values.format == PanelFormat::nes20) {
        return SignedHeader(Nes20Header(Nes20ValuesOf(values), HeaderBytes{}));
    }
    return SignedHeader(InesHeader(values));
}

AddedHeader AddHeader(FieldPanel& panel, const std::string& path, FileSystem& files) {
    AddedHeader added;
    added.header = FreshHeader(panel);
    std::unique_ptr<OpenFile> old = files.Open(path, FileAccess::read);
    HeaderBytes start{};
    std::span<const std::uint8_t> found = std::span(start).first(old->ReadAt(0, start));
    if (StartsWithInesSignature(found)) {
        throw FileError(old->path(),
                        "Already starts with the iNES signature: ADDHEADER gives a header only "
                        "to a file that has none");
    }
    if (found.empty()) {
        throw FileError(old->path(), "Is empty: there is no ROM to give a header to");
    }
    FileStatus status = old->status();
    if (status.links > 1) {
        throw FileError(old->path(), "Has " + std::to_string(status.links) +
                                         " hard links: a new file in its place would leave the "
                                         "other names with the old content");
    }
    added.finalPath = files.FinalPath(path);
    MustStillReach(files, added.finalPath, *old);
    ReplaceWhole(files, added.finalPath, [&](OpenFile& file) {
        if (FileStatus given = file.status(); given.owner != status.owner ||
                                              given.group != status.group ||
                                              given.mode != status.mode) {
            throw FileError(added.finalPath, "A new file here cannot keep " + StatusText(status) +
                                                 " (it would get " + StatusText(given) + ")");
        }
        added.sizeBefore = CopyBehind(added.header, *old, file);
        MustStillReach(files, added.finalPath, *old);
    });
    added.sizeAfter = added.sizeBefore + headerSize;
    ResetPanel(panel);
    return added;
}

}  // namespace ombrix
