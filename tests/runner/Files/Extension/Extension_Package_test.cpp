// Extension packages: the EXTN reader over containers built in memory (what
// it reads, and the hostile records it refuses), binding against the test
// extension, calls by function id, and the initialisation and finalisation
// functions.

#include <string>
#include <vector>

#include "../Object/WorldFixture.h"
#include "../Runner/ChunkLoad.h"
#include "ExtensionLibrary.h"
#include "Files/Extension/Extension_Package.h"

namespace {

// An EXTN chunk in a container of its own: records and texts are laid out in
// the chunk's body after the package table; offsets count from the container's start.
class ExtnBuilder {
public:
    // Every offset a record holds counts from the container's first byte, so word i of the body
    // sits at 16 + 4 * i: the package count at 16, slot 0 at 20.
    static constexpr uint32_t kBodyStart = 16;  // "FORM", size, "EXTN", length

    // The package table is sized up front, because everything appended later lands behind it.
    // Slots start at 0, which the reader takes as no package, so a test fills only the slots it
    // wants.
    explicit ExtnBuilder(uint32_t packageSlots) {
        words_.push_back(packageSlots);
        words_.resize(1 + packageSlots, 0);
    }

    // Returns the container offset of the text. An empty text appends nothing and gives 0, the
    // value records use for an absent text.
    uint32_t Text(const std::string& text) {
        if (text.empty()) return 0;
        const uint32_t at = Here();
        std::string padded = text;
        // Pads to whole words with at least one zero byte, so the terminator is always there: 3
        // characters take 4 bytes, while 4 characters take 8.
        padded.resize((text.size() / 4 + 1) * 4, '\0');
        for (size_t i = 0; i < padded.size(); i += 4) {
            uint32_t word = 0;
            std::memcpy(&word, padded.data() + i, 4);
            words_.push_back(word);
        }
        return at;
    }
    // Lays out one function record and returns its offset. The words are name (+0), id (+4), call
    // kind (+8), result kind (+12), external name (+16), argument count (+20), then one kind per
    // argument from +24. The hostile cases poke these positions, so a change of order here must be
    // followed there.
    uint32_t Function(const std::string& name, uint32_t id, const std::string& external,
                      const std::vector<uint32_t>& kinds = {}, uint32_t resultKind = 2, uint32_t callKind = 12) {
        // The texts go in before the record is appended, since the record needs their offsets and
        // its own words must stay contiguous.
        const uint32_t nameText = Text(name), externalText = Text(external);
        std::vector<uint32_t> record{nameText, id, callKind, resultKind, externalText,
                                     static_cast<uint32_t>(kinds.size())};
        record.insert(record.end(), kinds.begin(), kinds.end());
        return Words(record);
    }
    // The file record holds name (+0), final (+4), init (+8), kind (+12), function count (+16) and
    // the function offsets from +20. The final name comes before the init name in the record, the
    // reverse of the parameter order. Functions have to be appended first, because their offsets
    // are passed in.
    uint32_t File(const std::string& name, uint32_t kind, const std::vector<uint32_t>& functions,
                  const std::string& init = "", const std::string& final = "") {
        const uint32_t nameText = Text(name), finalText = Text(final), initText = Text(init);
        std::vector<uint32_t> record{nameText, finalText, initText, kind, static_cast<uint32_t>(functions.size())};
        record.insert(record.end(), functions.begin(), functions.end());
        return Words(record);
    }
    // The package record holds three texts (+0, +4, +8), the file count (+12) and the file offsets
    // from +16. The second and third texts are fixed so the reader test can tell them apart.
    uint32_t Package(const std::string& name, const std::vector<uint32_t>& files) {
        const uint32_t nameText = Text(name), second = Text("1.0"), third = Text("third");
        std::vector<uint32_t> record{nameText, second, third, static_cast<uint32_t>(files.size())};
        record.insert(record.end(), files.begin(), files.end());
        return Words(record);
    }
    // The slot must be below the count given to the constructor. A larger one would overwrite the
    // records behind the table, as slot n is simply word 1 + n.
    void SetPackage(uint32_t slot, uint32_t offset) { words_[1 + slot] = offset; }
    // Overwrites the word at a container offset.
    void Poke(uint32_t offset, uint32_t value) { words_[(offset - kBodyStart) / 4] = value; }

