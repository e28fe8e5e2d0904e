// ombrix_collection_screenshot PATH: saves a picture of the collection
// window for the README: a made-up folder of a few dozen ROMs checked
// against a made-up database, one that differs selected. `make screenshot`
// runs it; the tests never write it.
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QString>
#include <QTableView>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "gamedb/data_hash.h"
#include "tests/support/gamedb_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"
#include "ui/collection_window.h"

namespace {

using ombrix::testing::Header;

// What a game's file is made of, against the database's game of that name.
enum class Kind {
    match,       // the database's header
    differs,     // another mapper, mirroring or battery than the database's
    unknown,     // data the database does not know
    headerless,  // the game's data alone
    ambiguous,   // data the database gives two games with other mirrorings
    error,       // no ROM at all
};

struct Game {
    const char* name;
    Kind kind;
    int prg;  // 16 KiB units
    int chr;  // 8 KiB units; 0 for CHR-RAM
    int mapper;
    bool vertical;
    bool battery;
};

// Made-up games, in the order a folder lists them.
const Game games[] = {
    {"Amber Knight (USA)", Kind::match, 8, 16, 4, false, true},
    {"Astro Courier (Europe)", Kind::differs, 2, 1, 0, true, false},
    {"Bamboo Ninja (Japan)", Kind::match, 8, 0, 2, true, false},
    {"Brick Harbor (USA)", Kind::match, 2, 1, 0, false, false},
    {"Cavern Cartographer (USA) (Rev 1)", Kind::headerless, 16, 0, 1, false, true},
    {"Cloud Ferry (Japan)", Kind::match, 4, 4, 1, false, false},
    {"Copper Comet (USA)", Kind::unknown, 2, 1, 0, true, false},
    {"Crystal Lantern (USA, Europe)", Kind::differs, 8, 16, 4, false, true},
    {"Desert Relay (USA)", Kind::match, 8, 0, 7, false, false},
    {"Dragon Orchard (Japan) (Rev 2)", Kind::match, 16, 16, 4, false, true},
    {"Ember Valley (Europe)", Kind::differs, 4, 0, 2, false, false},
    {"Fjord Racer (USA)", Kind::match, 2, 2, 3, true, false},
    {"Frost Keep (USA)", Kind::ambiguous, 2, 1, 0, true, false},
    {"Galaxy Tinker (Japan)", Kind::match, 8, 0, 2, false, false},
    {"Harbor Lights (USA)", Kind::match, 4, 4, 1, false, true},
    {"Iron Lagoon (USA, Europe)", Kind::differs, 16, 32, 4, false, false},
    {"Jade Tower (Japan)", Kind::match, 2, 1, 0, false, false},
    {"Jungle Relay (USA)", Kind::error, 2, 1, 0, true, false},
    {"Kite Pilot (Europe)", Kind::match, 8, 16, 1, false, false},
    {"Lunar Bakery (USA)", Kind::match, 2, 2, 3, false, false},
    {"Maple Labyrinth (Japan)", Kind::differs, 8, 0, 2, true, false},
    {"Meteor Garden (USA)", Kind::match, 16, 0, 1, false, true},
    {"Night Courier (USA) (Proto)", Kind::unknown, 8, 16, 4, false, false},
    {"Ocean Clockwork (Europe)", Kind::match, 8, 0, 7, false, false},
    {"Pixel Quarry (USA)", Kind::match, 2, 1, 0, true, false},
    {"Quartz Caravan (Japan)", Kind::differs, 4, 4, 1, false, true},
    {"Rocket Orchard (USA)", Kind::match, 8, 16, 4, false, false},
    {"Shadow Ferry (USA, Europe)", Kind::match, 2, 1, 0, false, false},
    {"Thunder Pantry (Japan)", Kind::headerless, 2, 1, 0, true, false},
    {"Velvet Fortress (USA)", Kind::match, 16, 16, 4, false, true},
    {"Willow Signal (Europe)", Kind::differs, 2, 1, 0, false, false},
    {"Zinc Meadow (USA)", Kind::match, 4, 0, 2, true, false},
};

// The row selected in the picture: a fix of a few fields, a name with a comma.
const char* const selected = "Crystal Lantern (USA, Europe).nes";

std::string Area(const char* element, const std::string& bytes) {
    ombrix::DataHash hash;
    hash.Update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ombrix::RomDigest digest = hash.Digest();
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", digest.crc32);
    return std::string("\t\t<") + element + " size=\"" + std::to_string(digest.size) +
           "\" crc32=\"" + crc + "\" sha1=\"" + ombrix::Sha1Text(digest.sha1) + "\" />\r\n";
}

std::string GameXml(const Game& game, const std::string& prg, const std::string& chr,
                    bool vertical) {
    std::string xml = std::string("\t<game><!-- Licensed North America\\") + game.name +
                      ".nes -->\r\n" + Area("prgrom", prg);
    xml += game.chr > 0 ? Area("chrrom", chr) : "\t\t<chrram size=\"8192\" />\r\n";
    xml += Area("rom", prg + chr);
    if (game.battery) {
        xml += "\t\t<prgnvram size=\"8192\" />\r\n";
    }
    xml += "\t\t<pcb mapper=\"" + std::to_string(game.mapper) + "\" submapper=\"0\" mirroring=\"" +
           (vertical ? "V" : "H") + "\" battery=\"" + (game.battery ? "1" : "0") + "\" />\r\n";
    return xml + "\t\t<console type=\"0\" region=\"0\" />\r\n\t\t<expansion type=\"1\" />\r\n" +
           "\t</game>\r\n";
}

std::string Bytes(const Header& header) {
    return {reinterpret_cast<const char*>(header.data()), header.size()};
}

// Writes each game's file into its region's folder in `folder`, and its entry
// into the database at `database`.
void WriteCollection(const std::string& folder, const std::string& database) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<nes20db date=\"2026-12-20\">\r\n";
    std::uint32_t seed = 1;
    int differing = 0;
    for (const Game& game : games) {
        std::string prg =
            ombrix::testing::PatternBytes(seed++, static_cast<std::size_t>(game.prg) * 16384);
        std::string chr =
            ombrix::testing::PatternBytes(seed++, static_cast<std::size_t>(game.chr) * 8192);
        std::string data = prg + chr;
        int flags = (game.vertical ? 1 : 0) | (game.battery ? 2 : 0);
        Header header = ombrix::testing::InesHeader(game.prg, game.chr, game.mapper, flags);
        std::string file = Bytes(header) + data;
        switch (game.kind) {
            case Kind::match:
                xml += GameXml(game, prg, chr, game.vertical);
                break;
            case Kind::differs:
                // The mirroring wrong, and every other one the mapper too.
                xml += GameXml(game, prg, chr, !game.vertical);
                if (++differing % 2 == 0) {
                    header =
                        ombrix::testing::InesHeader(game.prg, game.chr, game.mapper + 1, flags);
                    file = Bytes(header) + data;
                }
                break;
            case Kind::unknown:
                break;
            case Kind::headerless:
                xml += GameXml(game, prg, chr, game.vertical);
                file = data;
                break;
            case Kind::ambiguous:
                xml += GameXml(game, prg, chr, game.vertical);
                xml += GameXml(Game{"Frost Keep (Japan)", Kind::ambiguous, game.prg, game.chr,
                                    game.mapper, !game.vertical, game.battery},
                               prg, chr, !game.vertical);
                break;
            case Kind::error:
                file = "Saved from a web page: this is no ROM.\n";
                break;
        }
        // Filed by region, as collections often are: "(USA, Europe)" goes under USA.
        const std::string name = game.name;
        const std::size_t open = name.find('(');
        const std::string region = name.substr(open + 1, name.find_first_of(",)", open) - open - 1);
        std::filesystem::create_directories(folder + "/" + region);
        ombrix::testing::WriteFileBytes(folder + "/" + region + "/" + name + ".nes", file);
    }
    ombrix::testing::WriteFileBytes(database, xml + "</nes20db>\r\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ombrix_collection_screenshot PATH.png\n");
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setCursorFlashTime(0);
    const QString picture = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    // A folder given by a relative name, so that the paths shown are the same on every run.
    ombrix::testing::TempDir dir;
    std::filesystem::current_path(dir.path());
    const std::string folder = "NES";
    const std::string database = dir.File("nes20db.xml");
    std::filesystem::create_directory(folder);
    WriteCollection(folder, database);

    ombrix::CollectionWindow window;
    QEventLoop checked;
    QObject::connect(&window.Work(), &ombrix::CollectionWork::Finished, &checked,
                     &QEventLoop::quit);
    window.Check(database, folder);
    checked.exec();
    auto* table = window.findChild<QTableView*>(QStringLiteral("roms"));
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (table->model()->index(row, 0).data().toString() == QString::fromLatin1(selected)) {
            table->selectRow(row);
        }
    }
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(picture)) {
        std::fprintf(stderr, "cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
