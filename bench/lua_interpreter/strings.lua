-- 200,000 short texts built from a word and a number.
local function run()
  local n, i = 0, 0
  while i < 200000 do
    local t = "item" .. tostring(i)
    n = n + #t
    i = i + 1
  end
  return n
end
if ... == "print" then print(string.format("%.17g", run())) end
return run
