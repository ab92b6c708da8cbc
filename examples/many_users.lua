-- One user's work on a PDM installation many users share, as the multi-user runs start it in many processes
-- at once: connect as LOGIN, then one step on the product NAME in FOLDER, and what the user saw.
--
--   VANTOREL_INSTALL=DIR korva run examples/many_users.lua STEP FOLDER LOGIN PASSWORD NAME [PARTS [DOC [AFTER]]]
--
-- STEP is one of
--   build     the product NAME of PARTS parts built in FOLDER when not there, and nothing else
--   save      the product NAME of PARTS parts (2 when not given) built in FOLDER when not there, then
--             "KORVtiSave" on it: the product and its parts, named after it, into the PDM
--   checkout  "KORVtiLifeCycleCheckOut" on the product, or on DOC (such as NAME-Part2.KORPart)
--   checkin   "KORVtiLifeCycleRegister" on the product, with its parts, or on DOC
--   states    no command: the states the PDM gives the product and its parts now
--   hold      no product: a save operation opened through the PDM's automation objects, as a client that
--             then hangs leaves it, the file NAME written in FOLDER once it is open, PARTS seconds without a
--             call, then its end and what the PDM answered
-- With AFTER (a path), the step's command waits until that file is there (another user's step wrote it).
-- Afterwards the script prints each document in session with its PDM state and whether it is read-only.

local example = require("lib.korva_example")

local step, folder, login, password, name = arg[1], arg[2], arg[3], arg[4], arg[5]
local part_count = tonumber(example.given(6, "2"))
local target_name = example.given(7, name .. ".KORProduct")
local after = example.given(8, nil)
assert(step and folder and login and password and name, "usage: many_users.lua STEP FOLDER LOGIN PASSWORD NAME [PARTS]")
local docs = app.Documents
local commands = {save = "KORVtiSave", checkout = "KORVtiLifeCycleCheckOut", checkin = "KORVtiLifeCycleRegister",
                  states = false, build = false, hold = false}
assert(commands[step] ~= nil, "no step " .. step)

if step == "hold" then
  example.connect(password, login)
  local pdm = automation.active("Vantorel.Application")
  local cad = pdm:InterfaceService(automation.get(pdm.Engine, "Sessions", 0))
  print(("Step hold as %s: BeginSaveOperation: status %d"):format(login, cad:BeginSaveOperation()))
  local marker = assert(io.open(folder .. "/" .. name, "w"))
  marker:write("a save operation is open\n")
  marker:close()
  os.execute(("sleep %d"):format(part_count))
  print(("Step hold as %s: EndSaveOperation after %d s without a call: status %d"):format(login, part_count,
                                                                                       cad:EndSaveOperation()))
  example.command("KORVtiDisconnect")
  return
end

local parts = {}
for i = 1, part_count do parts[i] = ("%s-Part%d"):format(name, i) end
local path = example.build_product(folder, name, false, parts)
if step == "build" then return end
example.open(path)
example.connect(password, login)
local product = docs:Item(name .. ".KORProduct")
local target = docs:Item(target_name)
target:Activate()
if after then
  for _ = 1, 600 do
    if example.exists(after) then break end
    os.execute("sleep 0.1")
  end
  assert(example.exists(after), "no " .. after .. " after a minute")
end
local mark = #host.journal()
if commands[step] then
  print(("Step %s as %s: command %s on %s: %s"):format(step, login, commands[step], target.Name,
                                                    host.command(commands[step])))
  host.settle()
end
for _, line in ipairs(example.shown_since(mark)) do print("  " .. line) end
print("  Documents after " .. step .. ":")
for _, node in ipairs(host.tree(product)) do
  print(("    %s %s: %s (short help \"%s\")"):format(node.kind, node.name, node.mask ~= "" and node.mask or "no PDM state",
                                                node.short_help))
end
for i = 1, docs.Count do
  local doc = docs:Item(i)
  print(("    %s%s"):format(doc.Name, doc.ReadOnly and " (read-only)" or " (writable)"))
end
example.command("KORVtiDisconnect")
