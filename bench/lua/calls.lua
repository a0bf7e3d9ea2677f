local t0 = os.clock()
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local r = fib(30)
return os.clock() - t0, r
