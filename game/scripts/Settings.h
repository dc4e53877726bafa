#pragma once
// The small checks the settings scripts call around "tessarin.ini":
//
// - values: every number read from the file is checked against its key's
//   range as it is read; one that is not a plain decimal number, or lies
//   outside the range, gives the key's default and one warning line (and,
//   where the caller asks, the default is written back under the key);
// - sections: a current section that is not one of Player0..Player19 is the
//   guest's; the first free section;
// - keeping a damaged file aside under a numbered backup name, never over an
//   earlier backup, and writing the fresh file in its place in one step;
// - writing what the setters marked changed.
//
// Each helper works on the ini file the caller has open, unless it says so.

#include "Shell.h"

namespace Shell {

// The range of a number stored under a key: low to high, whole numbers only
// when `whole`. Stored texts are decimal numbers as the scripts write them.
struct CfgRange {
    double low, high;
    bool whole;
};
constexpr CfgRange kCfgSwitch{0, 1, true};       // full screen, quality, player type, game mode
constexpr CfgRange kCfgKeyboard{-1, 1, true};
constexpr CfgRange kCfgVolume{0, 100, true};     // sound, music, speed
constexpr CfgRange kCfgBoardSet{0, 5, true};
constexpr CfgRange kCfgTokenSet{0, 15, true};
constexpr CfgRange kCfgLevel{0, kLevelCount - 1, true};
constexpr CfgRange kCfgAnyLevel{0, 1e9, true};  // a level the high scores leave out from 500 on
// A level's best score: -1 (none) or at most 20 lines each graded 500, plus
// the margin grade's fraction.
constexpr double kCfgBestScore = 20 * 500 + 0.3;
constexpr CfgRange kCfgScore{-1, kCfgBestScore, false};
constexpr CfgRange kCfgTotal{0, kLevelCount * 20 * 500, true};
constexpr CfgRange kCfgRevision{0, 1e9, false};

// The number under section/key. A missing key gives `missing` (the reads keep
// what is in memory then); a bad one gives `fallback`, one warning line, and
// with `repair` the fallback stored under the key. Below 0 only whole numbers
// pass (a score's "none" is -1, never -0.5).
Local CfgReadNumber(CInstance* self, CInstance* other, const ScriptValue& section, const char* key,
                    const ScriptValue& missing, const CfgRange& range, double fallback, bool repair);
// The same for the per-side keys ("CfgTokenSprIndex" + side): side's default is side itself.
Local CfgReadSideNumber(CInstance* self, CInstance* other, const ScriptValue& section, const char* key, int32_t side,
                        const ScriptValue& missing, const CfgRange& range, bool repair);
// One warning line about a value read from the settings file; a line said
// before in this run is not said again (the start-up reads the header twice).
void CfgForgetWarnings();  // a new start: every bad value is said again
void CfgWarnValue(CInstance* self, CInstance* other, const ScriptValue& section, const ScriptValue& key,
                  const ScriptValue& text, const ScriptValue& used);

// True for "Player0" to "Player19" exactly.
bool CfgIsPlayerSection(CInstance* self, CInstance* other, const ScriptValue& section);
// The first of Player0..Player19 the file does not hold, or "".
Local CfgFreeSection(CInstance* self, CInstance* other);
// The guest's section: the one whose player is the guest, else the first
// free one, else Player0 (no stored player is taken over for the guest).
Local CfgGuestSection(CInstance* self, CInstance* other);

// True when the settings file is far larger than any the game writes (twenty
// players take a few kilobytes): over 1 MB. It is no settings file of the
// game's, and is not read: two bytes of it tell, whatever its size. Opens no
// ini file.
bool CfgTooLarge(CInstance* self, CInstance* other);
// Keeps the settings file aside under the first backup name that is free
// ("tessarin.ini.bak", then "tessarin.ini.bak2" ...); a backup is never
// replaced. The file is copied there, so that the settings file, which may be
// a link to a file the player keeps elsewhere, stays where it is (CfgWriteFresh
// then replaces it); with `unread` it is moved there whole instead, unread
// (through a link, the file the link names moves, and the link stays).
// The name it took, or "" when nothing could be kept (the file is then where
// it was, unchanged). Opens no ini file.
Local CfgKeepAside(CInstance* self, CInstance* other, bool unread);

// MainCfgWriteHdr's quality rule: in a browser without WebGL the quality is low.
void CfgHeaderQuality(CInstance* self);
// The header's keys from the globals, into the ini the caller has open.
void CfgPutHeader(CInstance* self, CInstance* other);
// The current player's section (CfgUserSect) from the globals, into the ini
// the caller has open.
void CfgPutPlayer(CInstance* self, CInstance* other);
// A fresh settings file in place of a damaged one: the header and the guest's
// section as MainCfgWriteHdr and MainCfgWrite write them, made in memory and
// written in one step (through a link, which stays), so that the file is the
// damaged one or the whole fresh one at every moment. Opens and closes a
// nameless ini.
void CfgWriteFresh(CInstance* self, CInstance* other);

// While the settings file is the game's own: the header when a setter marked
// it changed, then the current player's section when marked; clears the marks.
void CfgWriteChanged(CInstance* self, CInstance* other);

}  // namespace Shell
