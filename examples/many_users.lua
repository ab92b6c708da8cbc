-- One user's work on a PDM installation many users share, as the multi-user runs start it in many processes
-- at once: connect as LOGIN, then one step on the product NAME in FOLDER, and what the user saw.
--
--   VANTOREL_INSTALL=DIR korva run examples/many_users.lua STEP FOLDER LOGIN PASSWORD NAME [PARTS [DOC]]
--
-- STEP is one of
--   build     the product NAME of PARTS parts built in FOLDER when not there, and nothing else
--   save      the product NAME of PARTS parts (2 when not given) built in FOLDER when not there, then
--             "KORVtiSave" on it: the product and its parts, named after it, into the PDM
--   checkout  "KORVtiLifeCycleCheckOut" on the product, or on DOC (such as NAME-Part2.KORPart)
--   checkin   "KORVtiLifeCycleRegister" on the product, with its parts, or on DOC
--   states    no command: the states the PDM gives the product and its parts now
-- Afterwards the script prints each document in session with its PDM state and whether it is read-only.

local example = require("lib.korva_example")

local step, folder, login, password, name = arg[1], arg[2], arg[3], arg[4], arg[5]
local part_count = tonumber(arg[6] or "2")
local target_name = arg[7] or (name .. ".KORProduct")
assert(step and folder and login and password and name, "usage: many_users.lua STEP FOLDER LOGIN PASSWORD NAME [PARTS]")
local docs = app.Documents
local commands = {save = "KORVtiSave", checkout = "KORVtiLifeCycleCheckOut", checkin = "KORVtiLifeCycleRegister",
                  states = false, build = false}
assert(commands[step] ~= nil, "no step " .. step)

local parts = {}
for i = 1, part_count do parts[i] = ("%s-Part%d"):format(name, i) end
local path = example.build_product(folder, name, false, parts)
if step == "build" then return end
example.open(path)
example.connect(password, login)
local product = docs:Item(name .. ".KORProduct")
local target = docs:Item(target_name)
target:Activate()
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
