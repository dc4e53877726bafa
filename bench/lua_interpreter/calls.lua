-- 1,000,000 calls of a two-argument function.
local function mix(a, b) return (a + b) % 1000003 end
local function run()
  local s, i = 0, 0
  while i < 1000000 do s = mix(s, i); i = i + 1 end
  return s
end
if ... == "print" then print(string.format("%.17g", run())) end
return run
