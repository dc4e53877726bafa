// Every text the player sees, in globals whose names begin with Text: the
// language's text script sets them all (English is the only language).

#include <iterator>

#include "Shell.h"

using namespace Shell;

namespace {

// The length of the opponents array and the bound of both zone loops in MainCreateTextEnglish. The
// rows of TextEnmArr start kRow elements apart, so this must not exceed kRow, or the names of one
// set would overwrite those of the next.
constexpr int32_t kOpponentZones = 10;
// Opponent names longer than this are reported (with Debug on).
constexpr double kLongestName = 14;

// A token set's name and its ten opponents, one per zone of ten levels.
struct CharacterSet {
    // Goes to TextCharacterArr at the set's own index.
    const char* name;
    // More than ten names do not compile, but fewer do: the rest become null pointers, which
    // MainCreateTextEnglish would then pass on as text. A changed zone count therefore needs every
    // row of the table changed with it.
    const char* opponents[kOpponentZones];
};
// A row's position is its token set number, and nothing else ties the two together: Cats is 0,
// Dogs 1, Prince 2. Moving a row or inserting one in the middle renames the sets after it.
constexpr CharacterSet kCharacterSets[kTokenSets] = {
    {"Cats", {"Kitty", "Fluffy", "Boots", "Chloe", "Gizmo", "Angel", "Bella", "Smokey", "Oliver", "Lucky"}},
    {"Dogs", {"Rex", "Buddy", "Max", "Daisy", "Rocky", "Bailey", "Duke", "Rusty", "Sadie", "Champ"}},
    {"Prince", {"Prince Ivo", "Prince Aldo", "Prince Cyril", "Prince Emil", "Prince Leo", "Prince Otto",
                "Prince Rolf", "Prince Tomas", "Prince Umar", "Prince Zeno"}},
    {"Princess", {"Princess Ada", "Princess Bea", "Princess Cleo", "Princess Dora", "Princess Eva", "Princess Fay",
                  "Princess Gia", "Princess Ivy", "Princess Lia", "Princess Mia"}},
    {"Vegetables", {"Carrot", "Pea Pod", "Broccoli", "Turnip", "Cabbage", "Radish", "Leek", "Onion", "Pumpkin",
                    "Garlic King"}},
    {"Fruits", {"Cherry", "Plum", "Apricot", "Lemon", "Mango", "Peach", "Kiwi", "Melon", "Pear", "Pineapple"}},
    {"Jungle Animals", {"Cliff", "", "", "Stripes", "", "", "", "", "", "The Claw"}},
    {"Polar Animals", {"Snowball", "Frosty", "Walrus Wally", "Pingu", "Icicle", "Blizzard", "Tundra", "Aurora",
                       "Big Bear", "Glacier"}},
    {"Romans", {"Marcus", "Lucius", "Gaius", "Titus", "Quintus", "Cassius", "Brutus", "Maximus", "Octavian",
                "Caesar"}},
    {"Egyptians", {"Ahmose", "Khufu", "Nefertiti", "Hatshepsut", "Seti", "Thutmose", "Akhenaten", "Cleopatra",
                   "Ramesses", "Tutankhamun"}},
    {"Spartans", {"Dienekes", "Brasidas", "Lysander", "Agis", "Pausanias", "Archidamus", "Gorgo", "Cleomenes",
                  "Agesilaus", "Leonidas"}},
    {"Persians", {"Bardiya", "Artabanus", "Mardonius", "Hydarnes", "Darius", "Artaxerxes", "Cambyses", "Xerxes",
                  "Roxana", "Cyrus"}},
    {"Babylonians", {"Sumuabum", "Ishme", "Nabonidus", "Belshazzar", "Kassite Lord", "Marduk", "Ishtar",
                     "Semiramis", "Nebuchadnezzar", "Hammurabi"}},
    {"Macedonians", {"Attalus", "Antipater", "Parmenion", "Cleitus", "Craterus", "Perdiccas", "Ptolemy",
                     "Hephaestion", "Philip", "Alexander"}},
    {"Pirates", {"Peg Leg", "Calico Jack", "Mary Read", "Anne Bonny", "Long John", "Black Bart", "Hook",
                 "Red Beard", "Kidd", "Blackbeard"}},
    {"Vikings", {"Ulf", "Bjorn", "Leif", "Freydis", "Harald", "Sigurd", "Ivar", "Lagertha", "Ragnar", "Erik the Red"}},
};

// Each line fits the help box in both layouts (about 36 characters of the small font).
constexpr const char* kCredits[] = {"  Design and code: Tessarin team", "  Music: tunes of old, rearranged"};
// Each string becomes one line of the help page. Mind the commas: two literals without one between
// them are joined by the compiler into a single line that is too long for the box.
constexpr const char* kObjective[] = {
    "  Each player has a 5 x 5 board",   "  and a deck of pieces. Make rows",
    "  of equal pieces on your board",   "  and block your opponent's rows.",
    "  Only rows on your board score:", "  your opponent's rows never do.",
};
// The points repeat what MaskGrade in Main_Create.cpp gives for runs of three, four and five. They
// are typed in by hand, here and in the hints TextTrain0 to TextTrain2, so a change of the grades
// has to be made in all these places.
constexpr const char* kScoring[] = {"  3 in a row: You get 100 points.", "  4 in a row: You get 250 points.",
                                    "  5 in a row: You get 500 points."};
// Goes with kScoring by index: the third argument of DrawSetColorExt for the line at the same
// place. The loop that reads it is bounded by the size of kScoring, so this array needs at least
// as many entries.
constexpr double kScoringPercent[] = {-20, 0, 20};
// The text is not wrapped when it is added, so one sentence spans several strings. A changed
// wording has to be broken again by hand to the width given above kCredits.
constexpr const char* kWinning[] = {
    "  When every move has been made,", "  the higher score wins.",
    "  A win takes you one level up.",  "  A loss keeps you at your level,",
    "  but three losses in a row",      "  take you one level down.",
    "  Tessarin has 500 levels:",       "  the higher the level, the more",
    "  cunning your opponent.",
};
// Three paragraphs of four, eight and three lines.
constexpr const char* kRules1[] = {
    "  Make 3, 4 or 5 in a row on your",
    "  board: across, down or diagonal.",
    "  Block your opponent's rows",
    "  before they grow long.",
};
// The paragraphs are separate arrays so that an entry of blanks can be added between them: Lines
// itself puts nothing before or after what it adds.
constexpr const char* kRules2[] = {
    "  Blocks go on your opponent's",
    "  board, filling a cell that your",
    "  opponent can no longer use.",
    "  Early blocks hurt the most,",
    "  late ones can break a long row.",
    "  Your opponent blocks you too:",
    "  keep more than one row open so",
    "  that one block cannot stop you.",
};
constexpr const char* kRules3[] = {
    "  The Fire piece burns one of your",
    "  opponent's matches, or a block",
    "  on your own board.",
};


// Appends entries to TextHelpArr.
class HelpPages {
public:
    // Stores at the next free index, then moves on, so the order of the calls is the order on the
    // page. The array is not cleared first: a second run writes over the same indexes from 0, and
    // a shorter page would leave the old tail behind.
    void Add(const ScriptValue& v) { SetElement(Global(G::TextHelpArr), m_Next++, v); }
    // Takes whole numbers too, as in Add(1). A literal 0 would not compile, since it fits this
    // overload and the one for text equally well.
    void Add(double v) { Add(Local(v)); }
    void Add(const char* t) { Add(Local(t)); }
    // The array's length is deduced from the argument, so a line added to one of the text arrays
    // needs no count changed.
    template <size_t N>
    void Lines(const char* const (&lines)[N]) {
        for (const char* line : lines) Add(line);
    }

private:
    // Index of the next entry to write, which is also the number of entries added so far.
    int32_t m_Next = 0;
};

}  // namespace

