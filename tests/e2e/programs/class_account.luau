-- Classes with metatables: a base class, a subclass with super calls, metamethods and closures.
local Account = {}
Account.__index = Account

local nextId = 0
local function newId()
	nextId += 1
	return nextId
end

function Account.new(owner, balance)
	local self = setmetatable({}, Account)
	self.id = newId()
	self.owner = owner
	self.balance = balance or 0
	self.history = {}
	return self
end

function Account:deposit(amount)
	if type(amount) ~= "number" or amount <= 0 then
		error("invalid amount: " .. tostring(amount))
	end
	self.balance += amount
	table.insert(self.history, { kind = "deposit", amount = amount })
	return self.balance
end

function Account:withdraw(amount)
	if amount > self.balance then
		return false, "insufficient funds"
	end
	self.balance -= amount
	self.history[#self.history + 1] = { kind = "withdraw", amount = amount }
	return true
end

function Account:onChange(callback)
	local last = self.balance
	return function()
		if self.balance ~= last then
			local old = last
			last = self.balance
			callback(old, last)
		end
	end
end

Account.__tostring = function(self)
	return string.format("Account(%d, %s, %.2f)", self.id, self.owner, self.balance)
end

Account.__eq = function(a, b)
	return a.id == b.id
end

Account.__lt = function(a, b)
	return a.balance < b.balance
end

local Savings = setmetatable({}, { __index = Account })
Savings.__index = Savings
Savings.__tostring = Account.__tostring
Savings.__lt = Account.__lt

function Savings.new(owner, balance, rate)
	local self = Account.new(owner, balance)
	setmetatable(self, Savings)
	self.rate = rate
	return self
end

function Savings:withdraw(amount)
	if #self.history >= 3 then
		return false, "too many operations"
	end
	return Account.withdraw(self, amount)
end

function Savings:accrue(months)
	for _ = 1, months do
		self.balance = math.floor(self.balance * (1 + self.rate) * 100 + 0.5) / 100
	end
	return self.balance
end

local a = Account.new("ann", 100)
local b = Savings.new("bob", 50, 0.01)
local changes = {}
local check = a:onChange(function(old, new)
	table.insert(changes, old .. "->" .. new)
end)

print(a:deposit(25))
check()
print(a:withdraw(500))
print(a:withdraw(20))
check()
check()
print(table.concat(changes, ","))
print(tostring(a), tostring(b))
print(b:accrue(3))
print(b:deposit(10), b:withdraw(5), b:withdraw(1))
print(b:withdraw(1))
print(a == b, a == a, b < a, a < b)
local ok, err = pcall(a.deposit, a, -5)
print(ok, (string.gsub(err, "^.-:%d+: ", "")))
for i, h in ipairs(a.history) do
	print(i, h.kind, h.amount)
end
print(getmetatable(b) == Savings, getmetatable(a) == Account, b.onChange == Account.onChange)
print("done")
