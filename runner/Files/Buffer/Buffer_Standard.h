#pragma once
// The buffer of kinds fixed, grow, wrap and vbuffer: every operation is the
// base class's; the block is freed with the buffer when it owns it.

#include "Files/Buffer/IBuffer.h"

class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
    ~Buffer_Standard() override;

    uint8_t* GetData() const { return m_pData; }
};
