// Base64 and digests of texts and files, in their text forms.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "../IO/SaveAreaFixture.h"
#include "Files/Extension/Vexa_Digest.h"

namespace {

// Runs the Base64 and digest handlers on one text argument and compares their text results with
// known values. The Digest helper carries every check: it builds the argument, calls the handler,
// copies the result out and frees both values. The file tests pass a file name the same way and
// use the save and bundle directories of the SaveAreaTest fixture.
std::string Digest(BuiltinFunctionHandler handler, const std::string& text) {
    ScriptValue arg = ScriptValue_Undefined();
    ScriptValue_InitString(&arg, text.c_str());
    ScriptValue result = ScriptValue_Undefined();
    handler(&result, nullptr, nullptr, 1, &arg);
    ScriptValue_Free(&arg);
    // A result of another kind gets a text of its own, so it cannot pass where an empty string is
    // expected.
    const char* t = result.Kind() == VALUE_STRING ? ScriptValue_GetText(&result) : "<not a string>";
    std::string out = t != nullptr ? t : "";
    ScriptValue_Free(&result);
    return out;
}

TEST(DigestBuiltins, KnownDigestsOfTextsInBothEncodings) {
    const struct {
        BuiltinFunctionHandler handler;
        const char* text;
        const char* digest;
    } cases[] = {
        {F_Md5StringUtf8, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {F_Md5StringUtf8, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {F_Sha1StringUtf8, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {F_Sha1StringUtf8, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // "abc" as 61 00 62 00 63 00
        {F_Md5StringUnicode, "abc", "ce1473cf80c6b3fda8e3dfc006adc315"},
        {F_Sha1StringUnicode, "abc", "9f04f41a848514162050e3d68c1a7abb441dc2b5"},
        // one two-byte UTF-8 letter (U+00E9) is the two bytes e9 00
        {F_Md5StringUnicode, "\xC3\xA9", "ed71e8ffd3d8c47c1a2e22c53cd384aa"},
    };
    for (const auto& c : cases) EXPECT_EQ(Digest(c.handler, c.text), c.digest) << c.text;
}

TEST(DigestBuiltins, Base64RoundTripsAndStopsAtTheFirstCharacterOutsideTheAlphabet) {
    EXPECT_EQ(Digest(F_Base64Encode, "Tessarin"), "VGVzc2FyaW4=");
    EXPECT_EQ(Digest(F_Base64Encode, ""), "");
    EXPECT_EQ(Digest(F_Base64Decode, "VGVzc2FyaW4="), "Tessarin");
    EXPECT_EQ(Digest(F_Base64Decode, "VGVzc2FyaW4=!!junk"), "Tessarin");
    // Four characters encode three bytes, so the "VGVz" before the blank still gives its three
    // letters.
    EXPECT_EQ(Digest(F_Base64Decode, "VGVz c2FyaW4="), "Tes") << "a blank is outside the alphabet";
    EXPECT_EQ(Digest(F_Base64Decode, "AGFi"), "") << "decoded text ends at its first 0 byte";
}

using DigestFileTest = SaveAreaTest;

TEST_F(DigestFileTest, TheSaveAreaWinsOverTheBundleAndAMissingFileGivesEmpty) {
    // The files written to the save area below need this directory.
    mkdir(save.c_str(), 0777);
    WriteText(game + "/notes.txt", "abc");
    EXPECT_EQ(Digest(F_Md5File, "notes.txt"), "900150983cd24fb0d6963f7d28e17f72") << "from the bundle";
    // The file in the save area is empty and still hides the bundle's "abc": being there decides,
    // not having content.
    WriteText(save + "/notes.txt", "");
    EXPECT_EQ(Digest(F_Md5File, "notes.txt"), "d41d8cd98f00b204e9800998ecf8427e") << "the save area wins";
    EXPECT_EQ(Digest(F_Sha1File, "notes.txt"), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    std::string big(5000, 'a');  // more than two read chunks
    WriteText(save + "/big.txt", big);
    // Compares with the digest of the same text in memory, so reading a file in pieces must not
    // change the outcome.
    EXPECT_EQ(Digest(F_Sha1File, "big.txt"), Digest(F_Sha1StringUtf8, big));
    // A missing file gives an empty string, whereas an empty file gives the digest of zero bytes,
    // as seen above.
    EXPECT_EQ(Digest(F_Md5File, "nowhere.txt"), "");
    EXPECT_EQ(Digest(F_Sha1File, "nowhere.txt"), "");
}

}  // namespace
