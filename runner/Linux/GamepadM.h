#pragma once
// The controller library of the gamepad table on Linux: SDL game controllers
// (devices SDL has a standard-gamepad mapping for) in the four slots, each
// read as an XInput state: SDL's buttons to XInput's button word, triggers
// 0 .. 32767 to 0 .. 255, stick y turned to grow upward, vibration as SDL
// rumble. A controller takes the first free slot when a scan finds it and
// keeps that slot until it is pulled.
//
// SDL gives no XInput device subtype: every controller is described as the
// standard gamepad (SDL maps each one to that layout). A headless run opens
// no devices, so the same run gives the same game. Main thread only.

// Fills g_GamepadLibrary with the SDL implementation.
void GamepadM_Install();
