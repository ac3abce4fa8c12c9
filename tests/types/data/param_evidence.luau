-- Parameter uses for the evidence walk: one function per shape.
local M = {}

function M.typeofGuard(v)
	if typeof(v) ~= "Vector3" then
		return
	end
	return v.X + v.Y
end

function M.typeofGuardEquals(v)
	if typeof(v) == "CFrame" then
		return v.Position
	end
	return nil
end

function M.isaGuard(p)
	if not p:IsA("BasePart") then
		return nil
	end
	p.Anchored = true
	return p.Position
end

function M.copyAlias(p)
	local q = p
	q.Name = "x"
end

function M.overwritten(p)
	p = {}
	p.Name = "x"
	return p
end

function M.localTypeof(p)
	local t = typeof
	if t(p) ~= "Vector3" then
		return
	end
	return p
end

function M.errorGuard(p)
	if typeof(p) ~= "CFrame" then
		error("bad")
	end
	return p.Position
end

function M.isaResultKept(p)
	local ok = p:IsA("Model")
	print(ok)
	return ok
end

function M.isaNotConstant(p, cls)
	if not p:IsA(cls) then
		return
	end
	return p.Name
end

function M.twoArgTypeof(p)
	if typeof(p, 1) ~= "Vector3" then
		return
	end
	return p
end

function M.secondParam(a, b)
	a.Used = true
	b:Connect(a)
	return b.Value
end

return M