    // Wraps the words in the 16-byte header. The FORM size covers the chunk's tag, its length and
    // the body, hence body + 8, while the EXTN length covers the body alone. Sizes and words are
    // copied in host byte order.
    std::vector<uint8_t> Container() const {
        const uint32_t body = static_cast<uint32_t>(words_.size() * 4);
        std::vector<uint8_t> bytes(kBodyStart + body);
        std::memcpy(bytes.data(), "FORM", 4);
        const uint32_t formSize = body + 8;
        std::memcpy(bytes.data() + 4, &formSize, 4);
        std::memcpy(bytes.data() + 8, "EXTN", 4);
        std::memcpy(bytes.data() + 12, &body, 4);
        std::memcpy(bytes.data() + kBodyStart, words_.data(), body);
        return bytes;
    }
    // The offset the next appended word will get, which is also the container's present size. The
    // hostile cases use it to aim at or past the end.
    uint32_t Here() const { return kBodyStart + static_cast<uint32_t>(words_.size() * 4); }

private:
    // Appends the record in one piece and returns where it starts. Offsets handed out earlier stay
    // valid because words are only added at the end.
    uint32_t Words(const std::vector<uint32_t>& words) {
        const uint32_t at = Here();
        words_.insert(words_.end(), words.begin(), words.end());
        return at;
    }
    std::vector<uint32_t> words_;
};

class ExtensionPackages : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(library_.Open());
    }
    // Packages are freed while the test library is still open, and the chunk reader forgets the
    // container before bytes_ is destroyed with the fixture.
    void TearDown() override {
        Extension_FreePackages();
        library_.Close();
        ForgetChunkContainer();
        ClearErrors();
        WorldTest::TearDown();
    }
    // The container is kept in a member, not a local, so the buffer given to LoadChunk outlives
    // this call. A second load replaces it, so packages must not rely on the bytes of an earlier
    // one.
    bool Load(const ExtnBuilder& extn) {
        bytes_ = extn.Container();
        return LoadChunk(bytes_, "EXTN", Extension_Load);
    }
    // Calls function `id` with reals; the result, or -999 when the call was refused.
    static double CallById(int32_t id, std::vector<ScriptValue> args) {
        // A refused call and an unbound function are different outcomes: the first returns false
        // and becomes -999, the second is accepted and answers 0. The arguments are not freed
        // here; that stays with the caller.
        ScriptValue result = ScriptValue_Undefined();
        if (!Extension_Packages_CallFunction(id, static_cast<int32_t>(args.size()), args.data(), &result)) return -999;
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        const double real = result.real;
        ScriptValue_Free(&result);
        return real;
    }

    ExtensionLibrary library_;
    std::vector<uint8_t> bytes_;
};

TEST_F(ExtensionPackages, TheReaderKeepsWhatTheChunkDeclares) {
    // Slot 1 is never set, so its word stays 0 and the reader must leave a null entry there
    // without shifting slot 2.
    ExtnBuilder extn(3);
    const uint32_t add = extn.Function("ext_add", 4, "testext_add", {0, 0});
    const uint32_t mix = extn.Function("ext_mix", 9, "testext_mix", {0, 1, 0}, 2, 3);
    // The 0 between the two functions is an absent function offset. It still takes a place in the
    // list, so ext_mix is expected at index 2.
    const uint32_t file = extn.File("testext.dll", 1, {add, 0, mix}, "ext_init", "ext_final");
    extn.SetPackage(0, extn.Package("TestExtension", {0, file}));
    // An empty name is stored as text offset 0, which makes the reader keep the name the package
    // was created with.
    extn.SetPackage(2, extn.Package("", {}));
    ASSERT_TRUE(Load(extn)) << library_.trace_.text;

    const auto& packages = Extension_Packages();
    ASSERT_EQ(packages.size(), 3u);
    EXPECT_EQ(packages[1], nullptr) << "a package offset of 0 leaves its slot empty";
    const CExtensionPackage& package = *packages[0];
    EXPECT_EQ(package.name, "TestExtension");
    EXPECT_EQ(package.second, "1.0");
    EXPECT_EQ(package.third, "third");
    ASSERT_EQ(package.files.size(), 2u);
    EXPECT_EQ(package.files[0].fileName, "") << "a file offset of 0 keeps a fresh file";
    const CExtensionFile& read = package.files[1];
    EXPECT_EQ(read.fileName, "testext.dll");
    EXPECT_EQ(read.kind, 1);
    EXPECT_EQ(read.initFunction, "ext_init");
    EXPECT_EQ(read.finalFunction, "ext_final");
    ASSERT_EQ(read.functions.size(), 3u);
    EXPECT_EQ(read.functions[1].argumentCount, -1) << "a function offset of 0 keeps a fresh function";
    const CExtensionFunction& m = read.functions[2];
    EXPECT_EQ(m.name, "ext_mix");
    EXPECT_EQ(m.externalName, "testext_mix");
    EXPECT_EQ(m.id, 9);
    EXPECT_EQ(m.callKind, 3);
    EXPECT_EQ(m.argumentCount, 3);
    // The mix function declares three kinds, so indexes 0 to 2 answer 0, 1, 0. Index 3, the far
    // index 16 and the negative -1 lie outside the declared ones and must all answer 2.
    EXPECT_EQ((std::vector<int32_t>{m.ArgumentKind(0), m.ArgumentKind(1), m.ArgumentKind(2), m.ArgumentKind(3),
                                    m.ArgumentKind(16), m.ArgumentKind(-1)}),
              (std::vector<int32_t>{0, 1, 0, 2, 2, 2}));
    // rfind with start position 0 can match only at the beginning, so this tests for the prefix
    // and leaves the rest of the name open.
    EXPECT_EQ(packages[2]->name.rfind("temp", 0), 0u) << "a nameless package keeps its made-up name";
}

