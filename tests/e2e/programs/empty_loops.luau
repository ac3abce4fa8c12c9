-- Loops whose body is empty or only continues: the loop instruction jumps to itself.
local n = tonumber("3")
for i = 1, 10 do end
for i = 1, n do end
for i = n, 1, -1 do end
for _ in pairs({ 1, 2 }) do end
for i = 1, n do continue end
local function f(m)
	local count = 0
	for i = 1, m do end
	for i = 1, m do
		continue
	end
	for j = 1, m do
		for i = 1, 10 do end
		count += j
	end
	while true do
		for i = 1, 10 do end
		break
	end
	for _, v in ipairs({ 4, 5 }) do
		if v then continue end
	end
	return count
end
print(f(n), f(0))
while true do
	for i = 1, 10 do end
	break
end
print("done")
