#pragma once
// Sounds made at run time from script buffers: buffer sounds (PCM copied
// into an AL buffer; the script buffer's use count keeps it from being
// deleted meanwhile) and play queues (buffer sounds appended to one voice and
// played back to back, each finished one reported in event 74), and streams
// (Ogg Vorbis files named by scripts, played through the stream workers).

#include <cstdint>

struct AudioVoice;

// Script constants of the sample type and channel layout.
constexpr int32_t kAudioBufferU8 = 1;
constexpr int32_t kAudioBufferS16 = 4;
constexpr int32_t kAudioLayoutMono = 0;
constexpr int32_t kAudioLayoutStereo = 1;
constexpr int32_t kAudioLayout3d = 2;

int32_t Audio_CreateBufferSound(int32_t bufferId, int32_t type, int32_t rate, int32_t offset, int32_t length,
                                int32_t layout);
bool Audio_FreeBufferSound(int32_t id);

int32_t Audio_CreatePlayQueue(int32_t type, int32_t rate, int32_t layout);
int32_t Audio_QueueSound(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length);
bool Audio_FreePlayQueue(int32_t queueId);
// Unqueues the voice's finished buffers, frees their buffer sounds and, for a
// play queue's voice, posts event 74 for each.
void Audio_PostQueueEvents(AudioVoice* voice, int32_t queueId, bool shutdown);
// The frame tick's play-queue pass.
void Audio_QueuePass();

int32_t Audio_CreateStream(const char* fileName);
int32_t Audio_DestroyStream(int32_t id);
// Frees destroyed streams that no stream channel reads any more (frame tick, shutdown).
void Audio_FreeRetiredStreams(bool all);
