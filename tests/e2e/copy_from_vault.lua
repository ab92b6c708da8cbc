-- The copy of a PDM document's file from the vault into the PDM work folder, as the host's integration layer
-- asks the module's engine for it: "KORVtiConnect" with the PDM's login answered, then the engine's copy of
-- the object, alone or opened in the host, and the path it gives.
--
--   VANTOREL_INSTALL=DIR korva run tests/e2e/copy_from_vault.lua OBJECT_ID CLASS_ID copy|open
local object_id = tonumber(arg[1])
local class_id = tonumber(arg[2])
local mode = arg[3] or "copy"

host.answer("VantorelLogin", 'type Login "admin", type Password "secret", OK')
print("Command KORVtiConnect: " .. host.command("KORVtiConnect"))
host.settle()

local engine = app:GetItem("IntegrationEngine")
local ok, answer
if mode == "open" then
  ok, answer = pcall(function() return engine:CopyAndOpenObject(object_id, class_id) end)
else
  ok, answer = pcall(function() return engine:CopyObjectFile(object_id, class_id) end)
end
if ok then
  print("Copied to " .. answer)
  local docs = app.Documents
  for i = 1, docs.Count do
    local doc = docs:Item(i)
    print(("In session: %s%s"):format(doc.Name, doc.ReadOnly and " (read-only)" or ""))
  end
else
  print("Copy refused: " .. tostring(answer))
end

print("Command KORVtiDisconnect: " .. host.command("KORVtiDisconnect"))
host.settle()
