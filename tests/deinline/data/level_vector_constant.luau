-- A vector built from constants: a constant of the chunk only at level 2.
local v = vector.create(1, 2, 3)
local k = tonumber("2")
print(v * k)
