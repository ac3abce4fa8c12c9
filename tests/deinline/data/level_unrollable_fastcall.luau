-- A five-round loop around a builtin call: cheap enough for level 2 to unroll, although its
-- fallback code is long.
local t = {}
for i = 1, 5 do
	table.insert(t, i)
end
print(#t)
