// The real game, started once for the whole test binary.

#include "ShellGame.h"

namespace {

::testing::Environment* const s_game = ::testing::AddGlobalTestEnvironment(new ShellGame::Environment);

}  // namespace
