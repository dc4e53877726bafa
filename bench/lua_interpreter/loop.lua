-- 10,000,000 rounds of integer and real arithmetic with a comparison.
local function run()
  local i, a, r = 0, 0, 0.0
  while i < 10000000 do
    a = (a + i * 3) % 1000003
    r = r + i * 0.5
    i = i + 1
  end
  return a + r
end
if ... == "print" then print(string.format("%.17g", run())) end
return run
