-- The Lua side of bench_instance's step adding 1 to an instance variable:
-- n tables sharing a method that adds 1 to the table's own x, each called
-- once a frame. Run with the count as its argument; returns the frame, and
-- the sum of every x (to check that each frame reached every table).
local n = ...
local Thing = {}
Thing.__index = Thing
function Thing:step() self.x = self.x + 1 end

local things = {}
for i = 1, n do things[i] = setmetatable({x = 0}, Thing) end

return function()
  for i = 1, #things do things[i]:step() end
end, function()
  local sum = 0
  for i = 1, #things do sum = sum + things[i].x end
  return sum
end
