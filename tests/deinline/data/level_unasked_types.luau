-- A typed function and a closure with an upvalue: level 2 writes the function's types even
-- when no type information was asked for; asked for, every upvalue gets a type too.
local function scale(v: number, k: number): number
	return v * k
end
local count = 0
local function bump()
	count += 1
	return count
end
print(scale(2, 3), bump(), bump())
