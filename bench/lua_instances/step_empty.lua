-- The Lua side of bench_instance's empty step event: n tables sharing an
-- empty method, each called once a frame (the shape of a LÖVE game's
-- update). Run with the count as its argument; returns the frame.
local n = ...
local Thing = {}
Thing.__index = Thing
function Thing:step() end

local things = {}
for i = 1, n do things[i] = setmetatable({x = 0}, Thing) end

return function()
  for i = 1, #things do things[i]:step() end
end
