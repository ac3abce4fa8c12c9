-- Loops that break at once: the loop instruction is threaded past the break and never runs.
local n = tonumber("4")
for i = 1, 1000 do break end
for i = 1, n do break end
for k, v in pairs({ a = 1 }) do break end
local seen = {}
local function firstOf(t)
	for _, v in ipairs(t) do
		return v
	end
	return "none"
end
local function g(m)
	for i = 1, m do
		do break end
	end
	for i = 1, m do
		return "returned " .. i
	end
	return "empty"
end
for i = 1, n do
	table.insert(seen, i)
	break
end
print(firstOf({ 7, 8 }), firstOf({}), g(3), g(0), #seen)
for i = 1, 3 do
	for j = 1, 3 do
		break
	end
	table.insert(seen, i)
end
print(table.concat(seen, " "))
print("done")
