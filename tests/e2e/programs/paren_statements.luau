-- Statements that begin with a parenthesis: at the start of a function body, after another statement, in loops.
local calls = {}
local a, b = nil, function(x) table.insert(calls, x) end
local function run()
	(a or b)("first");
	(a or b)("second")
end
run()
local t = { f = function(self, x) table.insert(calls, self.tag .. x) end, tag = "t" }
local function loop(n)
	for i = 1, n do
		(a or b)("loop" .. i)
	end
	for i = 1, n do
		i = i * 2;
		(a or b)("changed" .. i)
	end
end
loop(2);
(t.missing or t.f)(t, "method")
local function noop() end
local obj = { [1] = noop };
(obj[1] or print)()
local q = 1; (a or b)("same" .. q); (a or b)("line")
print(table.concat(calls, " "))
print("done")
