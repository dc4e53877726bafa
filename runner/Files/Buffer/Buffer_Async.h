#pragma once
// Asynchronous buffer save and load: scripts ask for buffer bytes to be
// written to files, or files read into buffers, alone or gathered into a
// named group (one folder of the save area, one event). The requests wait in
// the asynchronous request list; the step's asynchronous phase does the file
// work and runs the "Save-Load" event (other 72) with "id", "status" and
// "error" in `async_load`. Main thread only. Built with the request list
// (runner_networking); the buffer family registers stand-ins it replaces.

#include <cstdint>

#include "Files/Networking/Async_Requests.h"

// One file of a request. Save entries own a copy of the bytes taken when the
// request was made; load entries name their target buffer by id.
struct BufferAsyncEntry {
    BufferAsyncEntry* next = nullptr;
    int32_t bufferId = -1;     // load entries
    char* fileName = nullptr;  // owned
    uint8_t* data = nullptr;   // save entries: owned copy of the bytes
    int32_t size = 0;          // bytes to save, or to load (negative: the whole file)
    int32_t offset = 0;        // where the bytes come from (save) or go (load) in the buffer
};

class ASYNC_SAVE_LOAD_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
public:
    // Takes the entries over; links itself at the head of the request list.
    ASYNC_SAVE_LOAD_REQ_CONTEXT(BufferAsyncEntry* entries, const char* groupName, bool isSave, int32_t groupFlag);
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

    BufferAsyncEntry* m_pEntries = nullptr;
    char* m_pGroupName = nullptr;
    uint8_t m_isSave = 0;
    int32_t m_saveLoadStatus = 1;  // 0 once any entry failed
    int32_t m_error = 0;
    int32_t m_groupFlag = 0;
};

// Makes the request of a pending list (emptying both pending lists); its id.
int32_t BufferAsync_Submit(bool isSave, BufferAsyncEntry* entries, const char* groupName, int32_t groupFlag);
// The file work of a request (the asynchronous phase runs it once).
void BufferAsync_Process(HTTP_REQ_CONTEXT* record);
// The event map of a finished request: {"id", "status", "error"}; returns 72.
int32_t BufferAsync_MakeEventMap(HTTP_REQ_CONTEXT* record, void* userData, int32_t* resultMap);
// Puts the five asynchronous built-ins in place of the buffer family's stand-ins.
void BufferAsync_Install();
// Frees the pending lists, the open group and the stored options (module shutdown, tests).
void BufferAsync_Reset();
