-- A call whose function is one of two local functions, chosen at run time: level 2 inlines
-- neither, so the call says nothing about the level.
local function f(a) return a + 1 end
local function g(a) return a * 2 end
local c = tonumber("1") == 1
local r = (c and g or f)(3)
print(r)
