/*
 * Puts a 16-byte header in front of a ROM or takes one off, by building a new file rather than
 * writing in place. Both directions check the old file through an open handle, then pass that
 * handle to RewriteRom with the bytes to put first and the offset from which old content is kept.
 * The header to add comes from the panel's save plan.
 */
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

HeaderRewrite AddHeader(FieldPanel& panel, const std::string& path, FileSystem& files,
                        const std::optional<CheckedContent>& checked) {
    HeaderBytes header = FreshHeader(panel);
    std::unique_ptr<OpenFile> old = files.Open(path, FileAccess::read);
    HeaderBytes start{};
    // Only the bytes really read count, so the zeros filling the rest of `start` cannot pass for
    // file content.
    std::span<const std::uint8_t> found = std::span(start).first(old->ReadAt(0, start));
    if (StartsWithInesSignature(found)) {
        throw FileError(old->path(),
                        "Already starts with the iNES signature: ADDHEADER gives a header only "
                        "to a file that has none");
    }
    if (found.empty()) {
        throw FileError(old->path(), "Is empty: there is no ROM to give a header to");
    }
    // Offset 0 keeps all the old content behind the header. The panel is reset only once this
    // returns, so a throw leaves its fields as they were.
    HeaderRewrite added{RewriteRom(path, *old, header, 0, files, checked), header};
    ResetPanel(panel);
    return added;
}

HeaderRewrite RemoveHeader(const std::string& path, FileSystem& files,
                           const std::optional<CheckedContent>& checked) {
    std::unique_ptr<OpenFile> old = files.Open(path, FileAccess::read);
    HeaderBytes header{};
    std::size_t read = old->ReadAt(signatureOffset, header);
    if (!StartsWithInesSignature(std::span(header).first(read))) {
        throw FileError(old->path(),
                        "Does not start with the iNES signature: REMOVEHEADER takes off only a "
                        "header that says it is one");
    }
    // A file of exactly 16 bytes is refused too; 17 bytes would leave a ROM of one byte.
    if (old->size() <= headerSize) {
        throw FileError(old->path(), "Holds nothing after its header: there would be no ROM left");
    }
    // Only the 16 bytes go: a trainer the header announces follows them and stays.
    return {RewriteRom(path, *old, {}, headerSize, files, checked), header};
}

}  // namespace ombrix
