-- A Redux-like store: reducers combined per key, middleware chains of functions returning functions, subscriptions.
local function combineReducers(reducers)
	local keys = {}
	for k in pairs(reducers) do
		table.insert(keys, k)
	end
	table.sort(keys)
	return function(state, action)
		state = state or {}
		local changed, nextState = false, {}
		for _, k in ipairs(keys) do
			local before = state[k]
			local after = reducers[k](before, action)
			nextState[k] = after
			changed = changed or after ~= before
		end
		return changed and nextState or state
	end
end

local function createStore(reducer, ...)
	local state = reducer(nil, { type = "@@init" })
	local listeners = {}
	local dispatching = false
	local store = {}
	function store.getState()
		return state
	end
	function store.subscribe(fn)
		table.insert(listeners, fn)
		return function()
			local i = table.find(listeners, fn)
			if i then
				table.remove(listeners, i)
			end
		end
	end
	local function baseDispatch(action)
		if dispatching then
			error("reducers may not dispatch", 0)
		end
		dispatching = true
		local ok, result = pcall(reducer, state, action)
		dispatching = false
		if not ok then
			error(result, 0)
		end
		local changed = result ~= state
		state = result
		if changed then
			for _, l in ipairs(table.clone(listeners)) do
				l(action)
			end
		end
		return action
	end
	local dispatch = baseDispatch
	local middlewares = { ... }
	for i = #middlewares, 1, -1 do
		dispatch = middlewares[i](store)(dispatch)
	end
	store.dispatch = function(action)
		return dispatch(action)
	end
	return store
end

local function counter(state, action)
	state = state or 0
	if action.type == "inc" then
		return state + (action.by or 1)
	elseif action.type == "dec" then
		return state - 1
	elseif action.type == "reset" then
		return 0
	end
	return state
end

local function todos(state, action)
	state = state or {}
	if action.type == "add" then
		local copy = table.clone(state)
		table.insert(copy, { text = action.text, done = false })
		return copy
	elseif action.type == "toggle" then
		local copy = table.clone(state)
		local item = copy[action.index]
		if item then
			copy[action.index] = { text = item.text, done = not item.done }
		end
		return copy
	end
	return state
end

local log = {}
local logger = function(store)
	return function(nextDispatch)
		return function(action)
			table.insert(log, "-> " .. action.type)
			local result = nextDispatch(action)
			table.insert(log, "<- " .. tostring(store.getState().counter))
			return result
		end
	end
end

local thunk = function(store)
	return function(nextDispatch)
		return function(action)
			if type(action) == "function" then
				return action(store.dispatch, store.getState)
			end
			return nextDispatch(action)
		end
	end
end

local store = createStore(combineReducers({ counter = counter, todos = todos }), thunk, logger)
local notified = 0
local unsubscribe = store.subscribe(function(action) notified += 1 end)
store.dispatch({ type = "inc" })
store.dispatch({ type = "inc", by = 5 })
store.dispatch({ type = "noop" })
store.dispatch({ type = "add", text = "write tests" })
store.dispatch({ type = "add", text = "ship" })
store.dispatch({ type = "toggle", index = 1 })
store.dispatch(function(dispatch, getState)
	if getState().counter > 3 then
		dispatch({ type = "reset" })
	end
	return "thunk done"
end)
unsubscribe()
store.dispatch({ type = "dec" })
local state = store.getState()
print(state.counter, #state.todos, state.todos[1].done, state.todos[2].done, notified)
print(table.concat(log, " "))
local ok, returned = pcall(store.dispatch, { type = "toggle" })
print(ok, returned.type)
print("done")
