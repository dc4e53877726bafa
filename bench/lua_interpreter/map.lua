-- 200,000 sparse integer keys (i * 7919 mod 1000003) set in a table, then each found again.
local function run()
  local m, i = {}, 0
  while i < 200000 do
    m[(i * 7919) % 1000003] = i
    i = i + 1
  end
  local s = 0
  i = 0
  while i < 200000 do
    s = s + m[(i * 7919) % 1000003]
    i = i + 1
  end
  return s
end
if ... == "print" then print(string.format("%.17g", run())) end
return run
