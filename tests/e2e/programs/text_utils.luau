-- Text helpers: split, trim, word wrap, templates with gsub callbacks, interpolation, padding.
local Text = {}

function Text.split(s, sep, plain)
	local out = {}
	if sep == "" then
		for ch in s:gmatch(".") do
			out[#out + 1] = ch
		end
		return out
	end
	local start = 1
	while true do
		local i, j = s:find(sep, start, plain)
		if not i then
			out[#out + 1] = s:sub(start)
			break
		end
		out[#out + 1] = s:sub(start, i - 1)
		start = j + 1
	end
	return out
end

function Text.trim(s)
	return (s:gsub("^%s+", ""):gsub("%s+$", ""))
end

function Text.wrap(s, width)
	local lines, line = {}, ""
	for word in s:gmatch("%S+") do
		if line == "" then
			line = word
		elseif #line + 1 + #word <= width then
			line ..= " " .. word
		else
			table.insert(lines, line)
			line = word
		end
		while #line > width do
			table.insert(lines, line:sub(1, width))
			line = line:sub(width + 1)
		end
	end
	if line ~= "" then
		table.insert(lines, line)
	end
	return lines
end

function Text.template(s, vars)
	return (s:gsub("{(%w+)(:?)([^}]*)}", function(key, colon, fmt)
		local v = vars[key]
		if v == nil then
			return "{" .. key .. "?}"
		end
		if colon ~= "" and fmt ~= "" then
			return string.format("%" .. fmt, v)
		end
		return tostring(v)
	end))
end

function Text.pad(s, width, align)
	local gap = width - #s
	if gap <= 0 then
		return s
	end
	if align == "right" then
		return string.rep(" ", gap) .. s
	elseif align == "center" then
		local left = gap // 2
		return string.rep(" ", left) .. s .. string.rep(" ", gap - left)
	end
	return s .. string.rep(" ", gap)
end

function Text.titleCase(s)
	return (s:gsub("(%a)([%w']*)", function(first, rest)
		return first:upper() .. rest:lower()
	end))
end

function Text.count(s, pattern)
	local _, n = s:gsub(pattern, "")
	return n
end

print(table.concat(Text.split("a,b,,c", ","), "|"))
print(table.concat(Text.split("one  two", " "), "|"), #Text.split("abc", ""))
print(table.concat(Text.split("x.y.z", ".", true), "|"), table.concat(Text.split("k=v", "="), "|"))
print("[" .. Text.trim("  \t padded \n ") .. "]", "[" .. Text.trim("") .. "]")
for i, line in ipairs(Text.wrap("the quick brown fox jumps over the extraordinarily lazy dog", 10)) do
	print(i, line)
end
print(Text.template("{name} scored {score:.1f} ({rank}) {missing}", { name = "ann", score = 9.26, rank = 1 }))
print("[" .. Text.pad("ab", 6) .. "]", "[" .. Text.pad("ab", 6, "right") .. "]", "[" .. Text.pad("ab", 7, "center") .. "]", Text.pad("long", 2))
print(Text.titleCase("hello wORLD, it's luau"), Text.count("banana", "a"), Text.count("banana", "an"))
local who, n = "world", 3
print(`hello {who}! {n} + {n} = {n + n}, {if n > 2 then "big" else "small"} {string.upper(who)}`)
print(string.format("%5.2f|%-5d|%05d|%x|%q", math.pi, 42, 7, 255, "a\"b"))
print("done")
