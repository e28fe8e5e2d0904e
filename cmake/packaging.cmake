# `make package`: a Debian package of the installed layout.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvalen-ombrix)
set(CPACK_PACKAGE_VENDOR "Corvalen Ombrix developers")
set(CPACK_PACKAGE_CONTACT "Corvalen Ombrix developers <${OMBRIX_CONTACT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor for the iNES headers of NES ROM files")
# Lines of the extended description stay under 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Corvalen Ombrix opens the 16-byte iNES header of a .nes file and shows the\n"
    "mapper number and name, the PRG and CHR sizes and the flag bits. It writes\n"
    "edited fields back in place, cleans junk out of a header, writes a\n"
    "plain-text infosheet, and runs .crs scripts that do all of this in batch,\n"
    "in its window or with the headless ombrix-run.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the shared libraries the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
