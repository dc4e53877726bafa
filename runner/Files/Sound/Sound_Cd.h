#pragma once
// Audio CD through the media control interface: each function sends the
// command strings of its operation to "cdaudio" and reads the replies
// (Sound_Mci.h). Replies are not examined beyond what each says: a drive
// without a disc reads as not present and the numeric queries give 0.
// Main thread only.

#include <cstdint>
#include <string>

bool Cd_Present();
void Cd_Init();
int32_t Cd_Number();
bool Cd_Playing();
bool Cd_Paused();
int32_t Cd_Track();
int32_t Cd_Length();
int32_t Cd_TrackLength(int32_t track);
int32_t Cd_Position();
int32_t Cd_TrackPosition();
void Cd_Play(int32_t first, int32_t last);
void Cd_Stop();
void Cd_Pause();
void Cd_Resume();
void Cd_SetPosition(int32_t milliseconds);
void Cd_SetTrackPosition(int32_t milliseconds);
void Cd_OpenDoor();
void Cd_CloseDoor();
// MCI_command: any command string; the reply (up to 255 characters, "" when there is none).
std::string Cd_Command(const char* command);
