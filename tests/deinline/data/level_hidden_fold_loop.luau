-- Level 2 inlines the call in the loop and folds it away; the empty loop is too long to unroll.
local function same(x)
	return x
end
for i = 1, 20 do
	same(1)
end
print(math.abs(-1))
