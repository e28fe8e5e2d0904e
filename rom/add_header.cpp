#include "rom/add_header.h"

#include <memory>
#include <span>

#include "core/failure.h"
#include "core/ines_signature.h"
#include "core/nes20_values.h"
#include "panel/field_panel.h"
#include "panel/save_plan.h"
#include "rom/rewrite_rom.h"

namespace ombrix {

HeaderBytes FreshHeader(const FieldPanel& panel) {
    SavePlan plan = PlanSave(panel, SaveTarget::noHeader);
    if (plan.values.format == PanelFormat::nes20) {
        return SignedHeader(Nes20Header(*plan.nes20, HeaderBytes{}));
    }
    return SignedHeader(*plan.ines);
}

AddedHeader AddHeader(FieldPanel& panel, const std::string& path, FileSystem& files,
                      const std::optional<CheckedContent>& checked) {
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
    RewrittenRom rewritten = RewriteRom(path, *old, added.header, 0, files, checked);
    added.finalPath = rewritten.finalPath;
    added.sizeBefore = rewritten.sizeBefore;
    added.sizeAfter = rewritten.sizeAfter;
    added.dataCrc32After = rewritten.dataCrc32After;
    ResetPanel(panel);
    return added;
}

RemovedHeader RemoveHeader(const std::string& path, FileSystem& files,
                           const std::optional<CheckedContent>& checked) {
    std::unique_ptr<OpenFile> old = files.Open(path, FileAccess::read);
    RemovedHeader removed;
    std::size_t read = old->ReadAt(signatureOffset, removed.header);
    if (!StartsWithInesSignature(std::span(removed.header).first(read))) {
        throw FileError(old->path(),
                        "Does not start with the iNES signature: REMOVEHEADER takes off only a "
                        "header that says it is one");
    }
    if (old->size() <= headerSize) {
        throw FileError(old->path(), "Holds nothing after its header: there would be no ROM left");
    }
    // Only the 16 bytes go: a trainer the header announces follows them and stays.
    RewrittenRom rewritten = RewriteRom(path, *old, {}, headerSize, files, checked);
    removed.finalPath = rewritten.finalPath;
    removed.sizeBefore = rewritten.sizeBefore;
    removed.sizeAfter = rewritten.sizeAfter;
    removed.dataCrc32After = rewritten.dataCrc32After;
    return removed;
}

}  // namespace ombrix
