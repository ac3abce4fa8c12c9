-- A short loop of constant bounds that level 2 unrolls.
local total = 0
for i = 1, 3 do
	total += math.abs(i)
end
print(total)
