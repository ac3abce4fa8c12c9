-- A local declared first and assigned a function later is a written local: never inlined.
local twice
twice = function(x)
	return x * 2
end
local y = math.floor(os.clock())
print(twice(y) >= 0)
