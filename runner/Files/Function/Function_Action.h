#pragma once
// The action library: the action_ built-ins that stand for the actions of
// events in games made without code. Each applies the relative flag (set by
// action_set_relative, cleared for the length of every event) to its
// positions and amounts, then calls the services the script built-ins use.

// Registers the 136 entries in their fixed order (the "Action.." family),
// after resetting the action particle state.
void Function_Action_Register();
