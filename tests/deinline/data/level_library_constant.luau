-- math.pi and math.huge: read at level 1, folded into constants at level 2.
local r = tonumber("2")
local area = math.pi * r * r
print(area < math.huge)
