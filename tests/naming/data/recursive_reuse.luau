-- a recursive function stored into a local whose register held a nameable value before
local env = {Camera = "cam"}
do
  local cam = env.Camera
  print(cam)
end
local fact
fact = function(n)
  if n <= 1 then
    return 1
  end
  return n * fact(n - 1)
end
print(fact(5))
print("done")
