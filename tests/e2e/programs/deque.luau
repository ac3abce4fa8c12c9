-- A deque with two indices and a fixed-size ring buffer with overwrite, plus a sliding-window maximum.
local Deque = {}
Deque.__index = Deque

function Deque.new()
	return setmetatable({ first = 0, last = -1, items = {} }, Deque)
end

function Deque:pushFront(v)
	self.first -= 1
	self.items[self.first] = v
end

function Deque:pushBack(v)
	self.last += 1
	self.items[self.last] = v
end

function Deque:popFront()
	if self.first > self.last then
		return nil
	end
	local v = self.items[self.first]
	self.items[self.first] = nil
	self.first += 1
	return v
end

function Deque:popBack()
	if self.first > self.last then
		return nil
	end
	local v = self.items[self.last]
	self.items[self.last] = nil
	self.last -= 1
	return v
end

function Deque:peekFront() return self.items[self.first] end
function Deque:peekBack() return self.items[self.last] end
function Deque:len() return self.last - self.first + 1 end

local Ring = {}
Ring.__index = Ring

function Ring.new(size)
	return setmetatable({ size = size, data = table.create(size, 0), head = 1, count = 0 }, Ring)
end

function Ring:push(v)
	local index = (self.head + self.count - 1) % self.size + 1
	if self.count == self.size then
		self.data[self.head] = v
		self.head = self.head % self.size + 1
		return true
	end
	self.data[index] = v
	self.count += 1
	return false
end

function Ring:values()
	local out = {}
	for i = 0, self.count - 1 do
		out[#out + 1] = self.data[(self.head + i - 1) % self.size + 1]
	end
	return out
end

function Ring:average()
	if self.count == 0 then
		return 0
	end
	local total = 0
	for _, v in ipairs(self:values()) do
		total += v
	end
	return total / self.count
end

local function slidingMax(list, k)
	local dq, out = Deque.new(), {}
	for i, v in ipairs(list) do
		while dq:len() > 0 and list[dq:peekBack()] <= v do
			dq:popBack()
		end
		dq:pushBack(i)
		if dq:peekFront() <= i - k then
			dq:popFront()
		end
		if i >= k then
			out[#out + 1] = list[dq:peekFront()]
		end
	end
	return out
end

local d = Deque.new()
d:pushBack(1)
d:pushBack(2)
d:pushFront(0)
d:pushFront(-1)
print(d:len(), d:popFront(), d:popBack(), d:popBack(), d:popBack(), d:popBack(), d:len())

local r = Ring.new(3)
local overwrote = {}
for i = 1, 7 do
	overwrote[i] = r:push(i * 10) and "o" or "-"
end
print(table.concat(r:values(), ","), table.concat(overwrote), r:average(), Ring.new(2):average())
print(table.concat(slidingMax({ 1, 3, -1, -3, 5, 3, 6, 7 }, 3), " "))
print(table.concat(slidingMax({ 9, 8, 7, 6 }, 2), " "), #slidingMax({ 1 }, 2))
print("done")
