-- Recursion with varargs: sums, folds, currying, composition, flattening and argument forwarding.
local function sum(...)
	if select("#", ...) == 0 then
		return 0
	end
	local first = ...
	return first + sum(select(2, ...))
end

local function count(...)
	return select("#", ...)
end

local function reverse(...)
	local n = select("#", ...)
	if n <= 1 then
		return ...
	end
	local last = select(n, ...)
	return last, reverse(table.unpack({ ... }, 1, n - 1))
end

local function fold(fn, acc, first, ...)
	if first == nil then
		return acc
	end
	return fold(fn, fn(acc, first), ...)
end

local function curry(fn, arity, ...)
	local args = table.pack(...)
	if args.n >= arity then
		return fn(table.unpack(args, 1, args.n))
	end
	return function(...)
		local more = table.pack(...)
		local all = table.move(args, 1, args.n, 1, {})
		table.move(more, 1, more.n, args.n + 1, all)
		return curry(fn, arity, table.unpack(all, 1, args.n + more.n))
	end
end

local function compose(...)
	local fns = { ... }
	return function(...)
		local results = table.pack(...)
		for i = #fns, 1, -1 do
			results = table.pack(fns[i](table.unpack(results, 1, results.n)))
		end
		return table.unpack(results, 1, results.n)
	end
end

local function flatten(list, out)
	out = out or {}
	for _, v in ipairs(list) do
		if type(v) == "table" then
			flatten(v, out)
		else
			out[#out + 1] = v
		end
	end
	return out
end

local function recurse(n, ...)
	return n <= 1 and (1 + #{ ... }) or recurse(n - 1, n, ...) + 1
end

local function forward(tag, fn, ...)
	local results = table.pack(pcall(fn, ...))
	if results[1] then
		return tag, table.unpack(results, 2, results.n)
	end
	return tag .. "!", (tostring(results[2]):gsub("^.-:%d+: ", ""))
end

print(sum(), sum(1), sum(1, 2, 3, 4.5))
print(count(), count(nil), count(nil, nil), count(1, nil, 3, nil))
print(reverse(1, 2, 3, 4))
print(reverse())
print(fold(function(a, b) return a * b end, 1, 2, 3, 4))
print(fold(function(a, b) return a .. b end, ">", "x", "y"))
local add3 = curry(function(a, b, c) return a + b + c end, 3)
print(add3(1)(2)(3), add3(1, 2)(3), add3(1)(2, 3), add3(1, 2, 3))
local inc = function(x) return x + 1 end
local double = function(x) return x * 2 end
local both = function(a, b) return a + b, a - b end
print(compose(inc, double)(5), compose(double, inc)(5), compose(both)(7, 2))
print(table.concat(flatten({ 1, { 2, { 3, { 4 } }, 5 }, {}, { { 6 } } }), ","))
print(recurse(1), recurse(1, "a", "b"), recurse(4), recurse(5, 1, 2, 3))
print(forward("ok", function(...) return count(...), ... end, 1, nil, 3))
print(forward("bad", function(x) return x.field end))
print(forward("err", error, "custom", 0))
print(select(-1, 1, 2, 3), select(-2, "a", "b", "c"))
print("done")
