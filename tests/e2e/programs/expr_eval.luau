-- A tokenizer and Pratt parser for arithmetic with variables and functions, then evaluation.
local function tokenize(src)
	local tokens, i = {}, 1
	while i <= #src do
		local c = src:sub(i, i)
		if c:match("%s") then
			i += 1
		elseif c:match("%d") or (c == "." and src:sub(i + 1, i + 1):match("%d")) then
			local num = src:match("^%d*%.?%d+", i) or src:match("^%d+", i)
			table.insert(tokens, { kind = "num", value = tonumber(num) })
			i += #num
		elseif c:match("[%a_]") then
			local word = src:match("^[%w_]+", i)
			table.insert(tokens, { kind = "name", value = word })
			i += #word
		elseif c:match("[%+%-%*/%^%%(),]") then
			table.insert(tokens, { kind = "op", value = c })
			i += 1
		else
			error(string.format("unexpected character '%s' at %d", c, i), 0)
		end
	end
	table.insert(tokens, { kind = "eof" })
	return tokens
end

local infix = {
	["+"] = { 10, 11 },
	["-"] = { 10, 11 },
	["*"] = { 20, 21 },
	["/"] = { 20, 21 },
	["%"] = { 20, 21 },
	["^"] = { 31, 30 },
}

local function parse(tokens)
	local pos = 1
	local function peek()
		return tokens[pos]
	end
	local function advance()
		pos += 1
		return tokens[pos - 1]
	end
	local function expect(value)
		local t = advance()
		if t.value ~= value then
			error("expected " .. value .. " but got " .. tostring(t.value or t.kind), 0)
		end
	end
	local expr
	local function prefix()
		local t = advance()
		if t.kind == "num" then
			return { tag = "num", value = t.value }
		elseif t.kind == "name" then
			if peek().value == "(" then
				advance()
				local args = {}
				if peek().value ~= ")" then
					repeat
						table.insert(args, expr(0))
					until peek().value ~= "," or not advance()
				end
				expect(")")
				return { tag = "call", name = t.value, args = args }
			end
			return { tag = "var", name = t.value }
		elseif t.value == "-" then
			return { tag = "neg", operand = expr(25) }
		elseif t.value == "(" then
			local inner = expr(0)
			expect(")")
			return inner
		end
		error("unexpected " .. tostring(t.value or t.kind), 0)
	end
	function expr(minBp)
		local left = prefix()
		while true do
			local op = peek()
			local bp = op.kind == "op" and infix[op.value]
			if not bp or bp[1] < minBp then
				break
			end
			advance()
			left = { tag = "bin", op = op.value, left = left, right = expr(bp[2]) }
		end
		return left
	end
	local tree = expr(0)
	if peek().kind ~= "eof" then
		error("trailing " .. tostring(peek().value), 0)
	end
	return tree
end

local functions = {
	max = math.max,
	min = math.min,
	abs = math.abs,
	sqrt = math.sqrt,
	sum = function(...)
		local s = 0
		for _, v in ipairs({ ... }) do
			s += v
		end
		return s
	end,
}

local function eval(node, env)
	local tag = node.tag
	if tag == "num" then
		return node.value
	elseif tag == "var" then
		local v = env[node.name]
		if v == nil then
			error("unknown variable " .. node.name, 0)
		end
		return v
	elseif tag == "neg" then
		return -eval(node.operand, env)
	elseif tag == "call" then
		local fn = functions[node.name] or error("unknown function " .. node.name, 0)
		local args = {}
		for i, a in ipairs(node.args) do
			args[i] = eval(a, env)
		end
		return fn(table.unpack(args))
	end
	local l, r = eval(node.left, env), eval(node.right, env)
	local op = node.op
	if op == "+" then return l + r
	elseif op == "-" then return l - r
	elseif op == "*" then return l * r
	elseif op == "/" then return l / r
	elseif op == "%" then return l % r
	else return l ^ r end
end

local function show(node)
	if node.tag == "num" then return tostring(node.value) end
	if node.tag == "var" then return node.name end
	if node.tag == "neg" then return "(-" .. show(node.operand) .. ")" end
	if node.tag == "call" then
		local parts = {}
		for i, a in ipairs(node.args) do parts[i] = show(a) end
		return node.name .. "(" .. table.concat(parts, ", ") .. ")"
	end
	return "(" .. show(node.left) .. " " .. node.op .. " " .. show(node.right) .. ")"
end

local env = { x = 3, y = 4, pi = 3.5 }
for _, src in ipairs({ "1 + 2 * 3", "2 ^ 3 ^ 2", "-x ^ 2", "(x + y) * (x - y) / 7", "sqrt(x*x + y*y)", "max(1, sum(x, y, 10), min(2, 3)) % 5", "sum()", ".5 + 1.25", "1 +", "2 $ 3", "foo(1)", "z + 1", "(1, 2)" }) do
	local ok, result = pcall(function()
		local tree = parse(tokenize(src))
		return show(tree) .. " = " .. tostring(eval(tree, env))
	end)
	print(src, "=>", ok and result or "error: " .. result)
end
print("done")
