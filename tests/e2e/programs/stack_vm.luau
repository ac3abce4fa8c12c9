-- A small stack machine: an assembler with labels and an interpreter loop that returns from inside its dispatch.
local function assemble(source)
	local code, labels, fixups = {}, {}, {}
	for line in source:gmatch("[^\n]+") do
		line = line:gsub("#.*", ""):match("^%s*(.-)%s*$")
		if line == "" then
			continue
		end
		local label = line:match("^(%w+):$")
		if label then
			labels[label] = #code + 1
			continue
		end
		local op, arg = line:match("^(%a+)%s*(%S*)$")
		if not op then
			error("bad line: " .. line, 0)
		end
		local ins = { op = op:lower() }
		if arg ~= "" then
			local n = tonumber(arg)
			if n then
				ins.arg = n
			else
				table.insert(fixups, { ins = ins, label = arg })
			end
		end
		table.insert(code, ins)
	end
	for _, f in ipairs(fixups) do
		f.ins.arg = labels[f.label] or error("unknown label " .. f.label, 0)
	end
	return code
end

local function run(code, input, maxSteps)
	local stack, sp, pc, steps = {}, 0, 1, 0
	local output = {}
	local function push(v)
		sp += 1
		stack[sp] = v
	end
	local function pop()
		if sp == 0 then
			error("stack underflow at " .. pc, 0)
		end
		local v = stack[sp]
		stack[sp] = nil
		sp -= 1
		return v
	end
	while true do
		steps += 1
		if steps > maxSteps then
			return nil, "step limit", output
		end
		local ins = code[pc]
		if ins == nil then
			return nil, "fell off the end", output
		end
		pc += 1
		local op = ins.op
		if op == "push" then
			push(ins.arg)
		elseif op == "input" then
			push(table.remove(input, 1) or 0)
		elseif op == "add" then
			push(pop() + pop())
		elseif op == "sub" then
			local b = pop()
			push(pop() - b)
		elseif op == "mul" then
			push(pop() * pop())
		elseif op == "dup" then
			local v = pop()
			push(v)
			push(v)
		elseif op == "swap" then
			local b, a = pop(), pop()
			push(b)
			push(a)
		elseif op == "jmp" then
			pc = ins.arg
		elseif op == "jz" then
			if pop() == 0 then
				pc = ins.arg
			end
		elseif op == "print" then
			table.insert(output, tostring(pop()))
		elseif op == "halt" then
			return sp > 0 and pop() or 0, nil, output
		else
			return nil, "unknown op " .. op, output
		end
	end
end

local factorial = assemble([[
	input          # n
	push 1         # acc
loop:
	swap
	dup
	jz done
	dup
	push 1
	sub            # n-1
	swap           # n-1, n  -> reorder below
	push 0
	add
	swap
	jmp body
body:
	swap
	push 0
	add
	jmp mul
mul:
	print
	jmp loop
done:
	push 0
	add
	halt
]])

local countdown = assemble([[
	input
top:
	dup
	print
	dup
	jz out
	push 1
	sub
	jmp top
out:
	halt
]])

for _, case in ipairs({ { countdown, { 3 } }, { countdown, { 0 } }, { factorial, { 3 } }, { assemble("push 1\nadd"), {} }, { assemble("push 2\nfly"), {} }, { assemble("spin:\njmp spin"), {} }, { assemble("push 5"), {} } }) do
	local ok, result, err, out = pcall(run, case[1], case[2], 60)
	print(ok, result, err, out and table.concat(out, " ") or "")
end
print(pcall(assemble, "jmp nowhere"))
print("done")
