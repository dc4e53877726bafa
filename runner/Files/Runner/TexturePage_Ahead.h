#pragma once
// The container's texture pages decoded ahead, on worker threads
// (Graphics_PageDecode.h), for TXTR_Load to take: TexturePage_DecodeAhead is
// called once the container's framing was checked, before the window and
// device are made. It reads nothing outside the container; a container it
// cannot read so is left to the loader to refuse. TexturePage_EndDecodeAhead
// waits for the workers and frees what TXTR_Load did not take (after the
// load, whatever its outcome).

#include <cstdint>

void TexturePage_DecodeAhead(const uint8_t* container, uint64_t size);
void TexturePage_EndDecodeAhead();
