-- A binary heap priority queue with a comparator, used for heapsort, top-k and event scheduling.
local Heap = {}
Heap.__index = Heap

function Heap.new(less)
	return setmetatable({ items = {}, size = 0, less = less or function(a, b) return a < b end }, Heap)
end

function Heap:push(item)
	self.size += 1
	local items, less = self.items, self.less
	local i = self.size
	items[i] = item
	while i > 1 do
		local parent = i // 2
		if not less(items[i], items[parent]) then
			break
		end
		items[i], items[parent] = items[parent], items[i]
		i = parent
	end
end

function Heap:peek()
	return self.items[1]
end

function Heap:pop()
	if self.size == 0 then
		return nil
	end
	local items, less = self.items, self.less
	local top = items[1]
	items[1] = items[self.size]
	items[self.size] = nil
	self.size -= 1
	local i, n = 1, self.size
	while true do
		local l, r = 2 * i, 2 * i + 1
		local smallest = i
		if l <= n and less(items[l], items[smallest]) then
			smallest = l
		end
		if r <= n and less(items[r], items[smallest]) then
			smallest = r
		end
		if smallest == i then
			return top
		end
		items[i], items[smallest] = items[smallest], items[i]
		i = smallest
	end
end

function Heap:__len()
	return self.size
end

local function heapsort(list, less)
	local h = Heap.new(less)
	for _, v in ipairs(list) do
		h:push(v)
	end
	local out = {}
	while #h > 0 do
		out[#out + 1] = h:pop()
	end
	return out
end

local function topK(list, k)
	local h = Heap.new()
	for _, v in ipairs(list) do
		if h.size < k then
			h:push(v)
		elseif v > h:peek() then
			h:pop()
			h:push(v)
		end
	end
	local out = heapsort(h.items)
	return out
end

print(table.concat(heapsort({ 5, 3, 9, 1, 1, 8, 2, 7 }), " "))
print(table.concat(heapsort({ "pear", "apple", "fig" }, function(a, b) return #a < #b or (#a == #b and a < b) end), " "))
print(table.concat(topK({ 4, 10, 3, 15, 8, 23, 1 }, 3), " "))

local events = Heap.new(function(a, b)
	if a.time ~= b.time then
		return a.time < b.time
	end
	return a.seq < b.seq
end)
local seq = 0
local function at(time, name, action)
	seq += 1
	events:push({ time = time, seq = seq, name = name, action = action })
end
local clock = 0
at(5, "spawn", function() at(clock + 2, "respawn") end)
at(1, "start")
at(5, "tick")
at(3, "warn", function()
	at(clock, "warn-again")
end)
while events:peek() do
	local e = events:pop()
	clock = e.time
	print(clock, e.name)
	if e.action then
		e.action()
	end
end
print(events:pop(), #events)
print("done")
