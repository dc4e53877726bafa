/*
 * Tests a claimed image size against the load budget for its amount of data, and allocates pixel
 * memory. One silent test decides and the logging variants go through it, so they cannot disagree.
 */
#include "Files/Graphics_API/Graphics_ImageLimits.h"

#include "Files/Runner/GameData_Budget.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

void Refuse(const char* decoder, uint64_t width, uint64_t height, uint64_t dataSize) {
    TraceConsole->Output("%s :: image of %llux%llu refused for %llu bytes of data\n", decoder,
                         static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                         static_cast<unsigned long long>(dataSize));
}

}  // namespace

bool Image_SizeAccepted(const char* decoder, uint64_t width, uint64_t height, uint64_t dataSize) {
    // A least size of 0 always passes, leaving the sides and the budget to decide.
    return Image_DataHolds(decoder, width, height, dataSize, 0);
}

bool Image_DataFits(uint64_t width, uint64_t height, uint64_t dataSize, uint64_t leastDataSize) {
    const bool sides = width >= 1 && width <= kImageMaxSide && height >= 1 && height <= kImageMaxSide;
    // The sides are tested first, so the product is at most 8192 x 8192 x 4 = 268,435,456 and
    // cannot overflow.
    return sides && width * height * 4 <= LoadBudget_ForContainer(dataSize).limit && leastDataSize <= dataSize;
}

bool Image_DataHolds(const char* decoder, uint64_t width, uint64_t height, uint64_t dataSize, uint64_t leastDataSize) {
    if (Image_DataFits(width, height, dataSize, leastDataSize)) return true;
    Refuse(decoder, width, height, dataSize);
    return false;
}

uint32_t* Image_AllocPixels(uint64_t width, uint64_t height, uint64_t extraBytes) {
    // Nothing is checked here; the size must have been accepted before.
    return static_cast<uint32_t*>(
        MemoryManager_Alloc(static_cast<size_t>(width * height * 4 + extraBytes), __FILE__, __LINE__, false));
}