TEST_F(ExtensionPackages, HostileRecordsRefuseTheChunkAndKeepThePackagesThereWere) {
    // A good chunk first: a refused one must not replace it.
    ExtnBuilder good(1);
    good.SetPackage(0, good.Package("Kept", {}));
    ASSERT_TRUE(Load(good));
    struct Case {
        const char* what;
        // Each spoiler damages one thing in an otherwise good container, given the offsets of its
        // package, file and function records. The lambdas capture nothing, so they convert to
        // plain function pointers.
        void (*spoil)(ExtnBuilder& extn, uint32_t package, uint32_t file, uint32_t function);
    };
    // The large values also catch bounds checks done in 32 bits. A file count of 0x40000000 times
    // 4 bytes wraps to 0, and a file offset of 0xFFFFFFF0 plus the 20 fixed bytes of a file record
    // wraps to 4; both would look as if they fit. The function offset Here() - 8 lies inside the
    // container but leaves 8 bytes for a record that needs at least 24.
    const Case cases[] = {
        {"a package count past the chunk", [](ExtnBuilder& e, uint32_t, uint32_t, uint32_t) { e.Poke(16, 1000); }},
        {"a package offset past the container",
         [](ExtnBuilder& e, uint32_t, uint32_t, uint32_t) { e.SetPackage(0, e.Here() + 64); }},
        {"a file count past the container", [](ExtnBuilder& e, uint32_t p, uint32_t, uint32_t) { e.Poke(p + 12, 0x40000000); }},
        {"a file offset past the container",
         [](ExtnBuilder& e, uint32_t p, uint32_t, uint32_t) { e.Poke(p + 16, 0xFFFFFFF0u); }},
        {"a function count past the container",
         [](ExtnBuilder& e, uint32_t, uint32_t f, uint32_t) { e.Poke(f + 16, 0xFFFFFFFFu); }},
        {"a function offset inside the last words",
         [](ExtnBuilder& e, uint32_t, uint32_t f, uint32_t) { e.Poke(f + 20, e.Here() - 8); }},
        {"an argument count past the container",
         [](ExtnBuilder& e, uint32_t, uint32_t, uint32_t fn) { e.Poke(fn + 20, 0x10000000); }},
        {"a negative id", [](ExtnBuilder& e, uint32_t, uint32_t, uint32_t fn) { e.Poke(fn + 4, 0x80000000u); }},
        {"a name past the container", [](ExtnBuilder& e, uint32_t, uint32_t, uint32_t fn) { e.Poke(fn, 0x7FFFFFFF); }},
        {"a text that runs off the end",
         [](ExtnBuilder& e, uint32_t p, uint32_t, uint32_t) { e.Poke(p, e.Here() - 1); }},
    };
    for (const Case& c : cases) {
        ExtnBuilder extn(1);
        const uint32_t function = extn.Function("ext_add", 0, "testext_add", {0, 0});
        const uint32_t file = extn.File("testext.dll", 1, {function});
        const uint32_t package = extn.Package("Hostile", {file});
        extn.SetPackage(0, package);
        // This has to come before the spoiler runs, because the text case computes its offset from
        // Here(). It appends 8 bytes, the four letters and a word of zeros.
        extn.Text("zzzz");  // a last word without its terminator follows, for the text case
        c.spoil(extn, package, file, function);
        std::vector<uint8_t> bytes = extn.Container();
        // Container() always ends in a zero byte here, so the last byte is overwritten in the
        // finished bytes. The package name then points at that single letter, with no terminator
        // before the end.
        if (std::string(c.what) == "a text that runs off the end") bytes.back() = 'z';
        // Cleared per case, so the count of exactly one report below belongs to this container and
        // not to an earlier one.
        library_.trace_.text.clear();
        bytes_ = bytes;
        EXPECT_FALSE(LoadChunk(bytes_, "EXTN", Extension_Load)) << c.what;
        EXPECT_EQ(library_.trace_.Starting("Bad game data: EXTN").size(), 1u) << c.what << "\n" << library_.trace_.text;
        // The list must still be the one from the good chunk. A reader that published packages as
        // it went would show "Hostile" or a half-read entry here.
        ASSERT_EQ(Extension_Packages().size(), 1u) << c.what;
        EXPECT_EQ(Extension_Packages()[0]->name, "Kept") << c.what;
    }
}

