-- code on a local function's own line that repeats its body, with a loop jumping back into its middle
local function grow(x) local t = x + 1 t = t * 2 return t end local t = (G or 1) + 1 repeat t = t * 2 until t > 100 print(t, grow(3))
