-- code on a local function's own line that repeats its body but keeps the temporary for later
local function step(x) local y = x * 2 return y + 1 end local a = G or 3 local y = a * 2 local z = y + 1 print(y, z, step(a))