TEST_F(ExtensionPackages, BindingFindsAndCallsFunctionsByTheirIds) {
    ExtnBuilder extn(3);
    // The maker's function names a symbol that does exist, so id 1 staying unbound further down
    // comes from the package being dropped, not from a failed lookup.
    const uint32_t maker = extn.File("testext.dll", 1, {extn.Function("ext_maker", 1, "testext_add", {0, 0})}, "ext_add");
    extn.SetPackage(0, extn.Package(kExtensionMakerPackage, {maker}));
    const uint32_t lib = extn.File("testext.dll", 1,
                                   {extn.Function("ext_add", 3, "testext_add", {0, 0}),
                                    extn.Function("ext_mix", 2000000000, "testext_mix", {0, 1, 0}),
                                    extn.Function("ext_lost", 7, "no_such_symbol", {0})});
    // The name ext_add appears in three places with ids 3, 10 and 20. Lookup by name must give 3,
    // while a call by id still reaches the later copy under 20.
    const uint32_t other = extn.File("missing.dll", 1, {extn.Function("ext_add", 10, "testext_add", {0, 0})});
    const uint32_t uncallable = extn.File("js.js", 4, {extn.Function("ext_js", 11, "testext_add", {0, 0})});
    const uint32_t plain = extn.File("notes.txt", 2, {extn.Function("ext_plain", 12, "testext_add", {0, 0})});
    extn.SetPackage(1, extn.Package("Tools", {lib, other, uncallable, plain}));
    extn.SetPackage(2, extn.Package("Later", {extn.File("testext.dll", 1, {extn.Function("ext_add", 20, "testext_add", {0, 0})})}));
    ASSERT_TRUE(Load(extn));
    // Binding is a separate step after the load; the lookups and calls below are made only once it
    // has succeeded.
    ASSERT_TRUE(Extension_Prepare());

    EXPECT_EQ(Extension_Packages()[0], nullptr) << "the maker's package is dropped";
    EXPECT_EQ(Extension_Packages_FindFunction("ext_maker"), -1);
    EXPECT_EQ(Extension_Packages_FindFunction("ext_add"), 3) << "the earliest package and file win";
    EXPECT_EQ(Extension_Packages_FindFunction("ext_mix"), 2000000000);
    EXPECT_EQ(Extension_Packages_FindFunction("nothing"), -1);
    EXPECT_EQ(Extension_HighestId(), 2000000000);
    // The back pointer must name the package object held in the list, so it is compared by
    // address.
    EXPECT_EQ(Extension_Packages()[1]->files[0].functions[0].package, Extension_Packages()[1].get());

    struct Case {
        int32_t id;
        std::vector<ScriptValue> args;
        double answer;  // -999: refused
    };
    ScriptValue text = ScriptValue_Undefined();
    // Ids from 0 up to the highest declared one, 2000000000, are accepted even when nothing is
    // bound to them, as 4 shows with its answer of 0. The neighbours outside that range, -1 and
    // 2000000001, are refused.
    const Case cases[] = {
        {3, {ScriptValue_Real(2), ScriptValue_Real(3)}, 5},
        {20, {ScriptValue_Real(1), ScriptValue_Real(1)}, 2},
        {2000000000, {ScriptValue_Real(1), *ScriptValue_InitString(&text, "ab"), ScriptValue_Real(4)}, 124},
        {7, {ScriptValue_Real(1)}, 0},                          // its symbol is missing: unbound
        {10, {ScriptValue_Real(1), ScriptValue_Real(2)}, 0},    // its library is missing: unbound
        {12, {ScriptValue_Real(1), ScriptValue_Real(2)}, 0},    // a file kind that binds nothing
        {11, {ScriptValue_Real(1), ScriptValue_Real(2)}, -999},  // a file whose functions cannot be called
        {1, {ScriptValue_Real(1), ScriptValue_Real(2)}, 0},      // the maker's: never bound
        {4, {}, 0},                                              // no function has it: unbound
        {-1, {}, -999},
        {2000000001, {}, -999},
    };
    for (const Case& c : cases) EXPECT_EQ(CallById(c.id, c.args), c.answer) << "id " << c.id;
    // Freed once after the last call, since the table's string argument was copied from this
    // value.
    ScriptValue_Free(&text);
    EXPECT_NE(library_.output_.text.find("LoadLibraryA failed with error code 126"), std::string::npos);
}

