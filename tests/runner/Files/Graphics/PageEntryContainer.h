#pragma once
// Test support: a small stand-in for the game data holding one texture-page
// entry, so that the entry's address is a handle the drawing code accepts;
// the game data the run had before comes back at the end of the scope.

#include <cstdint>

#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/TexturePage.h"

class PageEntryContainer {
public:
    explicit PageEntryContainer(const TexturePageEntry& value)
        : m_base(g_pContainerBase), m_end(g_pContainerEnd), entry(reinterpret_cast<TexturePageEntry*>(m_data + 8)) {
        *entry = value;
        g_pContainerBase = m_data;
        g_pContainerEnd = m_data + sizeof m_data;
    }
    ~PageEntryContainer() {
        g_pContainerBase = m_base;
        g_pContainerEnd = m_end;
    }
    PageEntryContainer(const PageEntryContainer&) = delete;
    PageEntryContainer& operator=(const PageEntryContainer&) = delete;

    int64_t Handle() const { return TexturePage_Handle(entry); }

private:
    alignas(8) uint8_t m_data[64] = {};
    uint8_t* m_base;
    uint8_t* m_end;

public:
    TexturePageEntry* entry;
};
