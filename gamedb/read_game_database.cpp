/*
 * Reads an NES 2.0 XML database through expat into a GameDatabase. The file goes to the parser in
 * chunks, and the handlers build one game at a time, check it at its end tag and add it to the
 * list. A problem inside a game costs that game and leaves a warning; another one ends the read
 * with an error that names file and line. Expat's memory and that of the game list with its labels
 * are held to separate budgets. Handlers only note what went wrong, and Read throws it once expat
 * has returned.
 */
#include "gamedb/read_game_database.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "core/byte_count.h"
#include "core/cut_for_display.h"
#include "core/file_handle.h"
#include "core/header_bytes.h"

namespace ombrix {
namespace {

// An int, as XML_GetBuffer and XML_ParseBuffer take their lengths as int.
constexpr int chunkSize = 256 * 1024;
constexpr std::size_t maxWarnings = 100;

// What stops the parse from inside a handler; carries the problem to the
// place that knows the file name.
struct ContentProblem {
    std::string text;
};

// XML_ParserFree releases the parser's blocks through ParserFree, which pays them back to their
// budget.
struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Memory counted against a limit. Past it, an allocation fails as one the
// system refuses: expat's returns null, the reader's own throws bad_alloc.
class MemoryBudget {
  public:
    explicit MemoryBudget(std::size_t limit) : limit_(limit) {}

    // used_ never passes limit_ here, so the subtraction cannot wrap, while a sum with a huge
    // `bytes` could. With a limit of 100 and 90 used, 10 more are taken and 11 are refused. A
    // refusal leaves used_ alone, but reached_ stays set for good.
    bool TryCharge(std::size_t bytes) {
        if (bytes > limit_ - used_) {
            reached_ = true;
            return false;
        }
        used_ += bytes;
        return true;
    }
    void Charge(std::size_t bytes) {
        if (!TryCharge(bytes)) {
            throw std::bad_alloc();
        }
    }
    // Takes only bytes that were charged before; more than that would wrap used_.
    void Refund(std::size_t bytes) { used_ -= bytes; }
    std::size_t limit() const { return limit_; }
    // An allocation failed for the limit, not for the system.
    bool reached() const { return reached_; }