TEST_F(ExtensionPackages, InitialisationAndFinalisationRunTheFunctionsOrStopAtAMissingOne) {
    // Init and final are given by the functions' script names, such as ext_init, not by their
    // library symbols. The second file has no functions and no init or final name, and must pass
    // through both runs without an error.
    const auto build = [](const std::string& init, const std::string& final) {
        ExtnBuilder extn(1);
        const uint32_t file = extn.File("testext.dll", 1,
                                        {extn.Function("ext_init", 0, "testext_init"),
                                         extn.Function("ext_final", 1, "testext_final"),
                                         extn.Function("ext_counter", 2, "testext_counter", {0})},
                                        init, final);
        extn.SetPackage(0, extn.Package("Counted", {file, extn.File("empty.dll", 1, {})}));
        return extn;
    };
    ASSERT_TRUE(Load(build("ext_init", "ext_final")));
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_TRUE(Extension_RunInitFunctions());
    // The second run is deliberate: the library's counter reads 2 for initialisations against 1
    // for finalisations, so the two counts cannot be mixed up.
    EXPECT_TRUE(Extension_RunInitFunctions());
    EXPECT_TRUE(Extension_RunFinalFunctions());
    EXPECT_EQ(CallById(2, {ScriptValue_Real(1)}), 2.0) << "initialisations";
    EXPECT_EQ(CallById(2, {ScriptValue_Real(2)}), 1.0) << "finalisations";
    EXPECT_EQ(LastError(), "");

    struct Case {
        const char* init;
        const char* final;
        bool initRuns, finalRuns;
        const char* error;
    };
    // The expected flags show that the two runs are independent: after a missing init function the
    // final functions still run, and that success must not wipe the recorded error.
    const Case cases[] = {
        {"ext_gone", "ext_final", false, true, "Could not locate initialization function ext_gone"},
        {"ext_init", "ext_gone", true, false, "Could not locate finalization function ext_gone"},
    };
    for (const Case& c : cases) {
        // Each load replaces the packages of the previous one, so the functions have to be bound
        // again before they are run.
        ASSERT_TRUE(Load(build(c.init, c.final)));
        ASSERT_TRUE(Extension_Prepare());
        library_.output_.text.clear();
        EXPECT_EQ(Extension_RunInitFunctions(), c.initRuns) << c.error;
        EXPECT_EQ(Extension_RunFinalFunctions(), c.finalRuns) << c.error;
        EXPECT_EQ(LastError(), c.error);
        EXPECT_TRUE(library_.output_.Has(std::string("ERROR!!! :: ") + c.error)) << library_.output_.text;
        EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit) << "the error is fatal";
        // Leaves no error behind for the next case, whose LastError check has to see its own
        // message.
        ClearErrors();
    }
}

}  // namespace
