// The high-score table: sorted insertion with ties going below, the file
// format byte for byte (padding, names without text, the length field), the
// changed flag deciding whether shutdown writes, and files that are foreign,
// cut short or hold oversized names.

#include "Files/Run/Run_Score.h"

#include <cstring>
#include <vector>

#include "../IO/SaveAreaFixture.h"

namespace {

// The score table is a module global, so each test frees and initialises it again and starts from
// ten "<nobody>" entries with the changed flag down.
class HighScoreTest : public SaveAreaTest {
protected:
    void SetUp() override {
        SaveAreaTest::SetUp();
        HighScore_Free();
        HighScore_Init();
    }
    void TearDown() override {
        HighScore_Free();
        SaveAreaTest::TearDown();
    }
    // Fills the places from 1 on and names each entry after its place, so after a shift the name
    // tells where an entry came from. SetEntry does not raise the changed flag; only an entered
    // HighScore_Add does.
    static void SetScores(const std::vector<int32_t>& scores) {
        for (size_t i = 0; i < scores.size(); ++i)
            HighScore_SetEntry(static_cast<int32_t>(i) + 1, ("p" + std::to_string(i + 1)).c_str(), scores[i]);
    }
    static std::vector<int32_t> Scores() {
        std::vector<int32_t> s;
        for (int32_t p = 1; p <= kHighScorePlaces; ++p) s.push_back(HighScore_GetValue(p));
        return s;
    }
    static std::string Name(int32_t place) {
        const char* n = HighScore_GetName(place);
        // Turns a null name into visible text, which keeps it apart from an empty name.
        return n != nullptr ? n : "<none>";
    }
    std::vector<uint8_t> FileBytes() {
        const std::string text = ReadText(save + "/hiscore.dat");
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    void WriteBytes(const std::vector<uint8_t>& bytes) {
        // The save folder may not exist yet. If it does, mkdir fails and the result is ignored.
        mkdir(save.c_str(), 0777);
        WriteText(save + "/hiscore.dat", std::string(bytes.begin(), bytes.end()));
    }
    static void Put(std::vector<uint8_t>& out, uint32_t v) {
        // Lowest byte first: 257 is stored as 01 01 00 00.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

TEST_F(HighScoreTest, NewScoresGoBelowEqualOnesAndTheTenthFallsOff) {
    EXPECT_EQ(Name(1), "<nobody>");
    SetScores({100, 90, 90, 80, 0, 0, 0, 0, 0, 0});
    HighScore_SetEntry(10, "last", 0);
    HighScore_Add("new", 90);
    // The new 90 passes 80 but not the two equal scores, so it lands at place 4. "p4" moves to 5,
    // "p9" to 10, and "last" drops out.
    EXPECT_EQ(Scores(), (std::vector<int32_t>{100, 90, 90, 90, 80, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Name(4), "new");
    EXPECT_EQ(Name(5), "p4");
    EXPECT_EQ(Name(10), "p9") << "position 10's entry dropped out";
    EXPECT_TRUE(HighScore_Changed());

    struct Case {
        const char* what;
        int32_t score;
        int32_t place;  // 0: not entered
    };
    const Case cases[] = {{"0 into all zeros", 0, 0}, {"-5 into all zeros", -5, 0}, {"1 into all zeros", 1, 1}};
    for (const Case& c : cases) {
        // Free and Clear also lower the changed flag, which the earlier addition had raised; each
        // case then tests only its own Add.
        HighScore_Free();
        HighScore_Clear();
        HighScore_Add("x", c.score);
        // A score of 0 ties with all ten entries and would go below the last one, so it is not
        // entered and the flag stays down.
        EXPECT_EQ(HighScore_Changed(), c.place != 0) << c.what;
        if (c.place != 0) EXPECT_EQ(Name(c.place), "x") << c.what;
        else EXPECT_EQ(Name(1), "<nobody>") << c.what;
    }
    // The table still holds "x" with 1 from the last case, so 5 takes place 1.
    HighScore_Add(nullptr, 5);
    EXPECT_EQ(HighScore_GetName(1), nullptr) << "a null name stays none";
    EXPECT_EQ(HighScore_GetValue(0), 0);
    EXPECT_EQ(HighScore_GetValue(11), 0);
    EXPECT_EQ(HighScore_GetName(-3), nullptr);
    HighScore_SetEntry(11, "outside", 1);  // ignored, nothing written outside the table
    HighScore_SetNobodyText("nobody here");
    // The new text reaches the entries when the table is filled again, here by Clear.
    HighScore_Clear();
    EXPECT_EQ(Name(7), "nobody here");
}

TEST_F(HighScoreTest, TheFileHoldsPaddedRecordsAndItsOwnLength) {
    HighScore_Save();
    EXPECT_FALSE(Exists(save + "/hiscore.dat")) << "a table without additions is not written";

    SetScores({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    HighScore_SetEntry(1, "abcde", 50);
    HighScore_SetEntry(2, "wxyz", 40);
    HighScore_SetEntry(3, "", 30);
    // 35 goes between 40 and 30. The empty name moves to place 4, "p4" to "p9" move down one place
    // each, and "p10" is lost.
    HighScore_Add(nullptr, 35);  // position 3: no name, written with the score 0
    HighScore_Save();
    std::vector<uint8_t> expected = {'H', 'I', 'S', 'C'};
    // Holds the place of the length field, which is filled in once the size is known.
    Put(expected, 0);
    auto entry = [&](const std::string& name, uint32_t score) {
        Put(expected, static_cast<uint32_t>(name.size()));
        expected.insert(expected.end(), name.begin(), name.end());
        // Pads the name to a multiple of four: "abcde" gets three bytes. The outer remainder makes
        // it zero instead of four for "wxyz".
        expected.insert(expected.end(), (4 - name.size() % 4) % 4, 0xF0);
        Put(expected, score);
    };
    entry("abcde", 50);
    entry("wxyz", 40);
    // The entry without a name: its 35 is not in the file.
    entry("", 0);
    entry("", 30);
    for (int i = 4; i < 10; ++i) entry("p" + std::to_string(i), 0);
    // The length counts the whole file, header included: 8 + 16 + 12 + 8 + 8 + 6 * 12 = 124.
    const uint32_t total = static_cast<uint32_t>(expected.size());
    memcpy(&expected[4], &total, 4);
    EXPECT_EQ(FileBytes(), expected);
    EXPECT_FALSE(HighScore_Changed());

    HighScore_Free();
    HighScore_Load();
    EXPECT_EQ(Name(1), "abcde");
    EXPECT_EQ(Name(2), "wxyz");
    EXPECT_EQ(Name(3), "<none>");
    EXPECT_EQ(HighScore_GetValue(3), 0);
    EXPECT_EQ(Name(4), "<none>") << "an empty name reads back as none";
    EXPECT_EQ(HighScore_GetValue(4), 30);
    // Writes without looking at the changed flag, which is down after the save.
    HighScore_WriteFile(kHighScoreFileName);
    std::vector<uint8_t> again = FileBytes();
    // Place 4 begins at 8 + 16 + 12 + 8 = 44 with its name length, so its score is at 48 to 51.
    // The name was empty at the first save but none after loading, and so the 30 turns into 0.
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + 48, again.begin() + 52), (std::vector<uint8_t>{0, 0, 0, 0}))
        << "position 4, written again without a name, stores its score as 0";
}

TEST_F(HighScoreTest, ForeignShortAndOversizedFilesLeaveWhatTheyCannotFill) {
    SetScores({9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
    HighScore_Save();  // unchanged: nothing written
    HighScore_WriteFile(kHighScoreFileName);
    const std::vector<uint8_t> good = FileBytes();
    const std::vector<int32_t> before = Scores();

    // Foreign magic, a length beyond the file: not taken at all.
    std::vector<uint8_t> foreign = good;
    foreign[0] = 'X';
    std::vector<uint8_t> longer = good;
    const uint32_t tooLong = static_cast<uint32_t>(good.size()) + 1;
    memcpy(&longer[4], &tooLong, 4);
    for (const auto& bytes : {foreign, longer}) {
        HighScore_Free();
        SetScores(before);
        // The files carry the same scores as the table, so only this name can show whether a file
        // was taken.
        HighScore_SetEntry(1, "kept", 9);
        WriteBytes(bytes);
        HighScore_Load();
        EXPECT_EQ(Name(1), "kept");
        EXPECT_EQ(Scores(), before);
    }

    // A name longer than 256 bytes at position 2: reading stops there.
    std::vector<uint8_t> big = {'H', 'I', 'S', 'C'};
    Put(big, 0);
    Put(big, 1);
    big.push_back('a');
    big.insert(big.end(), 3, 0xF0);
    Put(big, 77);
    Put(big, 257);
    // 257 rounded up to a multiple of four is 260, so the name and its padding are all there and
    // the length alone stops the reading.
    big.insert(big.end(), 260, 'b');
    const uint32_t bigLength = static_cast<uint32_t>(big.size());
    memcpy(&big[4], &bigLength, 4);
    SetScores(before);
    WriteBytes(big);
    HighScore_Load();
    EXPECT_EQ(Name(1), "a");
    EXPECT_EQ(HighScore_GetValue(1), 77);
    // The old name is already gone when the reading stops, while the score has not been touched.
    EXPECT_EQ(Name(2), "<none>");
    EXPECT_EQ(HighScore_GetValue(2), 8) << "the position keeps its score";
    EXPECT_EQ(Name(3), "p3") << "later positions keep their entries";

    // Every cut of a good file whose length field says the cut length: the
    // records that fit are read, the rest keep their entries; nothing reads past.
    for (size_t length = 8; length < good.size(); ++length) {
        // Starting at 8 keeps the header whole, so the length field can always be patched.
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        const uint32_t n = static_cast<uint32_t>(length);
        memcpy(&cut[4], &n, 4);
        HighScore_Free();
        SetScores({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        WriteBytes(cut);
        HighScore_Load();
        const size_t whole = (length - 8) / 12;  // names "p1" .. "p9" and "p10" take 12 bytes
        if (whole >= 1 && whole < 9) {
            // For length 35, (35 - 8) / 12 gives 2 whole records: place 2 reads 8 and place 4
            // still has 1. Place 3 may be partly read and is not checked; the limit of 9 keeps
            // whole + 2 within the table.
            EXPECT_EQ(HighScore_GetValue(static_cast<int32_t>(whole)), before[whole - 1]) << length;
            EXPECT_EQ(HighScore_GetValue(static_cast<int32_t>(whole) + 2), 1) << length;
        }
        // Loading does not count as a change, even when it stops early.
        EXPECT_FALSE(HighScore_Changed());
    }
}

}  // namespace
