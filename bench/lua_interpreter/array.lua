-- A 100,000-element array filled and summed 100 times.
local function run()
  local arr, s, k = {}, 0, 0
  while k < 100 do
    local j = 0
    while j < 100000 do arr[j + 1] = j + k; j = j + 1 end
    j = 0
    while j < 100000 do s = s + arr[j + 1]; j = j + 1 end
    k = k + 1
  end
  return s
end
if ... == "print" then print(string.format("%.17g", run())) end
return run