// MainCreateText(): the texts of the language in CfgGameLanguage.
ScriptValue* pfl_Script_MainCreateText(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                       ScriptValue**) {
    // MainCreate calls this after the settings have been dealt with and before MainCfgApply. A
    // further language needs its own text script and its own test here, ahead of the log line,
    // because reaching that line means falling back to English.
    CODE_FRAME("pfl_Script_MainCreateText");
    if (Eq(Global(G::CfgGameLanguage), "EN")) {
        CallScript(pfl_Script_MainCreateTextEnglish, self, other);
        return result;
    }
    CallScript(pfl_Script_ELog, self, other, "Language Script not assigned");
    // Unset texts would fail every screen that draws them: English stands in.
    CallScript(pfl_Script_MainCreateTextEnglish, self, other);
    return result;
}

// MainCreateTextEnglish(): every text, in English.
ScriptValue* pfl_Script_MainCreateTextEnglish(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                              ScriptValue**) {
    // The order matters where one text is built from another: TextGameLabel goes into the caption,
    // the caption into the version label, and that label into the help page, as do both footnotes.
    // The joined texts are made once, so a later change of a part does not reach them until this
    // script runs again.
    CODE_FRAME("pfl_Script_MainCreateTextEnglish");
    // --- single texts ---
    Global(G::TextGameLabel) = "Tessarin";
    Global(G::TextGameCaption) = Global(G::TextGameLabel);
    // With the caption "Tessarin" and a revision that prints as 1, this gives "Tessarin  Version
    // 1".
    Global(G::TextGameVersionLabel) = Join(Global(G::TextGameCaption), "  Version  ", Str(self, other, Global(G::CfgGameRev)));
    Global(G::TextLevelLabel) = " Level ";
    Global(G::TextScoreLabel) = " Score ";
    Global(G::TextClickToContinue) = "Click to Continue";
    Global(G::TextHelpFootnote1) = "(c) Tessarin.";
    Global(G::TextHelpFootnote2) = "All rights reserved.";
    Global(G::TextMenuGameSelection) = Join(Global(G::TextGameLabel), " Main Menu");
    Global(G::TextMenuGamePlayerWelcome1) = "Welcome back ";
    Global(G::TextEnterPlayerNameKb) = "Name: ";
    Global(G::TextMenuHighScores) = " High Scores ";
    Global(G::TextMenuHighScoresLev) = "    Level    ";
    Global(G::TextMenuHighScoresScr) = "    Score    ";
    Global(G::TextMenuHelp) = "    Help    ";
    Global(G::TextMenuUsersEnterYourName) = "Enter Your Name";
    Global(G::TextMenuSelectLevel) = " Select a Level ";
    Global(G::TextMenuUserOptions) = "User Options";
    Global(G::TextLabelBoardColor) = "Board Color Selection";
    Global(G::TextLabelTokenSetAdv) = "Advanced Mode";
    Global(G::TextLabelTokenSetEasy) = "Easy Mode";
    Global(G::TextLabelMusic) = "Music";
    Global(G::TextLabelSound) = "Sound";
    Global(G::TextLabelSpeed) = "Speed";
    Global(G::TextLabelQuality) = "High Quality";
    Global(G::TextMenuGamePause) = "  PAUSE  ";
    Global(G::TextMenuGameGotoMain) = " Go To Main Menu ";
    Global(G::TextMenuGameRestart) = " Restart Level ";
    Global(G::TextMenuGameReturn) = " Continue Game ";
    Global(G::TextScreenToggle) = " Full Screen ";
    Global(G::TextMenuConfirm) = "Exit The Game?";
    Global(G::TextDefeated) = "Defeated! ";
    Global(G::TextVictorious) = "Victorious! ";
    Global(G::TextLevelStay) = "Staying At Level  ";
    Global(G::TextLevelAdvance) = "Advancing To Level  ";
    Global(G::TextLevelRetreat) = "Moving Back To Level  ";
    Global(G::TextLevelTie) = "The Game Is a Tie At Level ";
    Global(G::TextTotalHighScore) = "#Total Score  ";
    Global(G::TextNewTotalHighScore) = "#NEW Total Score  ";
    Global(G::TextPlayerHuman) = "Human";
    Global(G::TextPlayerComputer) = "Computer";

    // --- character sets and opponents ---
    for (int32_t set = 0; set < kTokenSets; ++set) {
        // Placeholders first, then the real names. The second pass has the same bounds, so it
        // replaces every "?"; one would stay visible only if that pass were changed to skip an
        // element.
        SetElement(Global(G::TextCharacterArr), set, "?");
        for (int32_t zone = 0; zone < kOpponentZones; ++zone) SetElement(Global(G::TextEnmArr), set * kRow + zone, "?");
    }
    for (int32_t set = 0; set < kTokenSets; ++set) {
        SetElement(Global(G::TextCharacterArr), set, kCharacterSets[set].name);
        for (int32_t zone = 0; zone < kOpponentZones; ++zone) {
            const Local opponent(kCharacterSets[set].opponents[zone]);
            // The two-dimensional index is flattened as set * kRow + zone: set 2, zone 3 is
            // element 2 * kRow + 3 and holds "Prince Emil".
            SetElement(Global(G::TextEnmArr), set * kRow + zone, opponent);
            // The length is measured only with Debug on, and the name is stored in full either
            // way. "Nebuchadnezzar" has exactly 14 characters and passes; a fifteenth would be
            // logged.
            if (Cond(Global(G::Debug)) && Gt(Call(B::string_length, self, other, opponent), kLongestName))
                CallScript(pfl_Script_ELog, self, other, Join("Long Text: ", opponent));
        }
    }

    // --- hints ---
    Global(G::TextTrain0) = "Match 3 in a row to get 100 points for each match.";
    Global(G::TextTrain1) = "Match 3 or 4 In a row. You get 250 points for each 4 in a row.";
    Global(G::TextTrain2) = "Match 3, 4 or 5 In a row. You get 500 points for each 5 in a row.";
    Global(G::TextTrain3) = "Place the Blocks on your opponent's board.";
    Global(G::TextTrain4) = "Use the Fire to burn the matches or Blocks of your opponent.";
    Global(G::TextTrain5) = "Use Blocks to block your opponent's board early.";
    // One count for each of the six hints, all starting at 4. A new hint needs its text above and
    // its count slot in this list.
    for (int32_t slot : {G::TextTrain0Count, G::TextTrain1Count, G::TextTrain2Count, G::TextTrain3Count,
                         G::TextTrain4Count, G::TextTrain5Count})
        Global(slot) = 4;

    // --- tooltips ---
    Global(G::TextTooltipPlay) = " Next Level ";
    Global(G::TextTooltipPause) = " Pause The Game  ";
    Global(G::TextTooltipReturn) = " Return To Main Menu ";
    Global(G::TextTooltipQuitGame) = "  Quit Game  ";
    Global(G::TextTooltipGameOptions) = "  Game Options  ";
    Global(G::TextTooltipHelp) = "   Help   ";
    Global(G::TextTooltipHighScores) = "  High Scores  ";
    Global(G::TextTooltipSelectALevel) = "  Select A Level  ";
    Global(G::TextTooltipStart) = " Start ";
    Global(G::TextTooltipNameChange) = " Change Name ";
    Global(G::TextTooltipNameSelect) = " Select Name ";
    Global(G::TextTooltipConfirmYes) = "  Yes  ";
    Global(G::TextTooltipConfirmNo) = "  No  ";
    Global(G::TextTooltKbYes) = "Switch to keyboard typing";
    Global(G::TextTooltKbNo) = "Switch to touch-screen typing";

    // --- help pages: a number sets the colour of the lines after it ---
    HelpPages help;
    // The entries are numbered from 0 in the order of these calls, with colours and texts sharing
    // one array. An entry added in the middle therefore shifts all that follow.
    help.Add(1);
    help.Add(" ");
    help.Add(Call(B::make_colour_rgb, self, other, 255, 128, 128));
    help.Add(Join("    ", Global(G::TextGameVersionLabel)));
    // Holds for the one blank line below it, since the next colour follows at once.
    help.Add(kBlack);
    help.Add(" ");
    help.Add(kYellow);
    help.Add("Credits");
    // No colour is added between a heading and its lines, so by the rule above they share the
    // heading's yellow. The scoring lines are the exception, each with a colour of its own.
    help.Lines(kCredits);
    help.Add("  ");
    help.Add(kYellow);
    help.Add("Object of the game");
    help.Lines(kObjective);
    help.Add(" ");
    help.Add(kYellow);
    help.Add("Scoring");
    for (size_t i = 0; i < std::size(kScoring); ++i) {
        // Two entries a turn, the colour before its line: silver goes in with -20 for three in a
        // row, 0 for four and 20 for five. What the script returns is stored in the page as the
        // colour.
        help.Add(CallScript(pfl_Script_DrawSetColorExt, self, other, kSilver, kScoringPercent[i]));
        help.Add(kScoring[i]);
    }
    help.Add(" ");
    help.Add(kYellow);
    help.Add("Winning or Loosing");
    help.Lines(kWinning);
    help.Add("  ");
    help.Add(kYellow);
    help.Add("Game Rules");
    help.Lines(kRules1);
    help.Add("  ");
    help.Lines(kRules2);
    help.Add("  ");
    help.Lines(kRules3);
    help.Add("  ");
    help.Add(kYellow);
    // Gives " (c) Tessarin. All rights reserved." This is entry 62, so the whole page takes up 63
    // elements.
    help.Add(Join(" ", Global(G::TextHelpFootnote1), " ", Global(G::TextHelpFootnote2)));
    return result;
}
