-- A second user's session refreshed against the PDM: the user opens a product from the PDM into his folder,
-- another user (the command in KORVA_FIRST_USER, a korva run of its own) changes a part and checks it in,
-- then the refresh command proposes, is answered, and the session is printed before and after; a second
-- refresh finds nothing to do.
--
--   korva run tests/e2e/global_refresh.lua PRODUCT PASSWORD LOGIN WORK [ANSWER]
local here = debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$") or "."
package.path = here .. "/../../examples/?.lua;" .. package.path
local example = require("lib.korva_example")

local product = example.given(1, "Bracket.KORProduct")
local password = example.given(2, "secret")
local login = example.given(3, "admin")
local work = example.given(4, "")
local answer = example.given(5, "OK")
local docs = app.Documents

local function print_documents(when)
  print("Documents " .. when .. ":")
  for i = 1, docs.Count do
    local doc = docs:Item(i)
    print(("  %s%s: %q"):format(doc.Name, doc.ReadOnly and " (read-only)" or "", doc.Product.Description))
  end
end

example.connect(password, login)
host.answer("File Open", "select Sources [1], OK")
host.answer("VantorelOpenDialog", ('type Name "%s", OK'):format(product))
local result = host.file_open()
host.settle()
print(("File > Open: status %d, %d opened"):format(result.status, #result.opened))
print_documents("before the other user's work")

-- The other user's files are saved a moment later than this one's were copied.
os.execute("sleep 1.2")
local first = os.getenv("KORVA_FIRST_USER")
if first then
  local ok = os.execute(first .. " > /dev/null 2>&1")
  print("The other user's work: " .. (ok and "done" or "failed"))
end
-- A vault file lost meanwhile (KORVA_REMOVE_VAULT_OF names the document), found in what the PDM shows; it is
-- put back at the end, for the runs after this one.
local lost = os.getenv("KORVA_REMOVE_VAULT_OF")
local lost_vault
if lost and os.getenv("KORVA_PDM_SHOW") then
  local show = io.popen(os.getenv("KORVA_PDM_SHOW"))
  for line in show:lines() do
    local vault = line:match(" vault (%S+)")
    if vault and line:find(" latest ", 1, true) and line:find("/" .. lost, 1, true) and os.rename(vault, vault .. ".lost") then
      lost_vault = vault
      print("The vault file of " .. lost .. " is gone")
    end
  end
  show:close()
end

for round, reply in ipairs({answer, "OK", "OK"}) do
  docs:Item(product):Activate()
  host.answer("Global Refresh", reply)
  local mark = example.mark()
  print(("Refresh %d: the user runs %s, the proposal answered %s"):format(round, host.command("KORVtiGlobalRefresh"), reply))
  host.settle()
  example.tell_seen(mark, "  ")
  print_documents("after refresh " .. round)
end
-- The PDM's state drawn again, and the document's title blocks loaded from the PDM.
docs:Item(product):Activate()
for _, command in ipairs({"KORVtiRefreshIcons", "KORVtiLoadProperties"}) do
  local mark = example.mark()
  print(("The user runs %s"):format(host.command(command)))
  host.settle()
  example.tell_seen(mark, "  ")
end
print_documents("after the properties are loaded")
example.command("KORVtiDisconnect")
if lost_vault then os.rename(lost_vault .. ".lost", lost_vault) end
