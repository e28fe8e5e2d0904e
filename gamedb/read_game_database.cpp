#include "gamedb/read_game_database.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/file_handle.h"

namespace ombrix {
namespace {

constexpr std::size_t chunkSize = 256 * 1024;

// What stops the parse from inside a handler; carries the problem to the
// place that knows the file name.
struct ContentProblem {
    std::string text;
};

struct ParserDeleter {
    void operator()(xmlParserCtxtPtr parser) const { xmlFreeParserCtxt(parser); }
};

struct AttributeValue {
    std::string_view name;
    std::string_view value;
};
using AttributeList = std::vector<AttributeValue>;

// SAX2 gives each attribute as five pointers: name, prefix, namespace, and
// the value's first and one-past-last character.
AttributeList Attributes(int count, const xmlChar** attributes) {
    AttributeList list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i, attributes += 5) {
        auto text = [](const xmlChar* c) { return reinterpret_cast<const char*>(c); };
        list.push_back({text(attributes[0]),
                        std::string_view(text(attributes[3]),
                                         static_cast<std::size_t>(attributes[4] - attributes[3]))});
    }
    return list;
}

const std::string_view* Attribute(const AttributeList& attributes, std::string_view name) {
    for (const AttributeValue& attribute : attributes) {
        if (attribute.name == name) {
            return &attribute.value;
        }
    }
    return nullptr;
}

std::string Quoted(std::string_view element, std::string_view attribute) {
    return "<" + std::string(element) + "> attribute " + std::string(attribute);
}

std::string_view Required(const AttributeList& attributes, std::string_view element,
                          std::string_view name) {
    const std::string_view* value = Attribute(attributes, name);
    if (value == nullptr) {
        throw ContentProblem{"<" + std::string(element) + "> lacks its " + std::string(name) +
                             " attribute"};
    }
    return *value;
}

template <typename Number>
Number ParseNumber(std::string_view digits, int base, std::string_view element,
                   std::string_view name) {
    Number value{};
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Every value is a size, a count or a code: none is negative.
    if (digits.empty() || digits[0] == '-' || error != std::errc() ||
        end != digits.data() + digits.size()) {
        throw ContentProblem{Quoted(element, name) + " \"" + std::string(digits) + "\" is not " +
                             (base == 16 ? "a hexadecimal" : "a decimal") + " number"};
    }
    return value;
}

template <typename Number>
Number Decimal(const AttributeList& attributes, std::string_view element, std::string_view name) {
    return ParseNumber<Number>(Required(attributes, element, name), 10, element, name);
}

// Absent numbers are 0, as in the NES 2.0 header a field that is not given.
template <typename Number>
Number OptionalDecimal(const AttributeList& attributes, std::string_view element,
                       std::string_view name) {
    const std::string_view* value = Attribute(attributes, name);
    return value == nullptr ? Number{} : ParseNumber<Number>(*value, 10, element, name);
}

RomDigest Area(const AttributeList& attributes, std::string_view element) {
    RomDigest area;
    area.size = Decimal<std::uint64_t>(attributes, element, "size");
    std::string_view crc = Required(attributes, element, "crc32");
    if (crc.size() > 8) {
        throw ContentProblem{Quoted(element, "crc32") + " \"" + std::string(crc) +
                             "\" is longer than 8 digits"};
    }
    area.crc32 = ParseNumber<std::uint32_t>(crc, 16, element, "crc32");
    std::string_view sha1 = Required(attributes, element, "sha1");
    std::optional<Sha1Digest> digest = ParseSha1(sha1);
    if (!digest) {
        throw ContentProblem{Quoted(element, "sha1") + " \"" + std::string(sha1) +
                             "\" is not 40 hexadecimal digits"};
    }
    area.sha1 = *digest;
    return area;
}

char Mirroring(const AttributeList& attributes) {
    std::string_view code = Required(attributes, "pcb", "mirroring");
    if (code.size() != 1 || std::string_view("HV410").find(code[0]) == std::string_view::npos) {
        throw ContentProblem{Quoted("pcb", "mirroring") + " \"" + std::string(code) +
                             "\" is none of H, V, 4, 1, 0"};
    }
    return code[0];
}

// One pass of libxml2's SAX2 push parser over the file; the handlers fill `entries_`.
class DatabaseReader {
  public:
    explicit DatabaseReader(std::string path) : path_(std::move(path)) {
        xmlInitParser();
        handler_.initialized = XML_SAX2_MAGIC;
        handler_.startElementNs = &DatabaseReader::OnStart;
        handler_.endElementNs = &DatabaseReader::OnEnd;
        handler_.comment = &DatabaseReader::OnComment;
        handler_.internalSubset = &DatabaseReader::OnDoctype;
        handler_.serror = &DatabaseReader::OnError;
    }

