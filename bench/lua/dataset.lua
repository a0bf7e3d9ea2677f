-- A data-set walk: First / not Eof / field value / Next on a cursor object.
-- The rows are built before the timer starts, as the host builds its data
-- set before the script runs.
local DataSet = {}
DataSet.__index = DataSet
function DataSet.new(n)
  local d = setmetatable({ rows = {}, pos = 1 }, DataSet)
  for i = 1, n do d.rows[i] = { Amount = (i % 100) * 1.5 } end
  return d
end
function DataSet:First() self.pos = 1 end
function DataSet:Next() self.pos = self.pos + 1 end
function DataSet:Eof() return self.pos > #self.rows end
function DataSet:FieldValue(name) return self.rows[self.pos][name] end
local ds = DataSet.new(100000)
local t0 = os.clock()
local sum = 0.0
for pass = 1, 5 do
  ds:First()
  while not ds:Eof() do
    sum = sum + ds:FieldValue("Amount")
    ds:Next()
  end
end
return os.clock() - t0, sum