  private:
    std::size_t limit_;
    std::size_t used_ = 0;
    bool reached_ = false;
};

// Expat's memory functions take no context: the budget of the parser being
// made or run on this thread. Each block starts with its size and budget, so
// that it is given back to the budget it came from.
thread_local MemoryBudget* parserBudget = nullptr;

struct BlockHead {
    std::size_t size;
    MemoryBudget* budget;
};
// The distance from malloc's pointer to the one expat gets. The head must fit in it, and expat's
// pointer must stay aligned for any type, so the larger of the two counts: with 8-byte sizes and
// pointers the head takes 16 bytes, and where max_align_t needs 16 too, the distance is 16.
constexpr std::size_t headSize = alignof(std::max_align_t) > sizeof(BlockHead)
                                     ? alignof(std::max_align_t)
                                     : sizeof(BlockHead);

// Writes the head into a block of size + headSize bytes and returns the address behind it; HeadOf
// goes the same distance back.
void* Placed(void* block, std::size_t size, MemoryBudget* budget) {
    *static_cast<BlockHead*>(block) = {size, budget};
    return static_cast<char*>(block) + headSize;
}

BlockHead& HeadOf(void* pointer) {
    return *reinterpret_cast<BlockHead*>(static_cast<char*>(pointer) - headSize);
}

void* ParserMalloc(std::size_t size) {
    MemoryBudget* budget = parserBudget;
    // The first test keeps size + headSize from wrapping round to a tiny block. The charge comes
    // before malloc and is undone when malloc fails, so the budget counts live blocks. Without a
    // budget nothing is counted.
    if (size > SIZE_MAX - headSize || (budget != nullptr && !budget->TryCharge(size))) {
        return nullptr;
    }
    void* block = std::malloc(size + headSize);
    if (block == nullptr) {
        if (budget != nullptr) {
            budget->Refund(size);
        }
        return nullptr;
    }
    return Placed(block, size, budget);
}

void ParserFree(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    // The budget is used again here, so it must outlive the blocks charged to it.
    BlockHead head = HeadOf(pointer);
    if (head.budget != nullptr) {
        head.budget->Refund(head.size);
    }
    std::free(&HeadOf(pointer));
}

// Charges growth before the attempt and refunds shrinkage only after it has worked, because a
// failed realloc leaves the old block in use at its old size. Going from 100 to 150 bytes charges
// 50; going from 150 to 100 charges nothing and refunds 50 at the end.
void* ParserRealloc(void* pointer, std::size_t size) {
    if (pointer == nullptr) {
        return ParserMalloc(size);
    }
    // A copy, since realloc may free the block the head lies in.
    BlockHead head = HeadOf(pointer);
    std::size_t more = size > head.size ? size - head.size : 0;
    if (size > SIZE_MAX - headSize || (head.budget != nullptr && !head.budget->TryCharge(more))) {
        return nullptr;
    }
    void* block = std::realloc(&HeadOf(pointer), size + headSize);
    if (block == nullptr) {
        if (head.budget != nullptr) {
            head.budget->Refund(more);
        }
        return nullptr;
    }
    if (head.budget != nullptr && size < head.size) {
        head.budget->Refund(head.size - size);
    }
    // The head that came along still has the old size, so it is written anew. The block stays with
    // the budget it began with, whatever parserBudget is now.
    return Placed(block, size, head.budget);
}

const XML_Memory_Handling_Suite parserMemory{&ParserMalloc, &ParserRealloc, &ParserFree};

// Expat allocates while it makes the parser, so the budget must be set already; the result is null
// when that memory is refused. The earlier budget is put back for a caller that is itself inside a
// parse. The null encoding leaves it to the document to state its own.
XML_Parser BudgetedParser(MemoryBudget& budget) {
    MemoryBudget* outer = parserBudget;
    parserBudget = &budget;
    XML_Parser parser = XML_ParserCreate_MM(nullptr, &parserMemory, nullptr);
    parserBudget = outer;
    return parser;
}

// The parser's budget for the calls into expat of one scope.
class ParserBudgetScope {
  public:
    explicit ParserBudgetScope(MemoryBudget& budget) : outer_(parserBudget) {
        parserBudget = &budget;
    }
    // Runs when Read throws as well, so the thread keeps no pointer to the budget of a reader that
    // is gone.
    ~ParserBudgetScope() { parserBudget = outer_; }
    ParserBudgetScope(const ParserBudgetScope&) = delete;
    ParserBudgetScope& operator=(const ParserBudgetScope&) = delete;

