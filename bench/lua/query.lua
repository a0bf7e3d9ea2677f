-- A walk over a real data set through C functions: the host passes the data
-- set as the chunk's argument; DS:FieldByName(name) finds the field by name
-- on each call and AsFloat reads the current record's value.
local DS = ...
local t0 = os.clock()
local sum = 0.0
for pass = 1, 5 do
  DS:First()
  while not DS:Eof() do
    sum = sum + DS:FieldByName("Amount"):AsFloat()
    DS:Next()
  end
end
return os.clock() - t0, sum
