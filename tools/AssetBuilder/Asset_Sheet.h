#pragma once
// The contact sheet: every sprite of the game on one picture, in index order,
// each with its index, name, size, frame count and origin (a cross on every
// frame), over a checkerboard that shows transparency; a frame the game never
// shows is veiled and struck through. Art is reviewed here.

#include <string>
#include <vector>

#include "ContainerWriter/Writer_Image.h"

struct SheetSprite {
    std::string name;
    int32_t originX = 0, originY = 0;
    std::vector<WriterImage> frames;
    std::vector<int32_t> unusedFrames;
};

WriterImage Sheet_Make(const std::vector<SheetSprite>& sprites);