  private:
    MemoryBudget* outer_;
};

constexpr const char* outOfMemory = "not enough memory to read the database";

// "4 MiB", or a count of bytes.
std::string LimitText(std::size_t bytes) {
    // 4194304 bytes read as "4 MiB", while 1572864, one and a half, stay a count of bytes.
    constexpr std::size_t mebibyte = std::size_t{1} << 20;
    return bytes % mebibyte == 0 ? std::to_string(bytes / mebibyte) + " MiB" : ByteCount(bytes);
}

// The attributes of one element as expat gives them: name, value, name,
// value, ..., nullptr. All of them are looked through, however many stand
// beside the known ones; what they cost is the parser's memory limit's to bound.
struct AttributeList {
    const XML_Char** pairs;
};

// The view points into memory that expat owns and reuses after the handler returns, so a value to
// be kept must be copied. The step of two compares names only, never a value that happens to read
// like a name.
std::optional<std::string_view> Attribute(const AttributeList& attributes, std::string_view name) {
    for (const XML_Char** pair = attributes.pairs; pair[0] != nullptr; pair += 2) {
        if (name == pair[0]) {
            return std::string_view(pair[1]);
        }
    }
    return std::nullopt;
}

std::string Quoted(std::string_view element, std::string_view attribute) {
    return "<" + std::string(element) + "> attribute " + std::string(attribute);
}

// A value from the file in a problem's text, which a warning keeps.
std::string Value(std::string_view value) {
    return "\"" + CutForDisplay(value, shownNameBytes) + "\"";
}

// An attribute that is there but empty passes here and is left to the check of its value.
std::string_view Required(const AttributeList& attributes, std::string_view element,
                          std::string_view name) {
    std::optional<std::string_view> value = Attribute(attributes, name);
    if (!value) {
        throw ContentProblem{"<" + std::string(element) + "> lacks its " + std::string(name) +
                             " attribute"};
    }
    return *value;
}

template <typename Number>
Number ParseNumber(std::string_view digits, int base, std::string_view element,
                   std::string_view name) {
    Number value{};
    // from_chars stops at the first character that does not fit and still reports success: "12a"
    // gives 12 with `end` at the "a". Hence the test that `end` is the end of the text. A number
    // too large for the type comes back as an error, and a leading blank, "+" or "0x" does not get
    // through either.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Every value is a size, a count or a code: none is negative.
    if (digits.empty() || digits[0] == '-' || error != std::errc() ||
        end != digits.data() + digits.size()) {
        throw ContentProblem{Quoted(element, name) + " " + Value(digits) + " is not " +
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
    // Only absence gives 0; a value that is there and no number is a problem as elsewhere.
    std::optional<std::string_view> value = Attribute(attributes, name);
    return value ? ParseNumber<Number>(*value, 10, element, name) : Number{};
}

RomDigest Area(const AttributeList& attributes, std::string_view element) {
    RomDigest area;
    area.size = Decimal<std::uint64_t>(attributes, element, "size");
    std::string_view crc = Required(attributes, element, "crc32");
    // Tested on the text, as the parsed number would not show it: "000000001" has nine digits but
    // fits in 32 bits.
    if (crc.size() > 8) {
        throw ContentProblem{Quoted(element, "crc32") + " " + Value(crc) +
                             " is longer than 8 digits"};
    }
    area.crc32 = ParseNumber<std::uint32_t>(crc, 16, element, "crc32");
    std::string_view sha1 = Required(attributes, element, "sha1");
    std::optional<Sha1Digest> digest = ParseSha1(sha1);
    if (!digest) {
        throw ContentProblem{Quoted(element, "sha1") + " " + Value(sha1) +
                             " is not 40 hexadecimal digits"};
    }
    area.sha1 = *digest;
    return area;
}

char Mirroring(const AttributeList& attributes) {
    std::string_view code = Required(attributes, "pcb", "mirroring");
    // The size comes first, so that code[0] exists when it is read. Whether the game's mapper has
    // such a code is not looked at here.
    if (code.size() != 1 || std::string_view("HV410").find(code[0]) == std::string_view::npos) {
        throw ContentProblem{Quoted("pcb", "mirroring") + " " + Value(code) +
                             " is none of H, V, 4, 1, 0"};
    }
    return code[0];
}

// One pass of expat over a database; the handlers fill `games_`.
class DatabaseReader {
  public:
    DatabaseReader(std::string path, const DatabaseMemory& memory)
        : path_(std::move(path)),
          parserBudget_(memory.parser),
          gameBudget_(memory.games),
          parser_(BudgetedParser(parserBudget_)) {
        if (!parser_) {
            throw DatabaseError(path_, 1, outOfMemory);
        }
        // The handlers get this pointer back through Self, and the parser's blocks point to
        // parserBudget_, so a reader must stay where it was made.
        XML_SetUserData(parser_.get(), this);
        XML_SetElementHandler(parser_.get(), &DatabaseReader::OnStart, &DatabaseReader::OnEnd);
        XML_SetCommentHandler(parser_.get(), &DatabaseReader::OnComment);
        XML_SetStartDoctypeDeclHandler(parser_.get(), &DatabaseReader::OnDoctype);
    }

    // The whole file, a chunk at a time. The memory taken grows with the
    // games read, never with the size the file claims.
    void Read(FileHandle& file) {
        // Without this, what expat allocates during the parse would be counted against whatever
        // budget the thread had before, or against none.
        ParserBudgetScope scope(parserBudget_);
        // The end of the file shows only as a read of 0 bytes. That empty chunk is still passed
        // on, marked as the last, for only then can expat tell that the document is incomplete.
        // With reads that fill the buffer, a 300 KiB file takes calls of 262144, 45056 and 0
        // bytes.
        for (bool last = false; !last;) {
            void* buffer = XML_GetBuffer(parser_.get(), chunkSize);
            if (buffer == nullptr) {
                throw OutOfMemory();
            }
            std::size_t count = file.ReadNext({static_cast<char*>(buffer), chunkSize});
            last = count == 0;
            Parsed(XML_ParseBuffer(parser_.get(), static_cast<int>(count), last), count);
        }
    }

    // Both Take functions move their list out and are meant for one call each, after Read.
    std::vector<GameEntry> TakeGames() { return std::move(games_); }
    std::vector<std::string> TakeWarnings() {
        if (unshownWarnings_ != 0) {
            warnings_.push_back(path_ + ": " + std::to_string(unshownWarnings_) +
                                " more games are left out");
        }
        return std::move(warnings_);
    }
    const std::string& date() const { return date_; }

  private:
    static DatabaseReader& Self(void* data) { return *static_cast<DatabaseReader*>(data); }

    std::uint64_t Line() const { return XML_GetCurrentLineNumber(parser_.get()); }

    void Parsed(XML_Status status, std::size_t count) {
        // Updated before the status is looked at: it is still true at an error only if no byte has
        // come so far.
        empty_ = empty_ && count == 0;
        if (status != XML_STATUS_OK) {
            throw Error(empty_);
        }
    }

    // The parser's limit is on bytes, whatever holds them: a long comment, a
    // value, or a tag of many attributes.
    DatabaseError OutOfMemory() const {
        // outOfMemory_ means that a handler ran out, by the games' budget or the system. The
        // parser's limit is then not the cause, even if it was reached as well.
        if (!outOfMemory_ && parserBudget_.reached()) {
            return DatabaseError(
                path_, Line(),
                "a tag, a comment or the names of elements and attributes need more "
                "than the " +
                    LimitText(parserBudget_.limit()) + " the parser may hold");
        }
        return DatabaseError(path_, Line(), outOfMemory);
    }

    // The order matters. After a handler stopped the parse, expat's own code says only that it was
    // aborted, so the noted problem goes first. An empty file also gives XML_ERROR_NO_ELEMENTS and
    // must be told apart before that code is taken for a truncated one.
    DatabaseError Error(bool empty) const {
        if (problem_) {
            return DatabaseError(path_, problemLine_, *problem_);
        }
        XML_Error code = XML_GetErrorCode(parser_.get());
        if (outOfMemory_ || code == XML_ERROR_NO_MEMORY) {
            return OutOfMemory();
        }
        if (empty) {
            return DatabaseError(path_, 1, "the file is empty");
        }
        if (code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
            code == XML_ERROR_PARTIAL_CHAR) {
            return DatabaseError(path_, Line(),
                                 "the file ends before the database does; is it truncated?");
        }
        return DatabaseError(path_, Line(),
                             std::string("not well-formed XML: ") + XML_ErrorString(code));
    }

    // Handlers must not throw through expat's C frames. A problem inside a
    // game leaves that game out with a warning; any other stops the parse.
    template <typename Body>
    void Guarded(Body body) {
        try {
            body();
        } catch (const ContentProblem& problem) {
            // The parse goes on: leftOut_ makes Start pass over the game's other elements until
            // End drops the game.
            if (game_) {
                LeaveOut(problem.text);
                return;
            }
            // Expat may still call a handler after XML_StopParser, and a later problem must not
            // replace the first.
            if (!problem_) {
                problem_ = problem.text;
                problemLine_ = Line();
            }
            // XML_FALSE makes the stop final instead of a pause; XML_ParseBuffer then returns an
            // error, on which Parsed throws.
            XML_StopParser(parser_.get(), XML_FALSE);
        } catch (const std::bad_alloc&) {
            outOfMemory_ = true;
            XML_StopParser(parser_.get(), XML_FALSE);
        }
    }

    void LeaveOut(const std::string& problem) {
        if (!leftOut_) {
            leftOut_ = true;
            // Two lines are named: where the parser stands at the problem, and where the game
            // starts. game_ must be set.
            Warn(path_ + ":" + std::to_string(Line()) + ": " + problem +
                 "; the game that starts on line " + std::to_string(game_->line) + " is left out");
        }
    }

    // A file with a broken entry in every game must not fill the memory with
    // warnings: past a limit they are only counted.
    void Warn(std::string text) {
        // With 150 games left out, 100 warnings are kept and 50 counted; TakeWarnings puts that
        // count into one last line.
        if (warnings_.size() < maxWarnings) {
            warnings_.push_back(std::move(text));
        } else {
            ++unshownWarnings_;
        }
    }

    // depth_ is the number of elements open around the current one. It is raised after Start and
    // lowered before End, so both see the same number for an element: 0 for the root, 1 for a
    // game, 2 for a game's children. It changes outside Guarded, so a problem does not upset the
    // count.
    static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        DatabaseReader& self = Self(data);
        self.Guarded([&] { self.Start(name, AttributeList{attributes}); });
        ++self.depth_;
    }

    static void OnEnd(void* data, const XML_Char* name) {
        DatabaseReader& self = Self(data);
        --self.depth_;
        self.Guarded([&] { self.End(name); });
    }

    static void OnComment(void* data, const XML_Char* text) {
        DatabaseReader& self = Self(data);
        // The name is the first comment directly inside <game>.
        if (self.game_ && self.depth_ == 2 && !self.named_) {
            // Set before the text is looked at: a blank first comment uses up the name, and a
            // later comment is not taken for it.
            self.named_ = true;
            self.Guarded([&] {
                std::string_view label = text;
                std::size_t first = label.find_first_not_of(" \t\r\n");
                std::size_t last = label.find_last_not_of(" \t\r\n");
                if (first != std::string_view::npos) {
                    label = label.substr(first, last - first + 1);
                    // Charged before the copy is made. Going past the limit throws bad_alloc,
                    // which ends the whole read and does not merely leave this game out.
                    self.gameBudget_.Charge(label.size());
                    self.game_->label = label;
                }
            });
        }
    }

    static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        DatabaseReader& self = Self(data);
        // Such a declaration can only stand before the root element, so no game is open and
        // Guarded stops the parse.
        self.Guarded([] {
            throw ContentProblem{"a document type declaration has no place in an NES 2.0 database"};
        });
    }

    void Start(std::string_view name, const AttributeList& attributes) {
        if (depth_ == 0) {
            if (name != "nes20db") {
                throw ContentProblem{"the root element is <" + CutForDisplay(name, shownNameBytes) +
                                     ">, not <nes20db>: this is no NES 2.0 database"};
            }
            std::optional<std::string_view> date = Attribute(attributes, "date");
            // Only ever shown, so kept as it is shown.
            date_ = date ? CutForDisplay(*date, shownNameBytes) : "";
        } else if (depth_ == 1 && name == "game") {
            // A fresh entry, so nothing of the game before it remains. From here to the end tag
            // game_ is set, by which Guarded tells a problem of one game from one of the file.
            game_.emplace();
            game_->line = Line();
            named_ = false;
            leftOut_ = false;
            hasPrg_ = hasRom_ = hasPcb_ = false;
        } else if (depth_ == 2 && game_ && !leftOut_) {
            GameChild(name, attributes);
        }
    }

    // Stores the values as the tags come. A second element of the same name overwrites the first,
    // and an unknown name is passed over, so a database with further elements can still be read.
    // The three has flags note what Complete asks for.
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
            // Any number but 0 means a battery; an absent attribute means none.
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

    // Complete and Keep are guarded one by one, because a problem in Complete only shows as
    // leftOut_, and Keep must then not run. game_ is cleared last, since LeaveOut reads it.
    void End(std::string_view name) {
        if (depth_ != 1 || name != "game" || !game_) {
            return;
        }
        if (!leftOut_) {
            Guarded([&] { Complete(*game_); });
        }
        if (!leftOut_) {
            Guarded([&] { Keep(std::move(*game_)); });
        }
        game_.reset();
    }

    // Enlarges the list itself, so that the memory is charged before it is taken. Each charge
    // covers only the added entries: 1024 for the first game, then as many as there is room for
    // already, which takes the capacity to 2048 and 4096 where reserve gives just what is asked.
    // The labels were charged in OnComment.
    void Keep(GameEntry&& game) {
        if (games_.size() == games_.capacity()) {
            std::size_t more = std::max<std::size_t>(games_.capacity(), 1024);
            gameBudget_.Charge(more * sizeof(GameEntry));
            games_.reserve(games_.capacity() + more);
        }
        games_.push_back(std::move(game));
    }

    // What every game has, in sizes a ROM file can have.
    void Complete(const GameEntry& game) const {
        for (auto [present, element] :
             {std::pair{hasPrg_, "prgrom"}, {hasRom_, "rom"}, {hasPcb_, "pcb"}}) {
            if (!present) {
                throw ContentProblem{std::string("the game has no <") + element + ">"};
            }
        }
        // The sum the <rom> size must equal; an absent part adds nothing. With 32768 bytes of PRG
        // ROM and 8192 of CHR ROM, and no other part, it must be 40960.
        std::uint64_t parts = 0;
        for (auto [area, element] : {std::pair{std::optional(game.prg), "prgrom"},
                                     {game.chr, "chrrom"},
                                     {game.misc, "miscrom"},
                                     {game.trainer, "trainer"}}) {
            if (area && area->size == 0) {
                throw ContentProblem{"the game's <" + std::string(element) + "> has size 0"};
            }
            // The sizes are any 64-bit numbers the file gives; a sum that wrapped could match a
            // small <rom> size.
            if (area && __builtin_add_overflow(parts, area->size, &parts)) {
                throw ContentProblem{"the sizes of the game's parts add up past any file"};
            }
        }
        if (game.trainer && game.trainer->size != trainerSize) {
            throw ContentProblem{"the game's <trainer> has size " +
                                 std::to_string(game.trainer->size) + ", not 512"};
        }
        if (game.rom.size != parts) {
            throw ContentProblem{"the game's <rom> has size " + std::to_string(game.rom.size) +
                                 ", not the " + std::to_string(parts) + " bytes of its parts"};
        }
    }

    std::string path_;
    // The budgets are declared before parser_ and so are destroyed after it: freeing the parser
    // still refunds its blocks to parserBudget_.
    MemoryBudget parserBudget_;
    MemoryBudget gameBudget_;
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser_;
    int depth_ = 0;
    bool empty_ = true;
    std::string date_;
    std::vector<GameEntry> games_;
    // The game being read, from its start tag to its end tag; empty between games. The flags that
    // follow belong to it.
    std::optional<GameEntry> game_;
    bool named_ = false;
    bool hasPrg_ = false;
    bool hasRom_ = false;
    bool hasPcb_ = false;
    bool leftOut_ = false;
    bool outOfMemory_ = false;
    // The first problem outside a game and its line, kept here until Error turns it into the
    // exception.
    std::optional<std::string> problem_;
    std::uint64_t problemLine_ = 0;
    std::vector<std::string> warnings_;
    std::uint64_t unshownWarnings_ = 0;
};

}  // namespace

GameDatabase ReadGameDatabase(const std::string& path, const DatabaseMemory& memory,
                              FileSystem& files) {
    FileHandle file = FileHandle::OpenForReading(path, files);
    DatabaseReader reader(path, memory);
    reader.Read(file);
    file.Close();
    // For the memory that building the database takes after the parse; a handler that runs out is
    // reported by Read with a line, which no longer exists here.
    try {
        return GameDatabase(path, reader.date(), reader.TakeGames(), reader.TakeWarnings());
    } catch (const std::bad_alloc&) {
        throw FileError(path, outOfMemory);
    }
}

}  // namespace ombrix
