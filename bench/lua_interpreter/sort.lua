-- An insertion sort of 4,000 pseudo-random numbers, then a checksum of the order.
local function run()
  local n, a, x = 4000, {}, 1
  local i = 0
  while i < n do
    x = (x * 75 + 74) % 65537
    a[i + 1] = x
    i = i + 1
  end
  i = 1
  while i < n do
    local v = a[i + 1]
    local j = i - 1
    while j >= 0 and a[j + 1] > v do
      a[j + 2] = a[j + 1]
      j = j - 1
    end
    a[j + 2] = v
    i = i + 1
  end
  local s = 0
  i = 0
  while i < n do
    s = (s * 31 + a[i + 1]) % 1000003
    i = i + 1
  end
  return s
end
if ... == "print" then print(string.format("%.17g", run())) end
return run