    GameDatabase Read() {
        struct stat status {};
        if (::stat(path_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            throw FileError(path_, "not a regular file");
        }
        FileHandle file = FileHandle::OpenForReading(path_);
        // About 480 bytes a game in the real files.
        entries_.reserve(static_cast<std::size_t>(status.st_size / 480));
        parser_.reset(xmlCreatePushParserCtxt(&handler_, this, nullptr, 0, path_.c_str()));
        if (!parser_) {
            throw std::bad_alloc();
        }
        // No network, and entities stay unexpanded.
        xmlCtxtUseOptions(parser_.get(), XML_PARSE_NONET);
        std::vector<char> buffer(chunkSize);
        for (std::size_t count; !stopped_ && (count = file.ReadNext(buffer)) > 0;) {
            empty_ = false;
            xmlParseChunk(parser_.get(), buffer.data(), static_cast<int>(count), 0);
        }
        file.Close();
        ending_ = true;
        if (!stopped_) {
            xmlParseChunk(parser_.get(), nullptr, 0, 1);
        }
        if (problem_) {
            throw DatabaseError(path_, problemLine_, *problem_);
        }
        return GameDatabase(path_, date_, std::move(entries_));
    }

  private:
    static DatabaseReader& Self(void* data) { return *static_cast<DatabaseReader*>(data); }

    std::uint64_t Line() const {
        return static_cast<std::uint64_t>(std::max(xmlSAX2GetLineNumber(parser_.get()), 1));
    }

    void Stop(std::string problem, std::uint64_t line) {
        if (!problem_) {
            problem_ = std::move(problem);
            problemLine_ = line;
        }
        stopped_ = true;
        xmlStopParser(parser_.get());
    }

    // Handlers must not throw through libxml2's C frames: stop it instead.
    template <typename Body>
    void Guarded(Body body) {
        try {
            body();
        } catch (const ContentProblem& problem) {
            Stop(problem.text, Line());
        }
    }

    static void OnError(void* data, xmlErrorPtr error) {
        DatabaseReader& self = Self(data);
        if (error->level == XML_ERR_WARNING) {
            return;
        }
        std::string message = error->message == nullptr ? "" : error->message;
        message = message.substr(0, message.find('\n'));
        // What is wrong only once the input has ended, inside the root, is a file cut short.
        bool cutShort = self.ending_ && !self.rootClosed_;
        self.Stop(!cutShort     ? "not well-formed XML: " + message
                  : self.empty_ ? "the file is empty"
                                : "the file ends before the database does; is it truncated?",
                  static_cast<std::uint64_t>(std::max(error->line, 1)));
    }

    static void OnStart(void* data, const xmlChar* name, const xmlChar*, const xmlChar*, int,
                        const xmlChar**, int count, int, const xmlChar** attributes) {
        DatabaseReader& self = Self(data);
        self.Guarded([&] {
            self.Start(reinterpret_cast<const char*>(name), Attributes(count, attributes));
        });
        ++self.depth_;
    }

    static void OnEnd(void* data, const xmlChar* name, const xmlChar*, const xmlChar*) {
        DatabaseReader& self = Self(data);
        --self.depth_;
        self.rootClosed_ = self.depth_ == 0;
        self.Guarded([&] { self.End(reinterpret_cast<const char*>(name)); });
    }

    static void OnComment(void* data, const xmlChar* text) {
        DatabaseReader& self = Self(data);
        // The name is the first comment directly inside <game>.
        if (self.game_ && self.depth_ == 2 && !self.named_) {
            self.named_ = true;
            std::string_view label = reinterpret_cast<const char*>(text);
            std::size_t first = label.find_first_not_of(" \t\r\n");
            std::size_t last = label.find_last_not_of(" \t\r\n");
            self.game_->label = first == std::string_view::npos
                                    ? std::string()
                                    : std::string(label.substr(first, last - first + 1));
        }
    }

    static void OnDoctype(void* data, const xmlChar*, const xmlChar*, const xmlChar*) {
        DatabaseReader& self = Self(data);
        self.Stop("a document type declaration has no place in an NES 2.0 database", self.Line());
    }

    void Start(std::string_view name, const AttributeList& attributes) {
        if (depth_ == 0) {
            if (name != "nes20db") {
                throw ContentProblem{"the root element is <" + std::string(name) +
                                     ">, not <nes20db>: this is no NES 2.0 database"};
            }
            const std::string_view* date = Attribute(attributes, "date");
            date_ = date == nullptr ? "" : std::string(*date);
        } else if (depth_ == 1 && name == "game") {
            game_.emplace();
            game_->line = Line();
            named_ = false;
            hasPrg_ = hasRom_ = hasPcb_ = false;
        } else if (depth_ == 2 && game_) {
            GameChild(name, attributes);
        }
    }

    void GameChild(std::string_view name, const AttributeList& attributes) {
        GameEntry& game = *game_;
        if (name == "prgrom") {
            game.prg = Area(attributes, name);
            hasPrg_ = true;
        } else if (name == "chrrom") {
            game.chr = Area(attributes, name);
        } else if (name == "trainer") {
            game.trainer = Area(attributes, name);
        } else if (name == "miscrom") {
            game.misc = Area(attributes, name);
            game.miscCount = OptionalDecimal<int>(attributes, name, "number");
        } else if (name == "rom") {
            game.rom = Area(attributes, name);
            hasRom_ = true;
        } else if (name == "prgram") {
            game.prgRam = Decimal<std::uint64_t>(attributes, name, "size");
        } else if (name == "prgnvram") {
            game.prgNvram = Decimal<std::uint64_t>(attributes, name, "size");
        } else if (name == "chrram") {
            game.chrRam = Decimal<std::uint64_t>(attributes, name, "size");
        } else if (name == "chrnvram") {
            game.chrNvram = Decimal<std::uint64_t>(attributes, name, "size");
        } else if (name == "pcb") {
            game.mapper = Decimal<int>(attributes, name, "mapper");
            game.submapper = OptionalDecimal<int>(attributes, name, "submapper");
            game.mirroring = Mirroring(attributes);
            game.battery = OptionalDecimal<int>(attributes, name, "battery") != 0;
            hasPcb_ = true;
        } else if (name == "console") {
            game.consoleType = OptionalDecimal<int>(attributes, name, "type");
            game.region = OptionalDecimal<int>(attributes, name, "region");
        } else if (name == "vs") {
            game.vsHardware = OptionalDecimal<int>(attributes, name, "hardware");
            game.vsPpu = OptionalDecimal<int>(attributes, name, "ppu");
        } else if (name == "expansion") {
            game.expansion = OptionalDecimal<int>(attributes, name, "type");
        }
    }

    void End(std::string_view name) {
        if (depth_ != 1 || name != "game" || !game_) {
            return;
        }
        for (auto [present, element] :
             {std::pair{hasPrg_, "prgrom"}, {hasRom_, "rom"}, {hasPcb_, "pcb"}}) {
            if (!present) {
                throw ContentProblem{"the <game> that starts on line " +
                                     std::to_string(game_->line) + " has no <" + element + ">"};
            }
        }
        entries_.push_back(std::move(*game_));
        game_.reset();
    }

    std::string path_;
    xmlSAXHandler handler_{};
    std::unique_ptr<xmlParserCtxt, ParserDeleter> parser_;
    bool empty_ = true;
    bool ending_ = false;
    bool rootClosed_ = false;
    bool stopped_ = false;
    int depth_ = 0;
    std::string date_;
    std::vector<GameEntry> entries_;
    std::optional<GameEntry> game_;
    bool named_ = false;
    bool hasPrg_ = false;
    bool hasRom_ = false;
    bool hasPcb_ = false;
    std::optional<std::string> problem_;
    std::uint64_t problemLine_ = 0;
};

}  // namespace

GameDatabase ReadGameDatabase(const std::string& path) {
    return DatabaseReader(path).Read();
}

}  // namespace ombrix
