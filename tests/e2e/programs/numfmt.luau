-- Number formatting: thousands separators, rounding, durations, roman numerals, ordinals and bytes.
local function commas(n)
	local sign = n < 0 and "-" or ""
	local int, frac = tostring(math.abs(n)):match("^(%d+)(%.?%d*)$")
	if not int then
		return tostring(n)
	end
	local out = int:reverse():gsub("(%d%d%d)", "%1,"):reverse()
	if out:sub(1, 1) == "," then
		out = out:sub(2)
	end
	return sign .. out .. frac
end

local function round(n, places)
	local m = 10 ^ (places or 0)
	return math.floor(n * m + 0.5) / m
end

local function duration(seconds)
	if seconds < 0 then
		return "-" .. duration(-seconds)
	end
	local units = { { "d", 86400 }, { "h", 3600 }, { "m", 60 }, { "s", 1 } }
	local parts = {}
	for _, u in ipairs(units) do
		local count = seconds // u[2]
		if count > 0 or (u[1] == "s" and #parts == 0) then
			table.insert(parts, count .. u[1])
			seconds -= count * u[2]
		end
	end
	return table.concat(parts, " ")
end

local romanTable = { { 1000, "M" }, { 900, "CM" }, { 500, "D" }, { 400, "CD" }, { 100, "C" }, { 90, "XC" }, { 50, "L" }, { 40, "XL" }, { 10, "X" }, { 9, "IX" }, { 5, "V" }, { 4, "IV" }, { 1, "I" } }
local function roman(n)
	if n <= 0 or n >= 4000 then
		return nil
	end
	local out = ""
	for _, pair in ipairs(romanTable) do
		while n >= pair[1] do
			out ..= pair[2]
			n -= pair[1]
		end
	end
	return out
end

local function ordinal(n)
	local lastTwo = n % 100
	local suffix = "th"
	if lastTwo < 11 or lastTwo > 13 then
		local last = n % 10
		suffix = last == 1 and "st" or last == 2 and "nd" or last == 3 and "rd" or "th"
	end
	return n .. suffix
end

local function bytes(n)
	local units = { "B", "KB", "MB", "GB" }
	local i = 1
	while n >= 1024 and i < #units do
		n /= 1024
		i += 1
	end
	return (i == 1 and string.format("%d %s", n, units[i])) or string.format("%.1f %s", n, units[i])
end

print(commas(0), commas(999), commas(1000), commas(1234567), commas(-9876543.25), commas(12.5))
print(round(2.345, 2), round(-1.5), round(1234.5678, -2), round(0.1 + 0.2, 10))
print(duration(0), duration(59), duration(61), duration(3725), duration(90061), duration(-3600))
print(roman(1), roman(4), roman(9), roman(14), roman(1994), roman(3999), roman(0))
local ords = {}
for _, n in ipairs({ 1, 2, 3, 4, 11, 12, 13, 21, 22, 101, 111, 112, 1003 }) do
	table.insert(ords, ordinal(n))
end
print(table.concat(ords, " "))
print(bytes(512), bytes(2048), bytes(5 * 1024 * 1024 + 1), bytes(3 * 1024 ^ 4))
print(string.format("%.3f %e %g %g %g", 1 / 3, 12345.678, 1e20, 0.0001, 100000), math.floor(-0.5), math.ceil(-0.5), -7 // 2, -7 % 3, 7 % -3)
print("done")
