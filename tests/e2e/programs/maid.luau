-- A Maid/Janitor cleanup helper: tasks of several kinds, named tasks replacing each other, nested maids.
local Maid = {}
Maid.ClassName = "Maid"

function Maid.new()
	return setmetatable({ _tasks = {}, _order = {} }, Maid)
end

function Maid.__index(self, key)
	if Maid[key] then
		return Maid[key]
	end
	return self._tasks[key]
end

local function cleanupTask(task)
	local kind = typeof(task)
	if kind == "function" then
		task()
	elseif kind == "table" then
		if type(task.Destroy) == "function" then
			task:Destroy()
		elseif type(task.Disconnect) == "function" then
			task:Disconnect()
		elseif getmetatable(task) == Maid then
			task:DoCleaning()
		end
	elseif kind == "thread" then
		coroutine.close(task)
	end
end

function Maid.__newindex(self, key, task)
	if Maid[key] ~= nil then
		error(("'%s' is reserved"):format(tostring(key)), 2)
	end
	local tasks = self._tasks
	local old = tasks[key]
	if old == task then
		return
	end
	tasks[key] = task
	if old == nil then
		table.insert(self._order, key)
	else
		cleanupTask(old)
	end
end

function Maid:GiveTask(task)
	if task == nil then
		error("task cannot be nil", 2)
	end
	local key = #self._order + 1
	while self._tasks[key] ~= nil do
		key += 1
	end
	self[key] = task
	return key
end

function Maid:DoCleaning()
	local order = self._order
	self._order = {}
	for i = #order, 1, -1 do
		local key = order[i]
		local task = self._tasks[key]
		if task ~= nil then
			self._tasks[key] = nil
			cleanupTask(task)
		end
	end
end
Maid.Destroy = Maid.DoCleaning

local log = {}
local function note(text)
	return function() table.insert(log, text) end
end

local maid = Maid.new()
maid:GiveTask(note("first"))
maid:GiveTask({ Destroy = function() table.insert(log, "destroyed") end })
maid:GiveTask({ Disconnect = function(self) table.insert(log, "disconnected " .. tostring(self.id)) end, id = 7 })
maid.named = note("named v1")
maid.named = note("named v2")
local child = Maid.new()
child:GiveTask(note("child task"))
maid:GiveTask(child)
local co = coroutine.create(function() coroutine.yield() end)
coroutine.resume(co)
maid:GiveTask(co)
print(maid.named ~= nil, #maid._order, typeof(maid), coroutine.status(co))
maid:DoCleaning()
print(table.concat(log, ", "))
print(coroutine.status(co), maid.named, #maid._order)
local ok, err = pcall(function() maid.GiveTask = 1 end)
print(ok, (err:gsub("^.-:%d+: ", "")))
ok, err = pcall(maid.GiveTask, maid, nil)
print(ok, (err:gsub("^.-:%d+: ", "")))
maid:Destroy()
print(#log)
print("done")
