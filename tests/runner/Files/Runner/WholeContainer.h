#pragma once
// A container holding every chunk the loader knows, in the game's file order,
// with small but well-formed bodies: the header, options with two constants,
// record tables whose offsets name records inside the container, three
// texture page entries and two pages, strings, and the empty chunks.

#include "ContainerBuilder.h"
#include "LoaderFixture.h"

// A well-formed container of every chunk kind (see the top of this file).
inline std::vector<uint8_t> WholeContainer() {
    ContainerBuilder b;
    AddHeader(b, HeaderFields{});
    OptionFields options;
    options.constants = {{"c_major", "c_major_value"}, {"c_minor", "c_minor_value"}};
    AddOptions(b, options);
    AddTable(b, "EXTN", {});
    AddTable(b, "SOND", {"rec_sound"});
    AddTable(b, "AGRP", {"rec_group"});
    AddTable(b, "SPRT", {"rec_sprite", ""});
    AddTable(b, "BGND", {});
    AddTable(b, "PATH", {});
    AddTable(b, "SCPT", {"rec_script"});
    AddTable(b, "SHDR", {});
    AddTable(b, "FONT", {});
    AddTable(b, "TMLN", {});
    AddTable(b, "OBJT", {"rec_object"});
    AddTable(b, "ROOM", {"rec_room"});
    b.Empty("DAFL");
    // Texture page entries lie after the table, back to back.
    b.Begin("TPAG").U32(3).Ref("tpe0").Ref("tpe1").Ref("tpe2");
    const int16_t pages[3] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        b.Label("tpe" + std::to_string(i));
        for (int16_t field : {int16_t(i * 8), int16_t(0), int16_t(8), int16_t(8), int16_t(0), int16_t(0), int16_t(8),
                              int16_t(8), int16_t(8), int16_t(8), pages[i]})
            b.I16(field);
    }
    b.End();
    b.Empty("CODE");
    b.Empty("VARI");
    b.Empty("FUNC");
    auto strings = HeaderStrings();
    strings.push_back({"c_major", "VersionMajor"});
    strings.push_back({"c_major_value", "3"});
    strings.push_back({"c_minor", "VersionMinor"});
    strings.push_back({"c_minor_value", "14"});
    AddStrings(b, strings);
    // Records the other tables point at, inside a chunk of their own kind.
    b.Begin("TXTR").U32(2).Ref("page0").Ref("page1");
    b.Label("page0").U32(1).Ref("png0");
    b.Label("page1").U32(0).Ref("png1");
    b.Align(4).Label("png0").Raw("\x89PNG-page-zero").Label("png1").Raw("\x89PNG-page-one");
    b.Label("rec_sound").Label("rec_group").Label("rec_sprite").Label("rec_script").Label("rec_object");
    b.Label("rec_room").Zeros(16);
    b.End();
    AddTable(b, "AUDO", {});
    return b.Finish();
}

// The tags WholeContainer() lays out, in order.
inline std::vector<std::string> WholeContainerTags() {
    return {"GEN8", "OPTN", "EXTN", "SOND", "AGRP", "SPRT", "BGND", "PATH", "SCPT", "SHDR", "FONT", "TMLN",
            "OBJT", "ROOM", "DAFL", "TPAG", "CODE", "VARI", "FUNC", "STRG", "TXTR", "AUDO"};
}

// "Process Chunk" lines for the chunks of a block, as the full pass writes them.
inline std::vector<std::string> ProcessChunkLines(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    size_t at = 8;
    while (at + 8 <= bytes.size()) {
        uint32_t length = 0;
        memcpy(&length, &bytes[at + 4], 4);
        lines.push_back("Process Chunk: " + std::string(reinterpret_cast<const char*>(&bytes[at]), 4) + "   " +
                        std::to_string(length));
        at += 8 + length;
    }
    return lines;
}
