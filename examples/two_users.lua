-- One user's session on a PDM installation that other users share, driven step by step, as the runs of two
-- users working on one product start it once per user and per sitting:
--
--   VANTOREL_INSTALL=DIR korva run examples/two_users.lua FOLDER LOGIN PASSWORD STEP...
--
-- FOLDER is the user's folder on disk, LOGIN and PASSWORD his PDM login. The steps, in order:
--   build:NAME=PART,...  the product NAME with its parts in FOLDER, unless it is there already
--   part:NAME=NUMBER     a new part NAME.KORPart in FOLDER with that part number, unless it is there
--   open:FILE            FILE of FOLDER opened from disk (with what it points to)
--   pdmopen:FILE         File > Open through the PDM's open dialog, the document chosen by its file name
--   connect              "KORVtiConnect" with the PDM's login answered
--   describe:DOC=TEXT    DOC's description typed as TEXT, the host left idle
--   add:PRODUCT=PART     a new part PART.KORPart made in FOLDER and put into PRODUCT
--   save:DOC, checkin:DOC, checkout:DOC, undo:DOC   the PDM menu's commands on DOC
--   saveas:DOC=FILE      "KORVtiSaveAs" on DOC, the PDM's save dialog answered with the file name FILE
--   copyas:DOC=PATH      the host's own File > Save As of DOC into PATH (another folder, or another name)
--   meanwhile:NAME       the command that the variable KORVA_MEANWHILE_NAME holds, run to its end while this
--                        session waits: another user's session at the same time (such as another korva run)
--   answer:WINDOW=ANSWER the answer given to the next window of that name
--   show                 the documents in session: file, part number, description, state and read-only
-- After each step: what the user saw (the journal's lines with KORVA_SHOW_JOURNAL=1).

local example = require("lib.korva_example")

local folder, login, password = arg[1], arg[2], arg[3]
assert(folder and login and password, "usage: two_users.lua FOLDER LOGIN PASSWORD STEP...")
local docs = app.Documents

local function new_part(name, number)
  local path = folder .. "/" .. name .. ".KORPart"
  if example.exists(path) then return nil end
  local part = docs:Add("Part")
  part.Product.PartNumber = number
  part:SaveAs(path)
  return part
end

local function show()
  for i = 1, docs.Count do
    local doc = docs:Item(i)
    local tree = host.tree(doc)
    print(("  Document %s: part number %q, description %q, %s%s"):format(doc.FullName, doc.Product.PartNumber,
      doc.Product.Description, example.mask_words(tree[1] and tree[1].mask), doc.ReadOnly and ", read-only" or ""))
    if doc.Type == "Product" then
      for _, node in ipairs(tree) do
        if node.depth > 0 then print(("    component %s: %s"):format(node.name, example.mask_words(node.mask))) end
      end
    end
  end
end

local command_of = {save = "KORVtiSave", checkin = "KORVtiLifeCycleRegister", checkout = "KORVtiLifeCycleCheckOut",
                    undo = "KORVtiLifeCycleUndoCheckOut", saveas = "KORVtiSaveAs"}

print(("User %s in %s"):format(login, folder))
for i = 4, #arg do
  local step = arg[i]
  local name, target = step:match("^([a-z]+):?(.*)$")
  local what, value = target:match("^([^=]*)=?(.*)$")
  local mark = example.mark()
  print("Step " .. step .. ":")
  if name == "build" then
    local parts = {}
    for part in value:gmatch("[^,]+") do parts[#parts + 1] = part end
    example.build_product(folder, what, false, parts)
  elseif name == "part" then
    local part = new_part(what, value)
    if part then part:Close() end
  elseif name == "open" then
    example.open(folder .. "/" .. what)
  elseif name == "pdmopen" then
    host.answer("File Open", "select Sources [1], OK")
    host.answer("VantorelOpenDialog", ('type Name "%s", OK'):format(what))
    local result = host.file_open()
    host.settle()
    print(("  File > Open: status %d, %d opened, %d not opened"):format(result.status, #result.opened, #result.errors))
    for _, path in ipairs(result.opened) do print("    opened " .. path) end
  elseif name == "connect" then
    example.connect(password, login)
  elseif name == "describe" then
    docs:Item(what).Product.Description = value
    host.settle()
  elseif name == "add" then
    local part = new_part(value, value)
    docs:Item(what).Product:AddComponent(part or docs:Item(value .. ".KORPart"))
    host.settle()
  elseif name == "copyas" then
    docs:Item(what):SaveAs(value)
    host.settle()
  elseif name == "meanwhile" then
    local command = os.getenv("KORVA_MEANWHILE_" .. what)
    assert(command, "no variable KORVA_MEANWHILE_" .. what)
    local ok, how, code = os.execute(command)
    print(("  Meanwhile %s ended: %s %s"):format(what, how, tostring(code)))
  elseif name == "answer" then
    host.answer(what, value)
  elseif name == "show" then
    show()
  elseif command_of[name] then
    if name == "saveas" then host.answer("VantorelSave", ('type FileName "%s", OK'):format(value)) end
    docs:Item(what):Activate()
    print("  The user runs " .. host.command(command_of[name]) .. " on " .. what .. ".")
    host.settle()
  else
    error("no step " .. step)
  end
  example.tell_seen(mark, "  ")
end
-- Only a session that connected disconnects.
for i = 4, #arg do
  if arg[i] == "connect" then
    example.command("KORVtiDisconnect")
    break
  end
end
