#pragma once
// The chunk readers and asset-table resets of the subsystems that parse
// chunks, installed into the loader in one place. Start-up calls it once
// before the first load; a subsystem that takes over a chunk from its keeper
// adds its line here.

void GameData_InstallReaders();
