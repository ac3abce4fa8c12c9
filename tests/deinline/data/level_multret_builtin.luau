-- A one-result builtin called where all results are wanted (the last argument of a call):
-- level 1 asks the call for all of them, level 2 for its one.
local x = tonumber("3.5")
print(math.floor(x))
